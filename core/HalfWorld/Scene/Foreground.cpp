/*
 * Plans the street furniture added to a finished map: balustrades along upper edges, cheek walls
 * beside stairs, and lamps. dress is the entry point; it judges the map once, lets kind choose the
 * look, and passes both to the helpers, which append to one list. The existing items are read only
 * to keep lamps clear of them and are not part of the result. Lamp places are shuffled by a
 * generator seeded from the spec, so their choice follows the world's seed.
 */
#include "core/HalfWorld/Scene/Foreground.h"

#include "core/HalfWorld/Buildings/Features.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/HalfWorld/Props/PropLibraryArt.h"
#include "core/Primitives/SeededRNG.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace dioravel::Foreground {

namespace {

constexpr int maxLamps = 8;
constexpr int maxCheekTiles = 6;
constexpr std::uint64_t lampSeedOffset = 777;
constexpr std::array<std::string_view, 4> lampStyles { "medieval", "modern", "eastasia", "adobe" };

struct Foot {
    double x, y;
};

bool isTile(const WorldMap& map, int c, int r, Tile kind) { return map.tileAt(c, r) == kind; }

// Upper is level 1; lower and bridge level 0; anything else is no street ground.
std::optional<int> streetLevel(std::optional<Tile> tile)
{
    if (tile == Tile::upper)
        return 1;
    if (tile == Tile::lower || tile == Tile::bridge)
        return 0;
    return std::nullopt;
}

// The top tile of a drop: a face with upper ground directly above it.
bool edgeFace(const WorldMap& map, int c, int r) { return isTile(map, c, r, Tile::face) && isTile(map, c, r - 1, Tile::upper); }

void addBalustrades(const WorldMap& map, Kind kind, const PaintContext& paint, std::vector<PlacedItem>& out)
{
    const int T = map.tile;
    for (int r = 1; r < map.rows; ++r) {
        int c = 0;
        while (c < map.cols) {
            // A face next to stairs on either side starts no run, which leaves a tile free beside
            // the stairs.
            bool starts = edgeFace(map, c, r) && !isTile(map, c - 1, r, Tile::stairs) && !isTile(map, c + 1, r, Tile::stairs);
            if (!starts) {
                ++c;
                continue;
            }
            int e = c;
            // Looks two tiles ahead so that the run stops short of stairs. With faces at columns 3
            // to 7 and stairs at 8, the run covers 3 to 6 and is four tiles wide.
            while (e + 1 < map.cols && edgeFace(map, e + 1, r) && !isTile(map, e + 2, r, Tile::stairs))
                ++e;
            PropArt art = balustrade((e - c + 1) * T, kind, paint);
            const double x = double(c * T + art.footX);
            out.push_back({ std::move(art), x, double(r * T + 3) });
            c = e + 1;
        }
    }
}

void addCheekWalls(const WorldMap& map, Kind kind, const PaintContext& paint, std::vector<PlacedItem>& out)
{
    const int T = map.tile;
    for (const StairCut& cut : map.stairCuts) {
        // Counts the stair tiles down the cut's left column, six at most. Three of them with
        // 16-pixel tiles make walls 54 pixels high.
        int K = 0;
        while (K < maxCheekTiles && isTile(map, cut.c, cut.r + K, Tile::stairs))
            ++K;
        const int height = K * T + 6;
        const double y = double((cut.r + K) * T + 1);
        // One wall on each side, two pixels outside the cut, both with their feet just below the
        // last stair counted.
        out.push_back({ cheekWall(height, kind, paint), double(cut.c * T - 2), y });
        out.push_back({ cheekWall(height, kind, paint), double((cut.c + cut.w) * T + 2), y });
    }
}

// Finds the upper border of cobbled ground where the tile above is street ground of the same
// level, which rules out places against a face or stairs. The outermost rows and columns are left
// out, so the row above exists.
std::vector<std::pair<int, int>> lampCandidates(const WorldMap& map)
{
    std::vector<std::pair<int, int>> candidates;
    for (int r = 1; r <= map.rows - 2; ++r) {
        for (int c = 1; c <= map.cols - 2; ++c) {
            if (!map.isCobble(c, r) || map.isCobble(c, r - 1))
                continue;
            auto here = streetLevel(map.tileAt(c, r));
            auto above = streetLevel(map.tileAt(c, r - 1));
            if (here && above && *here == *above)
                candidates.emplace_back(c, r);
        }
    }
    return candidates;
}

PropArt lampArt(const WorldSpec& spec, Kind kind, int placed, const WorldPaintContext& paint)
{
    // A named style outside the list gets torches whatever the kind; without a style, the kind
    // decides. The count of lamps placed so far varies the torch.
    if (spec.style && std::ranges::find(lampStyles, std::string_view(*spec.style)) == lampStyles.end())
        return PropLibrary::art(PropLibrary::Kind::torch, placed + 1, paint);
    if (kind == Kind::eastern || (kind == Kind::city && paint.judgement.eastern))
        return Features::lantern(paint);
    return lampPost(kind == Kind::city, kind == Kind::adobe, paint);
}

void addLamps(const WorldMap& map, const WorldSpec& spec, Kind kind, const WorldPaintContext& paint, const std::vector<PlacedItem>& items,
    std::vector<PlacedItem>& out)
{
    const int T = map.tile;
    std::vector<Foot> tall, all;
    for (const PlacedItem& item : items) {
        all.push_back({ item.x, item.y });
        // Narrow, high items count as lamps do for spacing, so new lamps keep the wide distance
        // from them too.
        if (item.art.canvas->height() > 20 && item.art.canvas->width() < 16)
            tall.push_back({ item.x, item.y });
    }
    auto candidates = lampCandidates(map);
    SeededRNG rng(spec.seed + lampSeedOffset); // wraps
    rng.shuffle(candidates);
    int placed = 0;
    for (auto [c, r] : candidates) {
        if (placed >= maxLamps)
            break;
        const double x = c * T + 8, y = r * T + 2;
        // Two distances: nine tiles from tall items, 144 pixels with 16-pixel tiles, and a smaller
        // box around every item, 26 pixels to each side and 30 up or down.
        bool crowded = std::ranges::any_of(tall, [&](Foot f) { return std::hypot(f.x - x, f.y - y) < 9.0 * T; })
            || std::ranges::any_of(all, [&](Foot f) { return std::abs(f.x - x) < 26 && std::abs(f.y - y) < 30; });
        if (crowded)
            continue;
        out.push_back({ lampArt(spec, kind, placed, paint), x, y });
        // The new lamp joins both lists, so later candidates keep their distance from it.
        tall.push_back({ x, y });
        all.push_back({ x, y });
        ++placed;
    }
}

}

