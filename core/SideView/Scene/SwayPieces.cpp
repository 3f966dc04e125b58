/*
 * Cuts the upper parts of tall, mostly green blobs out of a picture so that they can sway apart
 * from it. Blobs are labelled first, then their swaying pixels are gathered into pieces by row
 * band and blob, with coarser settings tried while there are too many. The pieces are packed into
 * an atlas and their pixels cleared from a copy of the picture. Gathering and copying walk the
 * same pixels and compute the same keys, which is what ties a pixel to its piece.
 */
#include "core/SideView/Scene/SwayPieces.h"

#include "core/SideView/Regions.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace dioravel {

namespace {

constexpr std::uint8_t takesPart = 129;
constexpr int minSwayHeight = 7;
constexpr double stemShare = 0.4;
constexpr int phaseGroups = 8;

// Rows count from the top. The last row that sways is cutRow; -1 lies above every row, so such a
// blob stays still.
struct Component {
    int minRow = 0;
    int maxRow = 0;
    int cutRow = -1;
};

struct Labels {
    std::vector<std::int32_t> label;
    std::vector<Component> components;
};

// 4-connected components of the pixels with alpha above 128, numbered in scan order, with the
// rows where the tall green ones are cut.
Labels label(const Image& image)
{
    std::size_t count = std::size_t(image.width) * std::size_t(image.height);
    std::vector<std::uint8_t> takingPart(count);
    for (std::size_t i = 0; i < count; ++i)
        takingPart[i] = image.pixels[i * 4 + 3] >= takesPart;
    Regions found = Regions::find(takingPart, image.width, image.height);

    std::vector<std::int64_t> greens(found.regions.size(), 0);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = &image.pixels[i * 4];
        // Green must beat red but may tie with blue.
        if (found.label[i] != Regions::none && p[0] < p[1] && p[1] >= p[2])
            ++greens[std::size_t(found.label[i])];
    }
    // The labels are moved out only after the green count has read them; the regions are still
    // needed below.
    Labels result { std::move(found.label), {} };
    result.components.reserve(found.regions.size());
    for (std::size_t t = 0; t < found.regions.size(); ++t) {
        const Regions::Region& region = found.regions[t];
        Component component { region.top, region.bottom };
        int h = region.height();
        // More than half the cells must be green. A blob of height 10 with maxRow 20 gets cutRow
        // 16, which leaves the lowest 4 rows standing as the stem.
        if (h >= minSwayHeight && greens[t] * 2 > region.cells)
            component.cutRow = component.maxRow - int(std::ceil(stemShare * h));
        result.components.push_back(component);
    }
    return result;
}

struct Keyed {
    std::int64_t key = 0;
    std::int64_t group = 0;
};

// The key numbers the bands from the top and the groups within a band. A group is always below
// componentCount, so two bands never share a key: with 10 components, bands of 4 rows and no
// grouping, row 9 of blob 3 gives 2 * 11 + 3 = 25. When grouped, blobs 3 and 11 share group 3 and
// so one piece per band.
Keyed keyOf(std::int32_t t, int row, SwayCut::Pass pass, std::int64_t componentCount)
{
    std::int64_t group = pass.grouped ? t % phaseGroups : t;
    return { std::int64_t(row / pass.band) * (componentCount + 1) + group, group };
}

// Calls visit(index, x, row, label) for every swaying pixel in row-major order.
template<typename Visit>
void forEachSwaying(const Image& image, const Labels& labels, Visit visit)
{
    for (int row = 0; row < image.height; ++row) {
        for (int x = 0; x < image.width; ++x) {
            std::size_t index = std::size_t(row) * std::size_t(image.width) + std::size_t(x);
            std::int32_t t = labels.label[index];
            if (t >= 0 && labels.components[std::size_t(t)].cutRow >= row)
                visit(index, x, row, t);
        }
    }
}

