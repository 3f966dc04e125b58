#pragma once

#include "platform/image/Image.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace dioravel {

// An editable picture in straight-alpha RGBA bytes, rows from the top, so colours can be compared
// and written directly.
struct PixelBuffer {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> data; // width * height * 4

    // The image, stretched nearest to the given size (its own by default); none for a size of 0
    // or less, or beyond what any picture may have.
    static std::optional<PixelBuffer> make(const Image& image, std::optional<int> width = std::nullopt,
        std::optional<int> height = std::nullopt);

    // Back to a premultiplied image; the buffer is unchanged.
    Image makeImage() const;

    std::uint8_t* pixel(int x, int y) { return data.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4; }
    const std::uint8_t* pixel(int x, int y) const { return data.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4; }
};

}
