// Damage of an item that only moved by whole texels or shows another texture of the same size:
// where its pixels show other texels than they did, found once for each pair of textures and step.
#include "platform/stage/Renderer.h"

#include "platform/stage/ChangedTiles.h"
#include "platform/stage/Compositor.h"
#include "platform/stage/DrawList.h"
#include "platform/stage/RendererRecords.h"
#include "platform/stage/SameBits.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

namespace dioravel {

namespace {

// A sprite that covers fewer pixels is drawn again at both its places when it moves: its few
// tiles cost less than finding which of its texels changed.
constexpr long long minComparedMovePixels = 512;
// A sprite that covers at least this many (a drifting cloud shadow) is homed on the damage's tiles.
constexpr long long minTiledMovePixels = 16384;

}

std::optional<Renderer::TexelShift> Renderer::texelShift(const DrawItem& item, const Affine& was, long long pixels)
{
    const Affine& map = item.toTarget;
    bool stands = sameBits(map.tx, was.tx) && sameBits(map.ty, was.ty);
    // A small sprite that moved is drawn again at both its places.
    if (!stands && pixels < minComparedMovePixels)
        return std::nullopt;
    // On the exact grid, the pixel centres less the translation, and the edges, are the same
    // numbers after a move by whole pixels, so each pixel shows what the pixel as far back
    // showed, wherever the item stands.
    const Rect& rect = item.quad.rect;
    const Texture& texture = *item.quad.texture;
    if (!placedOnExactGrid(map, was, rect)
        || std::abs(map.a) * rect.width > maxSide || std::abs(map.d) * rect.height > maxSide)
        return stands ? std::optional(TexelShift { 0, 0, 0, 0, map }) : std::nullopt;
    double right = map.tx - was.tx;
    double down = map.ty - was.ty;
    // Texel columns run right as u does, texel rows down as v does not.
    double columns = right * texture.width() / (map.a * rect.width);
    double rows = -down * texture.height() / (map.d * rect.height);
    if (right != std::floor(right) || down != std::floor(down) || columns != std::floor(columns) || rows != std::floor(rows)
        || std::abs(columns) >= texture.width() || std::abs(rows) >= texture.height())
        return std::nullopt;
    TexelShift shift { int(columns), int(rows), int(std::floor(map.tx)), int(std::floor(map.ty)), map };
    shift.home.tx -= shift.right;
    shift.home.ty -= shift.down;
    return shift;
}

namespace {

// Whether pixel i of one axis, covered now by texel now[i - firstNow] and last frame by texel
// was[i - firstWas] (each where given), showed the texel `shift` further on that it shows now, or
// lies off the texels (0 ... count - 1) of the place that does not cover it.
bool shiftedAlong(int firstNow, const std::vector<int>& now, int firstWas, const std::vector<int>& was, int shift, int count)
{
    auto inside = [&](int texel) { return texel >= 0 && texel < count; };
    int lastNow = firstNow + int(now.size());
    int lastWas = firstWas + int(was.size());
    for (int i = std::min(firstNow, firstWas); i < std::max(lastNow, lastWas); ++i) {
        bool coveredNow = i >= firstNow && i < lastNow;
        bool coveredThen = i >= firstWas && i < lastWas;
        int texelNow = coveredNow ? now[std::size_t(i - firstNow)] : 0;
        int texelThen = coveredThen ? was[std::size_t(i - firstWas)] : 0;
        if (coveredNow && coveredThen ? texelThen != texelNow + shift
                : coveredNow          ? inside(texelNow + shift)
                                      : coveredThen && inside(texelThen - shift))
            return false;
    }
    return true;
}

// The first place from `from` on where `flags` (each 0 or 1) holds `value`; their count when
// none does. Eight at a time: most of a changed row of texels is the same.
std::size_t nextWhere(const std::vector<unsigned char>& flags, std::size_t from, unsigned char value)
{
    constexpr std::uint64_t ones = 0x0101010101010101u;
    const std::uint64_t flip = value ? ones : 0;
    for (; from + 8 <= flags.size(); from += 8) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, &flags[from], 8);
        // A byte equal to value is 1 here, little end first.
        if (std::uint64_t found = (eight ^ flip ^ ones); found != 0)
            return from + std::size_t(std::countr_zero(found)) / 8;
    }
    for (; from < flags.size(); ++from) {
        if (flags[from] == value)
            return from;
    }
    return flags.size();
}

}

bool Renderer::showsShiftedTexels(const DrawItem& item, const Affine& was, const TexelShift& shift)
{
    DrawItem before = item;
    before.toTarget = was;
    std::vector<int> columnsNow, rowsNow, columnsWas, rowsWas;
    auto now = Compositor::nearestTexels(item, columnsNow, rowsNow);
    auto then = Compositor::nearestTexels(before, columnsWas, rowsWas);
    const Texture& texture = *item.quad.texture;
    return now && then && shiftedAlong(now->left, columnsNow, then->left, columnsWas, shift.columns, texture.width())
        && shiftedAlong(now->top, rowsNow, then->top, rowsWas, shift.rows, texture.height());
}

