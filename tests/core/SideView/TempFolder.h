#pragma once

#include "platform/base/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace dioravel::test {

// A fresh folder for the running test, removed afterwards.
inline std::filesystem::path freshFolder()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto folder = std::filesystem::path(::testing::TempDir()) / "dioravel-sideview"
        / (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// Captures every printed line while it lives.
class CapturedLog {
public:
    CapturedLog()
    {
        Log::setSink([this](std::string_view line) { lines.emplace_back(line); });
    }
    ~CapturedLog() { Log::setSink({}); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    std::vector<std::string> lines;
};

}
