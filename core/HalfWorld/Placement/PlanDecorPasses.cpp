/*
 * Scatters small things over the tiles still free. placeDecor() stands copies of the plan's own
 * decor drawings, and placeLibraryDecor() adds the items that the world's prompt or name, biome
 * and snow call for. Both gather the suitable tiles, shuffle them and walk the list until enough
 * copies stand, testing a tile again just before claiming it because earlier copies have taken
 * room. Claims and random draws are shared with the other PlanRun passes, so changing the order of
 * passes or draws changes the world.
 */
#include "core/HalfWorld/Library/CustomPropStore.h"
#include "core/HalfWorld/Library/LibraryPicker.h"
#include "core/HalfWorld/Placement/PlanRun.h"
#include "core/HalfWorld/Placement/WaterDecor.h"
#include "platform/text/Text.h"

#include "core/HalfWorld/Buildings/Dressing.h"
#include "core/HalfWorld/MapGen/PlanDecor.h"
#include "core/HalfWorld/Props/PropLibraryArt.h"
#include "core/HalfWorld/Props/PropResolve.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace dioravel {

namespace {

using PropKind = PropLibrary::Kind;

// placeDecor() skips a name with one of these anywhere in it, "snowdrift" included.
constexpr std::array<std::string_view, 4> heapWords { "drift", "mound", "snowbank", "snow pile" };
constexpr int unsetDecorCount = 8;
constexpr int laterDecorMax = 6;
constexpr double mediumDecorSpacing = 3.2;
constexpr double decorSpacing = 2.6;
constexpr double libraryMinSpacing = 1.6;

struct SizeClass {
    int size;
    double spacing;
};

SizeClass sizeClass(PropKind kind)
{
    switch (kind) {
    case PropKind::cat:
    case PropKind::chicken:
    case PropKind::duck:
    case PropKind::rabbit:
    case PropKind::crow:
    case PropKind::frog:
    case PropKind::pumpkins:
    case PropKind::torch:
    case PropKind::skullPile:
    case PropKind::lotus:
        return { 1, 1.04 };
    case PropKind::cow:
    case PropKind::horse:
    case PropKind::camel:
    case PropKind::elephant:
    case PropKind::giraffe:
    case PropKind::appleCart:
    case PropKind::rowboat:
    case PropKind::mushroomRing:
    case PropKind::deadTree:
    case PropKind::giantMushroom:
        return { 3, 2.08 };
    case PropKind::dragonStatue:
    case PropKind::lionStatue:
    case PropKind::angelStatue:
    case PropKind::knightStatue:
    case PropKind::heroStatue:
    case PropKind::obelisk:
    case PropKind::waterfall:
        return { 3, 2.4 };
    case PropKind::well:
    case PropKind::fountain:
    case PropKind::tent:
    case PropKind::wagon:
    case PropKind::dock:
    case PropKind::bridge:
    case PropKind::portal:
        return { 4, 2.56 };
    case PropKind::windmill:
    case PropKind::witchHut:
    case PropKind::castleTower:
    case PropKind::iceSpire:
        return { 4, 3.2 };
    default:
        return { 2, 1.52 };
    }
}

}

void PlanRun::placeDecor()
{
    if (!plan().decor)
        return;
    const std::vector<LayoutPlan::CustomProp>& items = *plan().decor;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const LayoutPlan::CustomProp& item = items[i];
        std::string name = Text::lowercased(item.name);
        if (std::any_of(heapWords.begin(), heapWords.end(), [&](std::string_view word) { return name.find(word) != std::string::npos; }))
            continue;
        std::vector<TilePoint> candidates;
        for (int y = 1; y < map.rows - 1; ++y) {
            for (int x = 1; x < map.cols - 1; ++x) {
                if (ground(x, y))
                    candidates.push_back({ x, y });
            }
        }
        // Shuffling before the stable sort leaves tiles that wildFirst() ranks equal in random
        // order; the other way round the ranking would be lost.
        rng.shuffle(candidates);
        std::stable_sort(candidates.begin(), candidates.end(), [&](TilePoint a, TilePoint b) { return wildFirst(a, b); });
        std::optional<PropArt> finished = CustomPropStore::ready(spec.id + "|" + item.key());
        // A finished drawing of at most 1 x 1 is a blank, so there is nothing to stand. A drawing
        // that is not finished yet does not stop the item.
        if (finished && finished->canvas->width() <= 1 && finished->canvas->height() <= 1)
            continue;
        int wanted = item.count.value_or(unsetDecorCount);
        // The first item draws on the world's allowance of custom trees: with a cap of 20 and 15
        // used, a wish for 8 gives 5, and an allowance already spent gives 0. Later items stand at
        // most six times.
        int n = i == 0 ? std::max(0, std::min(wanted, customTreeCap - customTreeUses)) : std::min(laterDecorMax, Dressing::cap(item.name, wanted));
        int rows = artRows(item.artSize().height);
        double spacing = item.size == "medium" ? mediumDecorSpacing : decorSpacing;
        int placedCount = 0;
        for (TilePoint tile : candidates) {
            if (placedCount >= n)
                break;
            // The list was gathered before any copy of this item stood, so room and spacing are
            // tested afresh here.
            if (!fits(tile.x, tile.y, 1, 1, spacing, false, false, false) || !clearAbove(tile.x, tile.y, 1, 1, rows))
                continue;
            claim(tile.x, tile.y, 1, 1, spacing);
            if (i == 0)
                ++customTreeUses;
            PropArt art = CustomPropStore::art(item, spec.id, PaintContext::of(spec), placedCount % 2 == 1);
            art.isCustom = false;
            // The shift moves only the drawn foot; the claim stays on the unshifted tile.
            int jitter = rint(-3, 3);
            append(std::move(art), "decor:" + item.name, tile.x * map.tile + 8 + jitter, tile.y * map.tile + 13);
            ++placedCount;
        }
    }
}