bool Renderer::addTexelDamage(const DrawItem& item, const Record& now, const Record& was, std::size_t level)
{
    const Texture& nowTexels = *now.extras->texels;
    const Texture& wasTexels = *was.extras->texels;
    const Affine& wasPlace = was.drawn->toTarget;
    auto shift = texelShift(item, wasPlace, now.bounds->area());
    if (!shift)
        return false;
    // Homed on the damage's tiles, what an item changes is found in the picture's own tiles, and
    // its boxes hold no tile more than they are meant to; its places between tiles take a few
    // kept entries each. A small one, homed on whole pixels, takes one entry for all its places
    // and its boxes are rounded out to tiles: its entries crowd out no others.
    if (now.bounds->area() >= minTiledMovePixels) {
        auto onTiles = [](int& whole, double& rest) {
            int within = ((whole % Damage::tileSide) + Damage::tileSide) % Damage::tileSide;
            whole -= within;
            rest += within;
        };
        onTiles(shift->right, shift->home.tx);
        onTiles(shift->down, shift->home.ty);
    }
    // Animations show the same few textures over and over in one place, and drifting sprites step
    // by the same few texels: what one pair and step changes there is found once and kept.
    auto sameChange = [&](const TexelChange& change) {
        return change.now == nowTexels.serial() && change.was == wasTexels.serial() && change.columns == shift->columns
            && change.rows == shift->rows && sameBits(change.toTarget, shift->home) && sameBits(change.rect, item.quad.rect);
    };
    auto kept = std::find_if(m_texelChanges.begin(), m_texelChanges.end(), sameChange);
    if (kept == m_texelChanges.end()) {
        // The pixels moved along exactly, but whether each shows the texel the shift says is found
        // out as drawing finds it, once.
        bool stands = sameBits(item.toTarget.tx, wasPlace.tx) && sameBits(item.toTarget.ty, wasPlace.ty);
        if (!stands && !showsShiftedTexels(item, wasPlace, *shift))
            return false;
        if (m_texelChanges.size() < maxTexelChanges)
            kept = m_texelChanges.insert(m_texelChanges.end(), TexelChange {});
        else
            kept = std::min_element(m_texelChanges.begin(), m_texelChanges.end(),
                [](const TexelChange& a, const TexelChange& b) { return a.used < b.used; });
        *kept = { nowTexels.serial(), wasTexels.serial(), shift->home, item.quad.rect, shift->columns, shift->rows,
            std::move(kept->boxes), 0 };
        DrawItem home = item;
        home.toTarget = shift->home;
        findTexelDamage(home, nowTexels, wasTexels, *shift, kept->boxes);
    }
    kept->used = ++m_texelChangeUses;
    // Clipped to the art as they are added.
    for (const PixelBox& box : kept->boxes)
        addDamage({ box.left + shift->right, box.top + shift->down, box.right + shift->right, box.bottom + shift->down }, level);
    return true;
}

void Renderer::findTexelDamage(const DrawItem& item, const Texture& now, const Texture& was, const TexelShift& shift,
    std::vector<PixelBox>& boxes)
{
    const int width = now.width();
    const int height = now.height();
    // The texels of both places: those off the texture now lie where it covered last frame.
    const int firstColumn = std::min(0, -shift.columns);
    const int endColumn = std::max(width, width - shift.columns);
    const int firstRow = std::min(0, -shift.rows);
    const int endRow = std::max(height, height - shift.rows);
    const auto columns = std::size_t(endColumn - firstColumn);
    // The pixels of a texel column, found when first needed: those of a run span its ends'.
    auto pixels = [&](int top, int bottom, int first, int end) {
        Rect unit { double(first) / width, double(height - bottom) / height, double(end - first) / width, double(bottom - top) / height };
        return Compositor::partBounds(item, unit);
    };
    std::vector<PixelBox> columnPixels(columns);
    auto columnAt = [&](std::size_t k) -> const PixelBox& {
        PixelBox& box = columnPixels[k];
        if (box.isEmpty())
            box = pixels(firstRow, endRow, firstColumn + int(k), firstColumn + int(k) + 1);
        return box;
    };
    ChangedTiles tiles(pixels(firstRow, endRow, firstColumn, endColumn));
    // A row of texels from firstColumn + offset on, clear off the texture, as words: comparing
    // two such lines is one plain loop the compiler widens, with no test of each texel's place.
    std::vector<std::uint32_t> nowLine(columns);
    std::vector<std::uint32_t> wasLine(columns);
    std::vector<unsigned char> changed(columns);
    auto line = [&](const Texture& texture, int row, int offset, std::vector<std::uint32_t>& into) {
        int from = std::max(firstColumn + offset, 0);
        int to = std::min(endColumn + offset, texture.width());
        if (row < 0 || row >= texture.height() || from >= to) {
            std::fill(into.begin(), into.end(), 0);
            return;
        }
        // The columns off the texture are the same in every row: clear since the line was made.
        std::memcpy(&into[std::size_t(from - firstColumn - offset)], texture.row(row) + std::ptrdiff_t(from) * 4,
            std::size_t(to - from) * 4);
    };
    for (int row = firstRow; row < endRow; ++row) {
        int wasRow = row + shift.rows;
        if (shift.columns == 0 && row >= 0 && row < height && wasRow >= 0 && wasRow < height
            && std::memcmp(now.row(row), was.row(wasRow), std::size_t(width) * 4) == 0)
            continue;
        line(now, row, 0, nowLine);
        line(was, wasRow, shift.columns, wasLine);
        for (std::size_t k = 0; k < columns; ++k)
            changed[k] = nowLine[k] != wasLine[k];
        std::size_t first = nextWhere(changed, 0, 1);
        if (first == columns)
            continue;
        const PixelBox rowPixels = pixels(row, row + 1, firstColumn, endColumn);
        while (first != columns) {
            std::size_t end = nextWhere(changed, first, 0);
            const PixelBox& a = columnAt(first);
            const PixelBox& b = columnAt(end - 1);
            tiles.mark({ std::min(a.left, b.left), rowPixels.top, std::max(a.right, b.right), rowPixels.bottom });
            first = nextWhere(changed, end, 1);
        }
    }
    tiles.boxes(boxes);
}

}
