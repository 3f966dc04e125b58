#pragma once

#include "platform/base/Log.h"

namespace dioravel::test {

// A --debug run for as long as it lives: the lines told only in debug mode are printed too.
struct DebugLogging {
    DebugLogging() { Log::setDebug(true); }
    ~DebugLogging() { Log::setDebug(false); }
    DebugLogging(const DebugLogging&) = delete;
    DebugLogging& operator=(const DebugLogging&) = delete;
};

}
