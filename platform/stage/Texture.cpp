#include "platform/stage/Texture.h"

#include "platform/base/Log.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include <emmintrin.h>

namespace dioravel {

namespace {

constexpr int maxRunsPerRowFloor = 8;

Texture::Run::Kind kindOf(std::uint8_t alpha)
{
    return alpha == 0 ? Texture::Run::Kind::clear : alpha == 255 ? Texture::Run::Kind::opaque
                                                                 : Texture::Run::Kind::mixed;
}

std::atomic<std::uint64_t> lastSerial { 0 };

// Whether four pixels are all of a kind, from whether each is clear and whether each is opaque
// (a byte's bits of each pixel).
template<Texture::Run::Kind kind>
bool allOf(int clear, int opaque)
{
    constexpr int all = 0xFFFF;
    if constexpr (kind == Texture::Run::Kind::clear)
        return clear == all;
    else if constexpr (kind == Texture::Run::Kind::opaque)
        return opaque == all;
    else
        return (clear | opaque) == 0;
}

// Where the run of `kind` that holds pixel x of a row of `width` ends: four pixels at a time
// while they lie inside the row, then one by one.
template<Texture::Run::Kind kind>
int runEnd(const std::uint8_t* pixels, int x, int width)
{
    const __m128i alphaBits = _mm_set1_epi32(int(0xFF000000u));
    for (; x + 4 <= width; x += 4) {
        __m128i alphas = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x * 4)), alphaBits);
        int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(alphas, _mm_setzero_si128()));
        int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(alphas, alphaBits));
        if (!allOf<kind>(clear, opaque))
            break;
    }
    while (x < width && kindOf(pixels[x * 4 + 3]) == kind)
        ++x;
    return x;
}

int runEnd(Texture::Run::Kind kind, const std::uint8_t* pixels, int x, int width)
{
    if (kind == Texture::Run::Kind::clear)
        return runEnd<Texture::Run::Kind::clear>(pixels, x, width);
    if (kind == Texture::Run::Kind::opaque)
        return runEnd<Texture::Run::Kind::opaque>(pixels, x, width);
    return runEnd<Texture::Run::Kind::mixed>(pixels, x, width);
}

}

Texture::Texture(std::shared_ptr<const Image> image, int x, int y, int width, int height, Filtering filtering)
    : m_image(std::move(image))
    , m_x(x)
    , m_y(y)
    , m_width(width)
    , m_height(height)
    , m_filtering(filtering)
    , m_serial(++lastSerial)
{
    m_rowStarts.reserve(std::size_t(std::max(0, m_height)) + 1);
    m_rowStarts.push_back(0);
    for (int y = 0; y < m_height; ++y) {
        const std::uint8_t* pixels = row(y);
        // A run at a time, its pixels looked at a few at once: a texture made anew every frame
        // (the lake makes one) is scanned whole.
        for (int x = 0; x < m_width;) {
            Run::Kind kind = kindOf(pixels[x * 4 + 3]);
            int end = runEnd(kind, pixels, x + 1, m_width);
            m_runs.push_back({ x, end, kind });
            x = end;
        }
        // A row that changes kind very often is kept as one mixed run: its pixels are blended
        // one by one anyway, and the runs would outweigh the pixels.
        std::size_t rowRuns = m_runs.size() - m_rowStarts.back();
        if (rowRuns > std::size_t(std::max(maxRunsPerRowFloor, m_width / 8))) {
            m_runs.resize(m_rowStarts.back());
            m_runs.push_back({ 0, m_width, Run::Kind::mixed });
        }
        m_rowStarts.push_back(std::uint32_t(m_runs.size()));
    }
    m_shownStarts.reserve(m_rowStarts.size());
    m_shownStarts.push_back(0);
    for (int y = 0; y < m_height; ++y) {
        for (const Run& run : runs(y)) {
            if (run.kind == Run::Kind::clear)
                continue;
            m_content = m_content.united({ run.start, y, run.end, y + 1 });
            m_shownRuns.push_back(run);
        }
        m_shownStarts.push_back(std::uint32_t(m_shownRuns.size()));
    }
    m_opaque = !empty() && std::all_of(m_runs.begin(), m_runs.end(), [](const Run& run) { return run.kind == Run::Kind::opaque; });
    m_rowsAlike = !empty();
    for (int y = 1; y < m_height && m_rowsAlike; ++y)
        m_rowsAlike = std::memcmp(row(y), row(0), std::size_t(m_width) * 4) == 0;
}

TexturePtr Texture::make(Image image, Filtering filtering)
{
    if (!image.consistent()) {
        Log::topic("stage", "texture from an inconsistent image; using an empty one");
        image = Image {};
    }
    auto shared = std::make_shared<const Image>(std::move(image));
    int width = shared->width;
    int height = shared->height;
    return std::make_shared<const Texture>(std::move(shared), 0, 0, width, height, filtering);
}

TexturePtr Texture::fromStraight(int width, int height, std::span<const std::uint8_t> rgba, Filtering filtering)
{
    if (width < 0 || height < 0 || rgba.size() != std::size_t(width) * std::size_t(height) * 4) {
        Log::topic("stage", "texture from a canvas of the wrong size; using an empty one");
        return make(Image {});
    }
    return make(ImageIO::fromStraight(width, height, rgba), filtering);
}

TexturePtr Texture::sub(const TexturePtr& parent, const Rect& unitRect)
{
    if (!parent)
        return make(Image {});
    double width = parent->m_width;
    double height = parent->m_height;
    // Unit rectangles have their origin at the bottom-left; rows count from the top.
    int left = clampToInt(std::round(unitRect.minX() * width), 0, parent->m_width);
    int right = clampToInt(std::round(unitRect.maxX() * width), 0, parent->m_width);
    int top = clampToInt(std::round((1 - unitRect.maxY()) * height), 0, parent->m_height);
    int bottom = clampToInt(std::round((1 - unitRect.minY()) * height), 0, parent->m_height);
    return std::make_shared<const Texture>(parent->m_image, parent->m_x + left, parent->m_y + top,
        std::max(0, right - left), std::max(0, bottom - top), parent->m_filtering);
}

Image Texture::image() const
{
    Image copy = Image::blank(m_width, m_height);
    for (int y = 0; y < m_height; ++y)
        std::copy_n(row(y), std::size_t(m_width) * 4, copy.pixel(0, y));
    return copy;
}

}
