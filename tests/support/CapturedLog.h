#pragma once

#include <string>
#include <vector>

namespace dioravel::test {

// Collects the log lines printed while it lives, instead of printing them; debug output is
// switched off again at the end.
struct CapturedLog {
    std::vector<std::string> lines;

    CapturedLog();
    ~CapturedLog();
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;
};

}
