/*
 * Stands small props next to the larger items of a finished map. Dresser goes through the items
 * once, in order, and proposes spots at one side of each item that is large enough; a spot is used
 * only if the ground there is on the item's own level and no other foot point is near. Each prop
 * placed joins the occupied points, so earlier props limit later ones. Sides, spots and kinds come
 * from one generator seeded by the theme, so adding, dropping or moving a draw changes the
 * dressing that follows. The cap function stands apart and only limits planned counts.
 */
#include "core/HalfWorld/Buildings/Dressing.h"
#include "core/HalfWorld/Foundation/Props.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/Primitives/SeededRNG.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace dioravel::Dressing {

namespace {

// Items narrower than this, in art or in footprint, are never dressed.
constexpr int minCanvasWidth = 34;
constexpr double minBlockerWidth = 26;
// Taller art is a tall item: every other one gets one prop at its side.
constexpr int tallHeight = 52;
// Together with the length of the maker list this bounds the props for a whole map: four makers
// give at most 12, six give at most 18.
constexpr int servesPerMaker = 3;
constexpr int plannedCap = 3;
// Nothing stands closer than this to another foot point, in both directions at once.
constexpr double clearX = 9;
constexpr double clearY = 5;

using Maker = PropArt (*)(std::int64_t seed, const PaintContext& paint);

// These adapters bring props with differing parameters to the one Maker signature. Barrel and
// crate ignore the seed, though tryPlace still draws one for them.
PropArt barrel(std::int64_t, const PaintContext& paint) { return Props::barrel(paint); }
PropArt crate(std::int64_t, const PaintContext& paint) { return Props::crate(paint); }
PropArt plantPot(std::int64_t seed, const PaintContext& paint) { return pot(seed, true, paint); }
PropArt emptyPot(std::int64_t seed, const PaintContext& paint) { return pot(seed, false, paint); }

// Snow is tested first, so a snowy arid map gets the snow list. The order matters too, since
// tryPlace draws an index into this list.
std::vector<Maker> makersFor(LightKind mood, const PaintContext& paint)
{
    if (paint.snow)
        return { barrel, crate, sack, crateStack };
    if (mood == LightKind::arid)
        return { emptyPot, sack, plantPot, crate };
    return { barrel, sack, flowerTub, crate, plantPot, crateStack };
}

// The tile a world pixel lies on, by floor division: a point left of or above the map is off it.
int tileIndex(double pixel, int tile)
{
    return int(std::floor(pixel / tile));
}

// Lower ground and bridges are level 0, terrace tops level 1; the rest, and off the map, none.
std::optional<int> levelAt(const WorldMap& map, int c, int r)
{
    const std::optional<Tile> tile = map.tileAt(c, r);
    // An empty optional equals no tile, so a place off the map falls through both tests to the
    // empty result.
    if (tile == Tile::lower || tile == Tile::bridge)
        return 0;
    if (tile == Tile::upper)
        return 1;
    return std::nullopt;
}

struct Point {
    double x, y;
};

class Dresser {
public:
    // The references are kept, so the arguments must outlive the Dresser. m_uses takes its size
    // from m_makers and must stay declared after it. The result starts as a copy, which lets run
    // read the items while the result grows.
    Dresser(const std::vector<PlacedItem>& items, const WorldMap& map, const PaintContext& paint)
        : m_items(items)
        , m_map(map)
        , m_paint(paint)
        , m_rng(map.theme.spec.seed + 2024)
        , m_makers(makersFor(map.judged().light, paint))
        , m_uses(m_makers.size(), 0)
        , m_result(items)
    {
        // Items that are never dressed count as well, so props also keep clear of small ones.
        for (const PlacedItem& item : items)
            m_occupied.push_back({ item.x, item.y });
    }

