#pragma once

#include "platform/base/Log.h"

#include <string>
#include <string_view>
#include <vector>

namespace dioravel::test {

// Collects the log lines printed while it lives, instead of printing them.
struct CapturedLog {
    std::vector<std::string> lines;

    CapturedLog() { Log::setSink([this](std::string_view line) { lines.emplace_back(line); }); }
    ~CapturedLog() { Log::setSink({}); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;
};

}
