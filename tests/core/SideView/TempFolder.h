#pragma once

#include "platform/base/Log.h"
#include "platform/files/Files.h"
#include "platform/image/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Writes a picture as PNG; encodings are remembered, as the same pictures recur in many tests.
inline void writePicture(const std::filesystem::path& path, const Image& image)
{
    static std::vector<std::pair<Image, std::vector<std::uint8_t>>> encoded;
    auto known = std::find_if(encoded.begin(), encoded.end(), [&](const auto& entry) { return entry.first == image; });
    if (known == encoded.end())
        known = encoded.insert(encoded.end(), { image, ImageIO::encodePng(image).value() });
    const auto& png = known->second;
    ASSERT_TRUE(Files::writeAtomically(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size())));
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
