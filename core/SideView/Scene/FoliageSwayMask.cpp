// FoliageSway's masks: loaded from a file, found from a picture's foliage, made a texture.
#include "core/SideView/Scene/FoliageSway.h"

#include "core/SideView/PixelTone.h"
#include "core/SideView/Regions.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace dioravel::FoliageSway {

namespace {

constexpr std::uint8_t solidAlpha = 128;
// A patch needs at least four rows: the span is bottom minus top, and the ramp divides by it, so a
// one-row patch must not get that far.
constexpr int minRampSpan = 3;

// Opaque black: nothing sways.
Image blankMask(int width, int height)
{
    Image mask = Image::blank(width, height);
    for (std::size_t i = 3; i < mask.pixels.size(); i += 4)
        mask.pixels[i] = 255;
    return mask;
}

// Without a list the whole picture is allowed; with an empty list nothing is. Right and lower
// edges round up, so a pixel partly covered there counts: a right edge of 10.2 takes in column 10.
std::vector<bool> allowedPixels(int width, int height, std::optional<std::span<const Rect>> within)
{
    std::vector<bool> allowed(std::size_t(width) * std::size_t(height), !within);
    if (!within)
        return allowed;
    for (const Rect& rect : *within) {
        int x0 = std::max(0, clampToInt(rect.minX(), 0, width));
        int x1 = std::min(width, clampToInt(std::ceil(rect.maxX()), 0, width));
        int y0 = std::max(0, clampToInt(rect.minY(), 0, height));
        int y1 = std::min(height, clampToInt(std::ceil(rect.maxY()), 0, height));
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x)
                allowed[std::size_t(y) * std::size_t(width) + std::size_t(x)] = true;
        }
    }
    return allowed;
}

bool tooLarge(const Regions::Region& patch, const CrownLimit& limit)
{
    double width = patch.width();
    double height = patch.height();
    // The aspect is compared by multiplying, so nothing is divided. With maxAspect 2, a patch 30
    // rows high is too large from 61 columns on.
    return width > limit.maxWidth || height > limit.maxHeight || patch.cells > limit.maxPixels
        || width > height * limit.maxAspect;
}

// The 3 x 3 maximum: a horizontal pass, then a vertical one over its result.
void spread(std::vector<std::uint8_t>& values, int width, int height)
{
    // Writing in place would carry a maximum along the whole row, since the next pixel would read
    // the raised value. The second pass reads only `across`, so it can write back to `values`.
    std::vector<std::uint8_t> across(values.size());
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = &values[std::size_t(y) * std::size_t(width)];
        std::uint8_t* out = &across[std::size_t(y) * std::size_t(width)];
        for (int x = 0; x < width; ++x) {
            std::uint8_t v = row[x];
            if (x > 0)
                v = std::max(v, row[x - 1]);
            if (x < width - 1)
                v = std::max(v, row[x + 1]);
            out[x] = v;
        }
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
            std::uint8_t v = across[i];
            if (y > 0)
                v = std::max(v, across[i - std::size_t(width)]);
            if (y < height - 1)
                v = std::max(v, across[i + std::size_t(width)]);
            values[i] = v;
        }
    }
}

}

std::optional<Image> load(const std::filesystem::path& path)
{
    std::error_code error;
    // With the error code, a failed lookup counts as a missing file and does not throw.
    if (!std::filesystem::exists(path, error))
        return std::nullopt;
    auto image = ImageIO::read(path);
    if (!image)
        return std::nullopt;
    return std::move(image).value();
}

bool isFoliage(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    const std::uint8_t rgba[4] = { red, green, blue, 255 };
    return PixelTone::of(rgba).isLeafy();
}

Image autoMask(const Image& image, std::optional<std::span<const Rect>> within, std::optional<CrownLimit> crownsOnly)
{
    // The loops below index four bytes per pixel and rely on the sizes agreeing.
    if (image.empty() || !image.consistent())
        return image;
    int width = image.width;
    int height = image.height;
    std::size_t count = std::size_t(width) * std::size_t(height);
    std::vector<bool> allowed = allowedPixels(width, height, within);
    std::vector<std::uint8_t> foliage(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = &image.pixels[i * 4];
        // Stored as 0 or 1, which the search for 1 below relies on.
        foliage[i] = allowed[i] && p[3] >= solidAlpha && isFoliage(p[0], p[1], p[2]);
    }
    if (std::find(foliage.begin(), foliage.end(), 1) == foliage.end())
        return blankMask(width, height);
    Regions patches = Regions::find(foliage, width, height);

    std::vector<std::uint8_t> values(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        if (patches.label[i] == Regions::none)
            continue;
        const Regions::Region& patch = patches.regions[std::size_t(patches.label[i])];
        int span = patch.bottom - patch.top;
        if (span < minRampSpan || (crownsOnly && tooLarge(patch, *crownsOnly)))
            continue;
        int row = int(i / std::size_t(width));
        // The ramp falls faster than a straight line near the top. For top 10 and bottom 20, row
        // 10 gives 255, row 15 gives 255 * 0.5^1.5, about 90, and row 20 gives 0.
        double v = std::pow(double(patch.bottom - row) / span, 1.5);
        values[i] = std::uint8_t(std::min(255.0, std::round(255 * v)));
    }
    // Runs over the finished ramps, so the mask reaches one pixel past the foliage, even outside
    // `within`, and a bottom row takes on the value of the row above it: 8 instead of 0 for a span
    // of 10.
    spread(values, width, height);

    Image mask = blankMask(width, height);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* p = &mask.pixels[i * 4];
        p[0] = p[1] = p[2] = values[i];
    }
    return mask;
}

TexturePtr texture(const Image& mask)
{
    if (!mask.consistent())
        return Texture::make(mask);
    // The grey in red, whatever the mask's alpha: the effect reads only red.
    Image opaque = mask;
    for (std::size_t i = 3; i < opaque.pixels.size(); i += 4)
        opaque.pixels[i] = 255;
    return Texture::make(std::move(opaque));
}

}
