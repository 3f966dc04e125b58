#pragma once

#include "platform/base/Log.h"

#include <string>
#include <vector>

namespace dioravel::testing {

// Collects the printed lines of one test.
struct CapturedLog {
    std::vector<std::string> lines;
    CapturedLog() { Log::setSink([this](std::string_view text) { lines.emplace_back(text); }); }
    ~CapturedLog() { Log::setSink({}); Log::setDebug(false); }
};

}