    // Good for one call only, because the result is moved out at the end.
    std::vector<PlacedItem> run()
    {
        int tallItems = 0;
        for (const PlacedItem& item : m_items) {
            const PropArt& art = item.art;
            if (art.blocker.w < minBlockerWidth || art.canvas->width() < minCanvasWidth || art.isCustom || art.natural)
                continue;
            const int tile = m_map.tile;
            const std::optional<int> level = levelAt(m_map, tileIndex(item.x, tile), tileIndex(item.y, tile));
            // Drawn before the height test, so a tall item that is passed over still uses up this
            // draw.
            const int side = m_rng.boolean() ? -1 : 1;
            if (art.canvas->height() > tallHeight) {
                // The first and third tall items get a prop, the second and fourth do not.
                if (++tallItems % 2 == 0)
                    continue;
                const double d = double(m_rng.intThrough(12, 18));
                tryPlace({ std::round(item.x + side * d), std::round(item.y + 1) }, level);
                continue;
            }
            // Starts three quarters of the way from the foot to the edge of the art, plus 3. Art
            // 40 wide with its foot at 20, standing at x 100, gives 82 on the left or 118 on the
            // right.
            const double base = side < 0 ? item.x - 0.75 * art.footX - 3 : item.x + 0.75 * (art.canvas->width() - art.footX) + 3;
            const int spots = int(m_rng.intThrough(1, 2)) + 1;
            // The x offsets point away from the item: a base of 118 on the right gives 118, 129
            // and 123. Any two spots differ by at least 9 across or 5 down, so they do not shut
            // each other out.
            constexpr std::array<Point, 3> offsets { { { 0, -1 }, { 11, 1 }, { 5, 7 } } };
            for (int k = 0; k < spots; ++k) {
                const Point offset = offsets[std::size_t(k)];
                tryPlace({ std::round(base + side * offset.x), std::round(item.y + offset.y) }, level);
            }
        }
        return std::move(m_result);
    }

private:
    bool free(Point p, std::optional<int> level) const
    {
        const int c = tileIndex(p.x, m_map.tile);
        const int r = tileIndex(p.y, m_map.tile);
        constexpr std::array<std::array<int, 2>, 4> around { { { 0, 0 }, { -1, 0 }, { 1, 0 }, { 0, -1 } } };
        for (auto [dc, dr] : around) {
            // The bounds check is needed for an empty level, which would otherwise match the empty
            // level found off the map.
            if (!m_map.contains(c + dc, r + dr) || levelAt(m_map, c + dc, r + dr) != level)
                return false;
        }
        // The tile below may differ in level, but the prop must not stand right above a face,
        // stairs or water. Off the map below is accepted.
        const std::optional<Tile> below = m_map.tileAt(c, r + 1);
        if (below == Tile::face || below == Tile::stairs || below == Tile::water)
            return false;
        // A foot point 8 across and 4 down blocks the spot; one 8 across and 6 down does not.
        return std::none_of(m_occupied.begin(), m_occupied.end(),
            [&](Point q) { return std::abs(q.x - p.x) < clearX && std::abs(q.y - p.y) < clearY; });
    }

    // Draws random numbers only once the spot is free and some maker has serves left, so a refused
    // spot leaves the generator as it was.
    void tryPlace(Point spot, std::optional<int> level)
    {
        if (!free(spot, level))
            return;
        std::vector<std::size_t> ready;
        for (std::size_t i = 0; i < m_makers.size(); ++i) {
            if (m_uses[i] < servesPerMaker)
                ready.push_back(i);
        }
        if (ready.empty())
            return;
        const std::size_t maker = ready[std::size_t(m_rng.below(ready.size()))];
        ++m_uses[maker];
        const PropArt made = m_makers[maker](m_rng.intThrough(1, 999), m_paint);
        // Walkers are never stopped by dressing.
        PropArt prop(made.canvas, made.footX, made.footY, made.shadow, { 0, 0 });
        // The constructor takes neither glow nor sway, so the rebuilt art needs them copied over.
        prop.glow = made.glow;
        prop.sway = made.sway;
        m_result.push_back({ std::move(prop), spot.x, spot.y });
        m_occupied.push_back(spot);
    }

    const std::vector<PlacedItem>& m_items;
    const WorldMap& m_map;
    const PaintContext& m_paint;
    SeededRNG m_rng;
    std::vector<Maker> m_makers;
    std::vector<int> m_uses;
    std::vector<Point> m_occupied;
    std::vector<PlacedItem> m_result;
};

}

std::vector<PlacedItem> dress(const std::vector<PlacedItem>& items, const WorldMap& map, const PaintContext& paint)
{
    return Dresser(items, map, paint).run();
}

int cap(std::string_view kind, int count)
{
    // Words are found anywhere in the lowercased kind, so "cact" covers both cactus and cacti.
    // With a count of 7, "Cactus" keeps 7 and "barrel" gets 3.
    static constexpr std::string_view plantWords[] { "tree", "bamboo", "reed", "grass", "coral", "kelp", "seaweed", "cact", "palm", "bush", "shrub",
        "fern", "flower", "lotus", "lily", "pine", "willow", "sapling", "vine", "hedge", "cane" };
    const std::string lower = Text::lowercased(kind);
    const bool plant = std::any_of(std::begin(plantWords), std::end(plantWords), [&](std::string_view word) { return lower.find(word) != std::string::npos; });
    return plant ? count : std::min(count, plannedCap);
}

}
