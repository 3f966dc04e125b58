#pragma once

#include "platform/files/Files.h"
#include "platform/image/Image.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace dioravel::test {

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

// A real PNG file whose header claims 20000 x 20000 pixels, more than any picture may have, and
// the decoder's reason for refusing it.
inline const std::string oversizedPictureReason
    = "image of 20000x20000 pixels refused: the limit is 16384 pixels a side and 67108864 pixels in all";
inline void writeOversizedPicture(const std::filesystem::path& path)
{
    auto bytes = ImageIO::encodePng(Image::blank(1, 1)).value();
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + std::size_t(i)] = std::uint8_t(v >> (24 - 8 * i));
    };
    put32(16, 20000); // IHDR width
    put32(20, 20000); // IHDR height
    put32(29, std::uint32_t(crc32(0, bytes.data() + 12, 17)));
    ASSERT_TRUE(Files::writeAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
}

}
