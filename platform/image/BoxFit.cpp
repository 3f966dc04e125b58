/*
 * Scales a picture by averaging areas. The constructor works out, for each axis, which target
 * positions every source position feeds; add() sums pixels into 64-bit totals, and result()
 * divides each total by the number of source pixels behind it. That divisor comes from the axis
 * tables and not from a count of what arrived, so each source pixel has to be added exactly once
 * before result() gives true means.
 */
#include "platform/image/BoxFit.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace dioravel {

BoxFit::Sides BoxFit::fitted(Sides source, int side)
{
    // The tighter side decides: 400 x 200 into 100 takes min(0.25, 0.5) and gives 100 x 50. A 1000
    // x 2 picture would round to no height at all, hence the floor of 1.
    double factor = std::min(double(side) / source.width, double(side) / source.height);
    return { std::max(1, int(std::lround(source.width * factor))), std::max(1, int(std::lround(source.height * factor))) };
}

Image BoxFit::fit(const Image& image, int side)
{
    if (image.empty() || side <= 0)
        return {};
    BoxFit box({ image.width, image.height }, fitted({ image.width, image.height }, side));
    for (int y = 0; y < image.height; ++y)
        box.add(y, image.pixel(0, y), image.width);
    return box.result();
}

// Target position t covers the source positions [t * from / to, (t + 1) * from / to), truncated,
// and at least the first of them: when enlarging, each covers one and a source position may be
// covered by several.
BoxFit::Axis BoxFit::axis(int from, int to)
{
    Axis axis;
    // An empty range to begin with, so that min() below takes the first t covering s. As t only
    // rises, the last write to end is the greatest.
    axis.covers.assign(std::size_t(from), Cover { to, 0 });
    axis.widths.resize(std::size_t(to));
    for (int t = 0; t < to; ++t) {
        // Shrinking 5 to 2 gives [0, 2) and [2, 5). The product is taken in 64 bits, as two large
        // sides overflow an int.
        int begin = int(std::int64_t(t) * from / to);
        int end = std::max(begin + 1, int(std::int64_t(t + 1) * from / to));
        axis.widths[std::size_t(t)] = end - begin;
        for (int s = begin; s < end; ++s) {
            Cover& cover = axis.covers[std::size_t(s)];
            cover.first = std::min(cover.first, t);
            cover.end = t + 1;
        }
    }
    return axis;
}

BoxFit::BoxFit(Sides source, Sides target)
    : m_target(target)
    , m_columns(axis(source.width, target.width))
    , m_rows(axis(source.height, target.height))
    , m_sums(std::size_t(target.width) * std::size_t(target.height) * 4, 0)
{
    assert(source.width >= 1 && source.height >= 1 && target.width >= 1 && target.height >= 1);
}

void BoxFit::add(int y, const std::uint8_t* rgba, int count, int x0, int step)
{
    const Cover rows = m_rows.covers[std::size_t(y)];
    for (int i = 0; i < count; ++i, rgba += 4) {
        const Cover columns = m_columns.covers[std::size_t(x0 + i * step)];
        for (int ty = rows.first; ty < rows.end; ++ty) {
            std::uint64_t* sum = &m_sums[(std::size_t(ty) * std::size_t(m_target.width) + std::size_t(columns.first)) * 4];
            for (int tx = columns.first; tx < columns.end; ++tx, sum += 4) {
                // Premultiplied channels can be summed directly: a fully transparent pixel adds no
                // colour to the mean.
                sum[0] += rgba[0];
                sum[1] += rgba[1];
                sum[2] += rgba[2];
                sum[3] += rgba[3];
            }
        }
    }
}

Image BoxFit::result() const
{
    Image image = Image::blank(m_target.width, m_target.height);
    for (int y = 0; y < m_target.height; ++y) {
        for (int x = 0; x < m_target.width; ++x) {
            auto count = std::uint64_t(m_columns.widths[std::size_t(x)]) * std::uint64_t(m_rows.widths[std::size_t(y)]);
            const std::uint64_t* sum = &m_sums[(std::size_t(y) * std::size_t(m_target.width) + std::size_t(x)) * 4];
            std::uint8_t* out = image.pixel(x, y);
            for (int k = 0; k < 4; ++k)
                out[k] = std::uint8_t((sum[k] + count / 2) / count);
        }
    }
    return image;
}

}