void PlanRun::placeLibraryDecor()
{
    LibraryPicker::Context context = LibraryPicker::context(spec, biome);
    const bool watery = WaterDecor::takesWaterDecor(map);
    for (const PlanDecor::Item& item : PlanDecor::items(spec.prompt.value_or(spec.name), biome, spec.snow)) {
        if (!WaterDecor::fits(item.name, item.role == PlanDecor::Role::water, watery))
            continue;
        int n = Dressing::cap(item.name, item.count);
        std::optional<PropKind> kind = PropLibrary::resolve(item.name).kind;
        // Without a known kind there is no size class to space the item by, so it is left out.
        if (!kind)
            continue;
        SizeClass size = sizeClass(*kind);
        auto isWater = [&](int x, int y) { return map.tileAt(x, y) == Tile::water; };
        std::vector<TilePoint> candidates;
        for (int y = 1; y < map.rows - 1; ++y) {
            for (int x = 1; x < map.cols - 1; ++x) {
                std::size_t at = std::size_t(index(x, y));
                bool suits = false;
                // Water items need water on the tile and its four sides, shore items free land
                // near water, and path items unpaved ground with cobble on at least one side. The
                // loops stay one tile inside the map, so the neighbours exist.
                switch (item.role) {
                case PlanDecor::Role::water:
                    suits = isWater(x, y) && isWater(x, y - 1) && isWater(x, y + 1) && isWater(x - 1, y) && isWater(x + 1, y) && !taken[at];
                    break;
                case PlanDecor::Role::shore:
                    suits = nearWater[at] && map.isLandAt(x, y) && !taken[at];
                    break;
                case PlanDecor::Role::path:
                    suits = ground(x, y) && !map.isCobble(x, y)
                        && (map.isCobble(x, y - 1) || map.isCobble(x, y + 1) || map.isCobble(x - 1, y) || map.isCobble(x + 1, y));
                    break;
                case PlanDecor::Role::open:
                    suits = ground(x, y);
                    break;
                }
                if (suits)
                    candidates.push_back({ x, y });
            }
        }
        rng.shuffle(candidates);
        double spacing = std::max(libraryMinSpacing, size.spacing);
        bool wetRole = item.role == PlanDecor::Role::water || item.role == PlanDecor::Role::shore;
        int placedCount = 0;
        for (TilePoint tile : candidates) {
            if (placedCount >= n)
                break;
            // Water and shore items do not go through fits(). They keep 1.6 tiles from the centre
            // of every claimed circle, whatever its own spacing, and rely on the taken test made
            // when the candidates were gathered.
            if (wetRole) {
                bool crowded = std::any_of(circles.begin(), circles.end(),
                    [&](const Circle& circle) { return std::hypot(circle.x - tile.x, circle.y - tile.y) < libraryMinSpacing; });
                if (crowded)
                    continue;
                claim(tile.x, tile.y, 1, 1, spacing);
            } else {
                // The width tested must match the width claimed below: class 1 gives one tile in
                // both, classes 2 to 4 give two.
                int tested = size.size == 1 ? 1 : 2;
                if (!fits(tile.x, tile.y, tested, 1, spacing, item.role == PlanDecor::Role::path, false, false))
                    continue;
                claim(tile.x, tile.y, std::min(size.size, 2), 1, spacing);
            }
            // One seed serves both sources, so the number of random draws is the same whether the
            // library has the art or PropLibrary draws it.
            int s = seed();
            std::optional<PropArt> art = LibraryPicker::named(item.name, context, s);
            PropArt drawn = art ? *art : PropLibrary::art(std::string_view(item.name), s, PaintContext::of(spec));
            int jitter = rint(-3, 3);
            append(std::move(drawn), "libdecor:" + item.name, tile.x * map.tile + 8 + jitter, tile.y * map.tile + 12);
            ++placedCount;
        }
    }
}

}
