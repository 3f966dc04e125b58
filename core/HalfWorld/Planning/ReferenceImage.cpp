/*
 * Turns a photo into a small JPEG in Base64 together with the shares of snow, green, water, sand
 * and rock colours in it. Files and raw bytes both pass through fromBytes, which decodes and turns
 * the picture upright before fromImage shrinks, encodes and samples it; a failure at a step gives
 * no record. draftWords later averages the shares of several photos into a short description of a
 * landscape.
 */
#include "core/HalfWorld/Planning/ReferenceImage.h"

#include "platform/files/Files.h"
#include "platform/image/Orientation.h"
#include "platform/image/Resample.h"
#include "platform/net/Base64.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace dioravel {

namespace {

// Only "~" and "~/..." are expanded; "~name" stays as it is, and so does the path when HOME is not
// set.
std::filesystem::path expandedHome(const std::filesystem::path& path)
{
    std::string text = path.string();
    if (text == "~" || text.starts_with("~/")) {
        if (const char* home = std::getenv("HOME"))
            return std::string(home) + text.substr(1);
    }
    return path;
}

}

std::optional<ReferenceImage> ReferenceImage::fromBytes(std::span<const std::uint8_t> bytes)
{
    Result<Image> decoded = ImageIO::decode(bytes);
    if (!decoded)
        return std::nullopt;
    // The orientation is read from the original bytes, since it is file metadata and not part of
    // the pixels.
    return fromImage(Orientation::upright(*decoded, Orientation::exifOrientation(bytes)));
}

std::optional<ReferenceImage> ReferenceImage::fromFile(const std::filesystem::path& path)
{
    Result<std::string> bytes = Files::readWhole(expandedHome(path), ImageIO::maxFileBytes);
    if (!bytes)
        return std::nullopt;
    return fromBytes({ reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size() });
}

std::optional<ReferenceImage> ReferenceImage::fromImage(const Image& upright)
{
    if (upright.empty() || !upright.consistent())
        return std::nullopt;
    Image thumbnail = upright;
    int longer = std::max(upright.width, upright.height);
    if (longer > maxThumbnailSide) {
        double scale = double(maxThumbnailSide) / longer;
        // A very thin picture could round to a side of 0, so each side is kept at 1 or more.
        int w = std::max(1, int(std::round(upright.width * scale)));
        int h = std::max(1, int(std::round(upright.height * scale)));
        thumbnail = Resample::area(upright, w, h);
    }
    Result<std::vector<std::uint8_t>> jpeg = ImageIO::encodeJpeg(thumbnail, jpegQuality);
    if (!jpeg)
        return std::nullopt;

    ReferenceImage record;
    record.jpegBase64 = Base64::encode(*jpeg);
    // Squeezed to a square whatever the proportions. Only the first censusRows rows are counted,
    // and dividing by their pixel count makes the five shares add up to 1.
    Image census = Resample::area(thumbnail, censusSide, censusSide);
    int counts[5] = {}; // snow, green, water, sand, rock
    for (int y = 0; y < censusRows; ++y) {
        for (int x = 0; x < censusSide; ++x) {
            const std::uint8_t* p = census.pixel(x, y);
            double r = p[0], g = p[1], b = p[2];
            double mx = std::max({ r, g, b });
            double mn = std::min({ r, g, b });
            // Black has no largest channel to divide by; it gets saturation 0 and ends up as rock.
            double sat = mx > 0 ? (mx - mn) / mx : 0;
            // The first matching test wins. (200, 190, 180) has saturation 0.1 and counts as snow,
            // (100, 140, 80) as green, (200, 170, 110) as sand.
            if (mx > 185 && sat < 0.18)
                ++counts[0];
            else if (g >= r && g > 1.05 * b && sat > 0.18)
                ++counts[1];
            else if (b > 1.1 * r && sat > 0.2)
                ++counts[2];
            else if (mx > 150 && r > 1.25 * b && sat > 0.25)
                ++counts[3];
            else
                ++counts[4];
        }
    }
    constexpr double sampled = censusSide * censusRows;
    record.snow = counts[0] / sampled;
    record.green = counts[1] / sampled;
    record.water = counts[2] / sampled;
    record.sand = counts[3] / sampled;
    record.rock = counts[4] / sampled;
    return record;
}

std::string ReferenceImage::draftWords(std::span<const ReferenceImage> images)
{
    // Keeps the averages below from dividing by zero.
    if (images.empty())
        return {};
    double snow = 0, green = 0, water = 0, rock = 0, sand = 0;
    for (const ReferenceImage& image : images) {
        snow += image.snow;
        green += image.green;
        water += image.water;
        rock += image.rock;
        sand += image.sand;
    }
    const double n = double(images.size());
    snow /= n;
    green /= n;
    water /= n;
    rock /= n;
    sand /= n;

    std::string words;
    // Shares of snow 0.4, green 0.35, water 0.2 and rock 0.05 give "snowy green mountain valley
    // with a river". Sand is tested before green, so a picture rich in both reads as desert.
    if (snow > 0.35)
        words = "snowy ";
    if (sand > 0.3)
        words += "desert";
    else if (green > 0.3)
        words += snow + rock > 0.3 ? "green mountain valley" : "meadow";
    else if (snow + rock > 0.4)
        words += "rocky mountains";
    else
        words += "valley";
    if (water > 0.12)
        words += water > 0.25 ? " with a lake" : " with a river";
    return words;
}

}
