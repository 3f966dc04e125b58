#pragma once

#include "platform/image/Image.h"
#include "platform/stage/Damage.h"
#include "platform/stage/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace dioravel {

class Texture;
// Textures are immutable and shared; two textures are the same when they are the same object.
using TexturePtr = std::shared_ptr<const Texture>;

// How a stretched texture is sampled. Nearest: the texel under the pixel centre. Linear: the
// four texels around it (edges repeated), weighted by the centre's offsets quantised to 1/256
// (rounded half away from zero), summed in premultiplied integers and rounded once.
enum class Filtering {
    nearest,
    linear,
};

// The texel under a position 0...1 across n texels, held inside: the floor of position x n,
// which truncation gives wherever it is not clamped.
inline int texelIndex(double position, int n)
{
    double x = position * n;
    if (!(x >= 1))
        return 0;
    if (x >= n - 1)
        return n - 1;
    return int(x);
}

// A rectangle of premultiplied pixels. Sub-textures share their parent's pixels.
class Texture {
public:
    // A premultiplied image; an inconsistent image (pixel count not width * height * 4) gives an
    // empty texture.
    static TexturePtr make(Image image, Filtering filtering = Filtering::nearest);
    // Straight-alpha RGBA rows, top-down, width * height * 4 bytes; the premultiplication rounds
    // to nearest.
    static TexturePtr fromStraight(int width, int height, std::span<const std::uint8_t> rgba,
        Filtering filtering = Filtering::nearest);
    // The part of parent inside unitRect, given in parent's unit square with origin at the
    // bottom-left, sampled as the parent. Edges are rounded to whole pixels (halves away from
    // zero) and clipped to the parent; without a parent the texture is empty.
    static TexturePtr sub(const TexturePtr& parent, const Rect& unitRect);

    int width() const { return m_width; }
    int height() const { return m_height; }
    Size size() const { return { double(m_width), double(m_height) }; }
    bool empty() const { return m_width <= 0 || m_height <= 0; }
    // No pixel with alpha below 255.
    bool isOpaque() const { return m_opaque; }
    // The texels that are not wholly clear (rows from the top); empty when there are none.
    const PixelBox& content() const { return m_content; }
    // Every row holds the same pixels: linear filtering then never depends on the row.
    bool rowsAlike() const { return m_rowsAlike; }
    Filtering filtering() const { return m_filtering; }
    // Tells textures apart across their lifetimes: no two textures of one run of the program share
    // it, even where one takes the memory of another that is gone.
    std::uint64_t serial() const { return m_serial; }

    // A stretch of one row whose pixels are all clear, all opaque, or mixed.
    struct Run {
        enum class Kind : std::uint8_t {
            clear,
            opaque,
            mixed,
        };
        int start = 0;
        int end = 0;
        Kind kind = Kind::mixed;
    };
    // Row y from the top as its runs, left to right, covering the whole width.
    std::span<const Run> runs(int y) const
    {
        return { m_runs.data() + m_rowStarts[std::size_t(y)], m_runs.data() + m_rowStarts[std::size_t(y) + 1] };
    }
    // Calls use(kind, start, end) for the runs of row y that are not clear within columns first ...
    // end - 1 (first < end), cut to them, left to right.
    template<typename Use>
    [[gnu::always_inline]] void eachShownRun(int y, int first, int end, const Use& use) const
    {
        const Run* run = m_shownRuns.data() + m_shownStarts[std::size_t(y)];
        const Run* last = m_shownRuns.data() + m_shownStarts[std::size_t(y) + 1];
        // A few pixels of a wide texture: start at the run that holds the first, looked for only
        // when the row's first run ends before it (most rows are drawn from their first texel).
        if (run != last && run->end <= first)
            run = std::upper_bound(run, last, first, [](int column, const Run& run) { return column < run.end; });
        for (; run != last && run->start < end; ++run)
            use(run->kind, std::max(run->start, first), std::min(run->end, end));
    }

    // Row y from the top: width() pixels of 4 bytes, rowBytes() past the row above.
    const std::uint8_t* row(int y) const { return m_image->pixel(m_x, m_y + y); }
    std::ptrdiff_t rowBytes() const { return std::ptrdiff_t(m_image->width) * 4; }
    // The pixels as an image of their own.
    Image image() const;

    // Not for callers: use make, fromStraight or sub.
    Texture(std::shared_ptr<const Image> image, int x, int y, int width, int height, Filtering filtering);

private:
    std::shared_ptr<const Image> m_image;
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_opaque = false;
    bool m_rowsAlike = false;
    PixelBox m_content;
    Filtering m_filtering = Filtering::nearest;
    std::uint64_t m_serial = 0;
    std::vector<Run> m_runs;
    std::vector<std::uint32_t> m_rowStarts;
    // The runs that are not clear, by row as m_runs: the draws pass over clear ones unseen.
    std::vector<Run> m_shownRuns;
    std::vector<std::uint32_t> m_shownStarts;
};

}