// True for a town or city biome, or for a plan grid with a 'B' in some row; a spec without a plan
// is no town.
bool planTown(const WorldSpec& spec)
{
    if (!spec.plan)
        return false;
    if (spec.plan->biome == "town" || spec.plan->biome == "city")
        return true;
    return std::ranges::any_of(spec.plan->grid, [](const std::string& row) { return row.find('B') != std::string::npos; });
}

Kind kind(const WorldSpec& spec, const WorldJudgement& judgement)
{
    using Feature = WorldSpec::Feature::Kind;
    const int buildings = spec.count(Feature::cottage) + spec.count(Feature::townhouse) + spec.count(Feature::tower)
        + spec.count(Feature::stall);
    const bool town = buildings >= 1 || planTown(spec);
    // The order of the tests is the priority: snow overrides culture, and a desert, asian or city
    // culture overrides gloom. Only european worlds go on to the light and then to the town test,
    // where a single building is enough.
    if (spec.snow)
        return Kind::snow;
    switch (judgement.culture) {
    case Houses::Culture::desert:
        return Kind::adobe;
    case Houses::Culture::asian:
        return Kind::eastern;
    case Houses::Culture::city:
        return Kind::city;
    case Houses::Culture::european:
        break;
    }
    if (judgement.light == LightKind::gloom)
        return Kind::gloom;
    if (town || spec.streets == true)
        return Kind::town;
    return Kind::rural;
}

std::vector<PlacedItem> dress(const WorldMap& map, const std::vector<PlacedItem>& items)
{
    const WorldSpec& spec = map.theme.spec;
    const WorldJudgement judgement = map.judged();
    const WorldPaintContext paint = WorldPaintContext::of(spec, judgement);
    const Kind k = kind(spec, judgement);
    std::vector<PlacedItem> out;
    // A spec that names no walls counts as brick.
    const bool brickWalls = !spec.walls || *spec.walls == WorldSpec::Walls::brick;
    if (brickWalls && (k == Kind::town || k == Kind::city || k == Kind::eastern || k == Kind::snow)) {
        addBalustrades(map, k, paint, out);
        addCheekWalls(map, k, paint, out);
    }
    // Lamps have a condition of their own: adobe and gloom worlds can get them though they get no
    // balustrades, and other walls than brick do not prevent them.
    if (k != Kind::rural && (spec.streets == true || planTown(spec)))
        addLamps(map, spec, k, paint, items, out);
    return out;
}

}
