/*
 * Shrinks or enlarges an image by giving each target pixel the weighted mean of the source pixels
 * it covers. taps works out the cover along one axis, so area calls it once for columns and once
 * for rows. area then blends across each source row and adds the rows up in doubles, rounding just
 * once per target pixel.
 */
#include "platform/image/Resample.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

namespace dioravel::Resample {

namespace {

struct Tap {
    int index;
    double weight;
};

// For each target position, the source positions it covers and their shares of it.
std::vector<std::vector<Tap>> taps(int from, int to)
{
    std::vector<std::vector<Tap>> result(static_cast<std::size_t>(to));
    const double scale = double(from) / to;
    for (int t = 0; t < to; ++t) {
        double begin = t * scale;
        double end = (t + 1) * scale;
        // The test against from matters at the last target, where end may round to just above the
        // source size.
        for (int s = int(begin); s < from && s < end; ++s) {
            double overlap = std::min<double>(end, s + 1) - std::max<double>(begin, s);
            if (overlap > 0)
                result[std::size_t(t)].push_back({ s, overlap / scale });
        }
    }
    return result;
}

}

Image area(const Image& source, int width, int height)
{
    assert(width >= 1 && height >= 1);
    if (source.empty())
        return Image::blank(width, height);
    const auto columns = taps(source.width, width);
    const auto rows = taps(source.height, height);

    // One target row at a time, from its source rows resampled across: memory stays one row wide
    // whatever the source's height.
    std::vector<double> across(std::size_t(width) * 4);
    std::vector<double> sum(std::size_t(width) * 4);
    Image result = Image::blank(width, height);
    for (int y = 0; y < height; ++y) {
        std::fill(sum.begin(), sum.end(), 0.0);
        for (const Tap& row : rows[std::size_t(y)]) {
            std::fill(across.begin(), across.end(), 0.0);
            for (int x = 0; x < width; ++x) {
                double* out = &across[std::size_t(x) * 4];
                for (const Tap& tap : columns[std::size_t(x)]) {
                    const std::uint8_t* in = source.pixel(tap.index, row.index);
                    for (int k = 0; k < 4; ++k)
                        out[k] += in[k] * tap.weight;
                }
            }
            for (std::size_t i = 0; i < sum.size(); ++i)
                sum[i] += across[i] * row.weight;
        }
        // The clamp comes before the narrowing, since converting an out-of-range double to a byte
        // is undefined.
        for (int x = 0; x < width; ++x) {
            std::uint8_t* out = result.pixel(x, y);
            for (int k = 0; k < 4; ++k)
                out[k] = std::uint8_t(std::clamp(std::round(sum[std::size_t(x) * 4 + std::size_t(k)]), 0.0, 255.0));
            // Rounding must not leave a colour above its alpha.
            for (int k = 0; k < 3; ++k)
                out[k] = std::min(out[k], out[3]);
        }
    }
    return result;
}

}