// Grows each piece's bounding box and sums its weights in one walk over the swaying pixels. The
// map keeps the pieces in key order, which later fixes their places in the atlas and in the
// result.
std::map<std::int64_t, SwayCut::Piece> piecesOf(const Image& image, const Labels& labels, SwayCut::Pass pass)
{
    std::map<std::int64_t, SwayCut::Piece> pieces;
    auto count = std::int64_t(labels.components.size());
    forEachSwaying(image, labels, [&](std::size_t, int x, int row, std::int32_t t) {
        const Component& component = labels.components[std::size_t(t)];
        // Runs from 1 at the blob's top row to 0 at its bottom one, measured over the whole blob,
        // so bands of one blob get smaller weights further down.
        double weight = double(component.maxRow - row) / std::max(component.maxRow - component.minRow, 1);
        Keyed keyed = keyOf(t, row, pass, count);
        auto [found, isNew] = pieces.try_emplace(keyed.key);
        SwayCut::Piece& piece = found->second;
        if (isNew) {
            piece = { x, x, row, row, weight, 1, keyed.group };
            return;
        }
        piece.minX = std::min(piece.minX, x);
        piece.maxX = std::max(piece.maxX, x);
        piece.minRow = std::min(piece.minRow, row);
        piece.maxRow = std::max(piece.maxRow, row);
        piece.weightSum += weight;
        ++piece.pixels;
    });
    return pieces;
}

}

double SwayCut::phase(const Piece& piece) const
{
    // Spreads the eight groups evenly over a full turn, an eighth apart.
    if (pass.grouped)
        return double(piece.group) * 2 * std::numbers::pi * 0.125;
    // Wrapping, so that any label gives a phase in 0...6.282.
    return double((std::uint64_t(piece.group) * 2654435761u) % 6283) / 1000;
}

std::string SwayCut::summary() const
{
    return "sway: " + std::to_string(components) + " blobs, " + std::to_string(pieces.size()) + " nodes, "
        + std::to_string(pass.band) + " px bands" + (pass.grouped ? ", grouped" : "");
}

SwayCut SwayCut::cut(const Image& front)
{
    SwayCut result;
    if (front.empty() || !front.consistent())
        return result;
    bool anyOpaque = false;
    for (std::size_t i = 3; i < front.pixels.size() && !anyOpaque; i += 4)
        anyOpaque = front.pixels[i] >= takesPart;
    if (!anyOpaque)
        return result;
    Labels labels = label(front);
    result.components = std::int64_t(labels.components.size());

    std::map<std::int64_t, Piece> chosen;
    // The first pass within the limit wins. If none is, the last one stands, even with more pieces
    // than maxPieces.
    for (Pass pass : passes) {
        chosen = piecesOf(front, labels, pass);
        result.pass = pass;
        if (chosen.size() <= maxPieces)
            break;
    }
    // With nothing to sway, the atlas and the erased picture stay empty and only the component
    // count and the pass are set.
    if (chosen.empty())
        return result;

    int widest = 0;
    for (const auto& [key, piece] : chosen)
        widest = std::max(widest, piece.width());
    // At least as wide as the widest piece, so a piece always fits on a fresh shelf.
    int atlasWidth = std::max(widest, minAtlasWidth);
    int cursorX = 0;
    int shelfY = 0;
    int shelfHeight = 0;
    for (auto& [key, piece] : chosen) {
        // Pieces go left to right on shelves as high as their tallest piece, one clear pixel
        // apart: widths 10 and 6 start at 0 and 11.
        if (cursorX + piece.width() > atlasWidth) {
            shelfY += shelfHeight + 1;
            cursorX = 0;
            shelfHeight = 0;
        }
        piece.atlasX = cursorX;
        piece.atlasY = shelfY;
        cursorX += piece.width() + 1;
        shelfHeight = std::max(shelfHeight, piece.height());
    }

    result.atlas = Image::blank(atlasWidth, shelfY + shelfHeight);
    result.erased = front;
    auto count = std::int64_t(labels.components.size());
    forEachSwaying(front, labels, [&](std::size_t index, int x, int row, std::int32_t t) {
        // The pass and count must be those that built the pieces, or the lookup would throw.
        const Piece& piece = chosen.at(keyOf(t, row, result.pass, count).key);
        std::uint8_t* pixel = &result.erased.pixels[index * 4];
        // Copied before it is cleared, since both use the erased picture. Only the piece's own
        // pixels are copied, so anything else inside its box stays clear in the atlas.
        std::copy_n(pixel, 4, result.atlas.pixel(piece.atlasX + x - piece.minX, piece.atlasY + row - piece.minRow));
        std::fill_n(pixel, 4, std::uint8_t(0));
    });
    result.pieces.reserve(chosen.size());
    for (const auto& [key, piece] : chosen)
        result.pieces.push_back(piece);
    return result;
}

}
