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

    // Rows first: source height x target width, in doubles.
    std::vector<double> across(std::size_t(source.height) * width * 4, 0.0);
    for (int y = 0; y < source.height; ++y) {
        for (int x = 0; x < width; ++x) {
            double* out = &across[(std::size_t(y) * width + x) * 4];
            for (const Tap& tap : columns[std::size_t(x)]) {
                const std::uint8_t* in = source.pixel(tap.index, y);
                for (int k = 0; k < 4; ++k)
                    out[k] += in[k] * tap.weight;
            }
        }
    }
    Image result = Image::blank(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double sum[4] = {};
            for (const Tap& tap : rows[std::size_t(y)]) {
                const double* in = &across[(std::size_t(tap.index) * width + x) * 4];
                for (int k = 0; k < 4; ++k)
                    sum[k] += in[k] * tap.weight;
            }
            std::uint8_t* out = result.pixel(x, y);
            for (int k = 0; k < 4; ++k)
                out[k] = std::uint8_t(std::clamp(std::round(sum[k]), 0.0, 255.0));
            // Rounding must not leave a colour above its alpha.
            for (int k = 0; k < 3; ++k)
                out[k] = std::min(out[k], out[3]);
        }
    }
    return result;
}

}
