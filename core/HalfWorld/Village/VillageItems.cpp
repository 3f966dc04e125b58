/*
 * Builds the prop list that placeProps turns into sprites, shadows and blockers. Hand-placed props
 * go in first, then the garden posts, then ferns and edge trees scattered by a seeded generator.
 * The stages append to one list in world pixels, and isOpen tests a scattered prop against what
 * the list already holds, so their order decides what fits. Both scattering stages draw from the
 * same generator, so an extra or dropped draw early on shifts what follows. Sprites come from art,
 * which draws each name once and hands out copies of its record.
 */
#include "core/HalfWorld/Village/VillageItems.h"

#include "core/HalfWorld/Buildings/Cottage.h"
#include "core/HalfWorld/Buildings/Trees.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Foundation/WorldSpec.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/HalfWorld/Village/VillageProps.h"
#include "core/Primitives/SeededRNG.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <span>

namespace dioravel::VillageItems {

namespace {

using Buildings::Wall;

// The cache names made by oak and bush tell fruit and flower colours apart by red alone, so the
// reds here must stay distinct: 240, 148, 244, 242 and 216.
constexpr RGBA pink { 240, 169, 201, 255 };
constexpr RGBA lavender { 148, 121, 194, 255 };
constexpr RGBA cream { 244, 241, 226, 255 };
constexpr RGBA yellow { 242, 198, 74, 255 };
constexpr RGBA appleRed { 216, 64, 42, 255 };

constexpr std::span<const RGBA> green = Trees::leaf;
constexpr std::span<const RGBA> olive = Trees::leafWarm;
constexpr std::span<const RGBA> blossom = Trees::blossom;

// Another seed moves the ferns and belt trees; the fixed items and garden posts do not depend on
// it.
constexpr std::uint64_t scatterSeed = 2024;

// The village's sprites are drawn once per process, always in the village's own colours.
PaintContext villagePaint()
{
    return PaintContext::of(WorldSpec::village());
}
// Attempts, not ferns: a spot that isOpen refuses is not tried again. Each attempt takes two
// draws, so another count also changes the numbers the belt trees get.
constexpr int fernTries = 70;
// The margins are world pixels and do not scale with the tile size, unlike the positions.
constexpr double fernMargin = 30;
constexpr double treeMargin = 34;
constexpr double pathReach = 0.6; // of the margin, beyond the path radius
constexpr double widthReach = 0.32; // of a sprite's width, across
constexpr double depthAllowance = 14; // beyond a blocker's depth, in y
// The garden the scattered props keep out of, in tiles: columns 44 ..< 52, rows 32 ..< 38.
constexpr double gardenLeft = 44, gardenRight = 52, gardenTop = 32, gardenBottom = 38;

// The shortest decimal that reads back as the same double, with ".0" on whole numbers.
std::string decimal(double value)
{
    char buffer[32];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string text(buffer, end);
    // A value written with an exponent is left as it is. So 1.0 gives "1.0" and 0.85 gives "0.85".
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

// The name must hold whatever changes the drawing, since art looks at nothing else. Shades are
// told apart by the red of entry 4, so the span needs at least five entries and a new palette
// needs its own red there. Fruit adds its red, or 0 without fruit: seed 31 at 0.9 with appleRed
// starts "oak31-0.9-" and ends "-216".
PropArt oak(std::int64_t seed, double scale, std::span<const RGBA> shades, std::optional<RGBA> fruit = std::nullopt)
{
    std::string name = "oak" + std::to_string(seed) + "-" + decimal(scale) + "-" + std::to_string(shades[4].r) + "-"
        + std::to_string(fruit ? fruit->r : 0);
    // Capturing by reference works because art calls the drawer, if at all, before it returns and
    // does not keep it.
    return art(name, [&] { return Trees::broadleaf(seed, scale, shades, fruit); });
}

PropArt pine(std::int64_t seed, double scale)
{
    return art("pine" + std::to_string(seed) + "-" + decimal(scale), [&] { return Trees::pine(seed, scale); });
}

// Seed 5 with lavender is cached as "bush5-148", and seed 6 without flowers as "bush6-0".
PropArt bush(std::int64_t seed, std::optional<RGBA> flowers)
{
    return art("bush" + std::to_string(seed) + "-" + std::to_string(flowers ? flowers->r : 0),
        [&] { return VillageProps::bush(seed, flowers); });
}

// The name alone is the cache key here, so each name must go with one set of arguments; a second
// set under the same name would get the first drawing.
PropArt cottage(const std::string& name, std::int64_t seed, Wall wall, bool sign, std::optional<RGBA> box)
{
    return art(name, [&] { return Buildings::cottage(seed, wall, false, sign, box, villagePaint()); });
}

// The mill: a slate-roofed stone cottage without smoke and without sway; its wheel is added apart.
PropArt mill()
{
    return art("mill", [] {
        PropArt house = Buildings::cottage(50, Wall::stone, true, false, std::nullopt, villagePaint());
        // A new record around the same canvas takes over just the fields passed here, which is how
        // smoke and sway are left behind. The glow is not among them and has to be copied on its
        // own.
        PropArt mill(house.canvas, house.footX, house.footY, house.shadow, house.blocker);
        mill.glow = house.glow;
        return mill;
    });
}

struct Fixed {
    PropArt art;
    double x, y; // tiles
};

// These positions do not pass through isOpen, so a prop moved here must be checked by eye. Their
// order matters where y is equal: the two short fences at 36.95 keep it through the final stable
// sort.
std::vector<Fixed> fixedItems()
{
    namespace V = VillageProps;
    PropArt barrelArt = art("barrel", V::barrel);
    PropArt lantern = art("lantern", V::lanternPost);
    PropArt crateArt = art("crate", V::crate);
    PropArt sign = art("sign", [] { return V::signpost({ "EAST" }); });
    PropArt fence64 = art("fence64", [] { return V::fence(64); });
    PropArt rockS = art("rockS", [] { return V::rock(false); });
    return {
        { cottage("cottage1", 1, Wall::plank, true, pink), 44.5, 12.4 },
        { fence64, 48.6, 13 },
        { barrelArt, 40.4, 12.2 },
        { barrelArt, 39.6, 12.8 },
        { lantern, 39.4, 14.4 },
        { oak(3, 1.0, green), 21.5, 6.2 },
        { oak(8, 0.85, olive), 25.5, 14.2 },
        { oak(12, 0.95, green), 41.6, 6.4 },
        { oak(13, 0.8, blossom), 48.2, 7.4 },
        { sign, 34.6, 14.7 },
        { bush(5, lavender), 28.5, 7.2 },
        { bush(6, std::nullopt), 23.5, 10.6 },
        { bush(7, cream), 37.5, 15.2 },
        { art("block1", [] { return V::block(1); }), 37.2, 7.1 },
        { art("col46", [] { return V::column(46, 2); }), 35.4, 6 },
        { art("col30", [] { return V::column(30, 3); }), 39.2, 9.3 },
        { art("stump1", [] { return Trees::stump(1); }), 31.5, 5.4 },
        { art("arch", V::arch), 7.7, 7 },
        { art("col54", [] { return V::column(54, 4); }), 13.2, 5.3 },
        { art("col34", [] { return V::column(34, 5); }), 15.6, 5.6 },
        { art("col42", [] { return V::column(42, 6); }), 17.6, 8.4 },
        { art("block7", [] { return V::block(7); }), 11.2, 8.6 },
        { art("block8", [] { return V::block(8); }), 10.4, 4.4 },
        { bush(10, std::nullopt), 17.8, 4.4 },
        { art("log1", [] { return Trees::log(1); }), 3.5, 9.2 },
        { cottage("cottage2", 2, Wall::stone, false, cream), 9.2, 20.8 },
        { art("woodpile", V::woodpile), 5.6, 21.8 },
        { art("wheel", V::cartWheel), 12.9, 21.5 },
        { barrelArt, 13, 20.1 },
        { lantern, 13.6, 22.6 },
        { oak(21, 0.9, green), 17.4, 13.3 },
        { bush(11, pink), 6.3, 13.6 },
        { crateArt, 34.7, 18.8 },
        { crateArt, 35.8, 19.2 },
        { barrelArt, 26.6, 18.7 },
        { lantern, 29.2, 24.4 },
        { sign, 37, 23.6 },
        { art("stall", V::stall), 21.5, 30.6 },
        { barrelArt, 24.6, 30.3 },
        { crateArt, 18.4, 30.8 },
        { art("well", V::well), 31.4, 31.6 },
        { oak(30, 1.0, green), 22, 22.6 },
        { oak(31, 0.9, green, appleRed), 41.6, 25 },
        { oak(32, 0.85, green), 34.6, 36.4 },
        { oak(33, 0.8, olive), 17.6, 35.4 },
        { bush(12, pink), 14.8, 29.6 },
        { bush(13, lavender), 18.2, 23.6 },
        { bush(14, std::nullopt), 36.6, 37.4 },
        { art("rockB", [] { return V::rock(true); }), 22.6, 34.4 },
        { rockS, 32.9, 28 },
        { art("stump2", [] { return Trees::stump(2); }), 27.8, 36.6 },
        { cottage("cottage3", 3, Wall::plank, false, yellow), 40.4, 32 },
        { art("sun1", [] { return V::sunflower(1); }), 43.9, 31.1 },
        { art("sun2", [] { return V::sunflower(2); }), 44.4, 31.8 },
        { art("sun4", [] { return V::sunflower(4); }), 44, 32.5 },
        { art("laundry", V::laundry), 48, 29.6 },
        { barrelArt, 37.4, 32.6 },
        { lantern, 38, 28.4 },
        { art("fence176", [] { return V::fence(176); }), 48.06, 33.4 },
        { fence64, 46.3, 36.95 },
        { fence64, 49.75, 36.95 },
        { oak(22, 0.9, green), 10.8, 27.6 },
        { bush(15, std::nullopt), 6.2, 30.2 },
        { lantern, 49.6, 20 },
        { lantern, 57.9, 19.4 },
        { oak(40, 1.0, blossom), 58.8, 9.2 },
        { rockS, 49.4, 17.8 },
        { mill(), 58.4, 28.6 },
    };
}

// The garden's side posts, left then right, every 0.55 tiles from row 34 while at most 36.6.
void addGardenPosts(std::vector<Item>& list, double t)
{
    PropArt post = art("post", VillageProps::fencePost);
    for (int i = 0;; ++i) {
        // Gives 31, 31.55, 32.1, 32.65 and 33.2; the next, 33.75, ends the loop. Five rows of two
        // make ten posts, at rows 34 to 36.2 once 3 is added.
        double v = std::fma(0.55, i, 31);
        if (v > 33.6)
            break;
        list.push_back({ post, 45.2 * t, (v + 3) * t });
        list.push_back({ post, 50.85 * t, (v + 3) * t });
    }
}

void addFerns(std::vector<Item>& list, const WorldMap& map, double t, SeededRNG& rng)
{
    for (int attempt = 0; attempt < fernTries; ++attempt) {
        double x = rng.realThrough(1, 65);
        double y = rng.realThrough(1, 41);
        // Both draws come before this test, so a refused fern takes as many numbers as a placed
        // one and later attempts keep their positions.
        if (!isOpen(map, x * t, y * t, fernMargin, list))
            continue;
        // Four fern drawings are shared by all ferns: x = 37.8 gives 37 % 4 = 1, so "fern1".
        int n = int(x) % 4; // truncated
        list.push_back({ art("fern" + std::to_string(n), [n] { return Trees::fern(n); }), x * t, y * t });
    }
}

// Stands for the values start, start + step, and so on below bound, each giving one spot per
// offset.
struct Belt {
    double start, step, bound;
    bool across; // the loop value is x (top and bottom belts) or y (left and right)
    std::vector<std::pair<double, double>> offsets; // (dx, y) across, (x, dy) down
};

void addTreeBelts(std::vector<Item>& list, const WorldMap& map, double t, SeededRNG& rng)
{
    // The belt trees follow the ferns in placement order, each tested against all before it.
    for (auto [bx, by] : beltCandidates()) {
        double jx = rng.realThrough(-0.5, 0.5);
        double jy = rng.realThrough(-0.4, 0.4);
        double x = (bx + jx) * t;
        double y = (by + jy) * t;
        if (!isOpen(map, x, y, treeMargin, list))
            continue;
        // Drawn just for accepted spots, so accepting or refusing one tree shifts the jitter and
        // kind of those after it. Even a small change to a fixed item or margin can therefore
        // alter the rest of the belts.
        int k = int(rng.below(10));
        // From 7 up k gives an oak, seeds 67 to 69, the last in olive; below that a pine. For k =
        // 5 the pine has seed 5 % 4 = 1 and, as 5 % 3 = 2, scale 1.1.
        PropArt tree = k >= 7 ? oak(k + 60, 0.95, k == 9 ? olive : green) : pine(k % 4, k % 3 == 0 ? 0.9 : k % 3 == 1 ? 1.0
                                                                                                                      : 1.1);
        list.push_back({ std::move(tree), x, y });
    }
}

}

PropArt art(const std::string& name, const std::function<PropArt()>& make)
{
    static std::mutex lock;
    static std::map<std::string, PropArt, std::less<>> cache;
    // The lock is held while make draws, so two threads never draw the same name twice. The mutex
    // is not recursive, so make must not call art itself.
    std::lock_guard guard(lock);
    if (auto found = cache.find(name); found != cache.end())
        return found->second;
    PropArt made = make();
    // The cached record and its copies share one canvas. Entries must stay, because spriteTexture
    // keys its textures by the canvas address.
    cache.emplace(name, made);
    return made;
}

std::vector<std::pair<double, double>> beltCandidates()
{
    // The belts give 29 x 2, 28 x 2, 17 x 2 and 17 x 3 spots, 199 in all. Reordering them changes
    // which trees claim contested ground first and which draws each gets.
    const Belt belts[] = {
        { 0.8, 2.3, 66, true, { { 0, 1.2 }, { 1.1, 2.6 } } },
        { 0.8, 2.4, 66, true, { { 0, 41.4 }, { 1.2, 40.0 } } },
        { 4, 2.2, 41, false, { { 1.2, 0 }, { 3.0, 1.1 } } },
        { 4, 2.3, 41, false, { { 63.2, 0 }, { 64.8, 1.1 }, { 61.4, 0.5 } } },
    };
    std::vector<std::pair<double, double>> spots;
    for (const Belt& belt : belts) {
        for (int i = 0;; ++i) {
            // Computing from i keeps rounding errors from piling up and changing the count near
            // the bound. In the first belt i = 1 gives 3.1, hence the spots (3.1, 1.2) and (4.2,
            // 2.6).
            double value = std::fma(belt.step, i, belt.start); // from i, not by adding steps
            if (!(value < belt.bound))
                break;
            for (auto [a, b] : belt.offsets)
                spots.push_back(belt.across ? std::pair { value + a, b } : std::pair { a, value + b });
        }
    }
    return spots;
}

bool isOpen(const WorldMap& map, double x, double y, double margin, const std::vector<Item>& items)
{
    const double tile = map.tile;
    // The foot point, the full margin to either side and half of it up and down.
    const std::pair<double, double> probes[] = { { x, y }, { x - margin, y }, { x + margin, y }, { x, y - margin / 2 }, { x, y + margin / 2 } };
    for (auto [px, py] : probes) {
        double c = std::trunc(px / tile); // a probe less than a tile outside counts as the edge tile
        double r = std::trunc(py / tile);
        // Compared as doubles before the casts below, so a value beyond the map is never converted
        // to int or used as an index.
        if (!(c >= 0 && r >= 0 && c < map.cols && r < map.rows))
            return false;
        int column = int(c);
        int row = int(r);
        if (!isLand(map.tiles[std::size_t(row)][std::size_t(column)]) || map.isCobble(column, row))
            return false;
    }
    // Measured from the foot point alone: a fern needs the path radius plus 18 pixels, a belt tree
    // plus 20.4.
    if (map.pathRadius + pathReach * margin > map.pathDistance(x, y))
        return false;
    if (x >= gardenLeft * tile && x < gardenRight * tile && y >= gardenTop * tile && y < gardenBottom * tile)
        return false;
    for (const Item& item : items) {
        // A spot is refused when it is too near on both axes at once. With margin 30, an item 120
        // wide whose blocker is 10 high keeps 38.4 pixels across and 24 in y, so a fern 35 across
        // and 20 down is refused, but one 35 across and 24 down passes.
        if (std::abs(item.x - x) < std::max(margin, widthReach * item.art.canvas->width())
            && std::abs(item.y - y) < std::max(0.6 * margin, item.art.blocker.h + depthAllowance))
            return false;
    }
    return true;
}

std::vector<Item> items(const WorldMap& map)
{
    const double t = map.tile;
    std::vector<Item> list;
    for (Fixed& fixed : fixedItems())
        list.push_back({ std::move(fixed.art), fixed.x * t, fixed.y * t });
    addGardenPosts(list, t);
    SeededRNG rng(scatterSeed);
    addFerns(list, map, t, rng);
    addTreeBelts(list, map, t, rng);
    // Sorting comes after all placement, so the draws and tests follow placement order. Being
    // stable, it leaves the two posts of a row, which share a y, left before right.
    std::ranges::stable_sort(list, {}, &Item::y);
    return list;
}

}
