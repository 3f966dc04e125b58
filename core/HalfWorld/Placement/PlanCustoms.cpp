/*
 * Finds a spot for the plan's custom props, large ones first, and appends their art.
 * placeCustoms() hands names that mean a built-in feature to placeCustomFeature() and bridges to
 * placeCustomBridge(); other props get an anchor tile, which a landmark or the shore may pull away
 * from the planned cell, and a search that widens from there. A prop placed by search claims its
 * footprint and the rows above it, so it narrows the choice for those after it. Names that find no
 * spot go to missing.
 */
#include "core/HalfWorld/Judgement/WorldPaintContext.h"
#include "core/HalfWorld/Library/CustomPropStore.h"
#include "core/HalfWorld/Placement/PlanRun.h"
#include "platform/text/Text.h"

#include "core/HalfWorld/Buildings/Features.h"
#include "core/HalfWorld/Props/PropResolve.h"
#include "platform/base/Log.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace dioravel {

namespace {

using Kind = WorldSpec::Feature::Kind;

constexpr std::array<std::string_view, 9> harbourWords { "lighthouse", "pier", "dock", "wreck", "boat", "ship", "jetty", "harbor", "harbour" };
// Props with these words may stand in water. "lighthouse" is only in the list above, so it is
// drawn to the shore but, unless small, gets no leave to stand in the water.
constexpr std::array<std::string_view, 7> waterWords { "wreck", "boat", "ship", "pier", "dock", "jetty", "galleon" };
constexpr std::array<std::string_view, 8> gateWords { "gate", "gateway", "archway", "arch", "torii", "paifang", "pailou", "portal" };
constexpr int firstRadius = 5;
constexpr int landmarkRadius = 4;
constexpr int gatherDistance = 10;
// Rows weigh more than columns when measuring the distance to the landmark: 7 rows off counts as
// 11.2 and is beyond gatherDistance, 7 columns off is not.
constexpr double gatherRowWeight = 1.6;
constexpr int shoreReach = 3;

template<std::size_t N>
bool containsAny(std::string_view text, const std::array<std::string_view, N>& words)
{
    return std::any_of(words.begin(), words.end(), [&](std::string_view word) { return text.find(word) != std::string_view::npos; });
}

// Runs of letters; everything else separates words.
std::vector<std::string> letterWords(std::string_view text)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        // Bytes from 0x80 up belong to multi-byte UTF-8 characters; counting them as letters keeps
        // accented and non-Latin words whole.
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (static_cast<unsigned char>(c) >= 0x80);
        if (letter) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            // A moved-from string has no guaranteed content, so it is cleared before the next word
            // is gathered.
            word.clear();
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

}

void PlanRun::placeCustoms()
{
    std::vector<LayoutPlan::CustomProp> customs = plan().customs;
    // Large props choose first, while the map is emptiest; the stable sort keeps the plan's order
    // within both groups.
    std::stable_sort(customs.begin(), customs.end(), [](const auto& a, const auto& b) { return a.size == "large" && b.size != "large"; });
    const LayoutPlan::CustomProp* firstLarge = nullptr;
    for (const auto& custom : plan().customs) {
        if (custom.size == "large") {
            firstLarge = &custom;
            break;
        }
    }

    for (const LayoutPlan::CustomProp& custom : customs) {
        const std::string name = Text::lowercased(custom.name);
        TilePoint anchor = centreTile(custom.c, custom.r);

        if (std::optional<Kind> kind = feature(custom.name)) {
            if (!placeCustomFeature(custom, *kind, anchor))
                missing.push_back(custom.name);
            continue;
        }

        // A smaller prop far from the first large one is anchored halfway towards it and three
        // rows lower. With the landmark at (20, 10), an anchor at (40, 10) becomes (30, 13). The
        // key test keeps a prop from gathering round itself.
        if (custom.size != "large" && firstLarge && firstLarge->key() != custom.key()) {
            TilePoint landmark = centreTile(firstLarge->c, firstLarge->r);
            if (std::hypot(anchor.x - landmark.x, (anchor.y - landmark.y) * gatherRowWeight) > gatherDistance)
                anchor = { (landmark.x + anchor.x) / 2, (landmark.y + anchor.y) / 2 + 3 };
        }
        // This comes after the gathering, so for harbour props the shore nearest to the gathered
        // anchor wins. Without a shore the anchor stays.
        if (map.rows > 0 && containsAny(name, harbourWords)) {
            if (std::optional<TilePoint> shore = shoreNear(anchor))
                anchor = *shore;
        }
        int w = custom.footTiles();
        int d = custom.footDepth();
        int rows = artRows(custom.artSize().height);
        double spacing = 0.7 * w + 0.6;
        bool wet = custom.size == "small" || containsAny(name, waterWords);

        // On a map without bridge tiles this fails and the prop goes through the ordinary search.
        if (name.find("bridge") != std::string::npos && placeCustomBridge(custom, anchor))
            continue;

        // Gate words must match whole words, so "march" is no arch; the harbour and water words
        // above match anywhere in the name.
        std::vector<std::string> words = letterWords(name);
        bool gate = std::any_of(words.begin(), words.end(), [](const std::string& word) { return std::find(gateWords.begin(), gateWords.end(), word) != gateWords.end(); });
        // Paving is ruled out only while pavingRule holds, and not for gates or small props.
        auto footprintFree = [&](int x, int y, bool pavingRule) {
            std::optional<Tile> base = map.tileAt(x, y);
            bool paved = !pavingRule || gate || custom.size == "small";
            return everyTile(x, y, w, d, [&](int c, int r, int) { return freeFootprintTile(c, r, base, paved, wet); });
        };
        auto test = [&](int x, int y) {
            // In water the tile and its four neighbours must all be water, which keeps a boat off
            // the bank. The footprint and the rows above are not tested on this branch.
            if (wet && map.tileAt(x, y) == Tile::water) {
                auto water = [&](int c, int r) { return map.tileAt(c, r) == Tile::water; };
                if (!water(x, y - 1) || !water(x, y + 1) || !water(x - 1, y) || !water(x + 1, y) || taken[std::size_t(index(x, y))])
                    return false;
                return clearOfCircles(x, y, 1.2);
            }
            if (gate && !map.isCobble(x, y))
                return false;
            // The circle is tested at the middle of the footprint: for x = 10 a width of 3 gives
            // 10 - 1 + 1.5 = 10.5 and a width of 4 gives 10 - 2 + 2 = 10.
            return footprintFree(x, y, true) && clearOfCircles(x - w / 2 + 0.5 * w, y, spacing) && clearAbove(x, y, w, d, rows);
        };
        std::optional<TilePoint> spot = nearest(anchor.x, anchor.y, firstRadius, test);
        // With no spot close to the anchor, the plan's '*' cells are tried from the nearest
        // outwards, measured from the prop's own planned cell and not from the moved anchor. The
        // whole map follows only after them.
        if (!spot) {
            std::vector<PlanCell> landmarks;
            for (int r = 0; r < LayoutPlan::rows; ++r) {
                for (int c = 0; c < LayoutPlan::columns; ++c) {
                    if (cell(c, r) == '*')
                        landmarks.push_back({ c, r });
                }
            }
            std::stable_sort(landmarks.begin(), landmarks.end(), [&](PlanCell a, PlanCell b) {
                return std::hypot(double(a.c) - custom.c, double(a.r) - custom.r) < std::hypot(double(b.c) - custom.c, double(b.r) - custom.r);
            });
            for (PlanCell cell : landmarks) {
                TilePoint centre = centreTile(cell.c, cell.r);
                if ((spot = nearest(centre.x, centre.y, landmarkRadius, test)))
                    break;
            }
        }
        if (!spot)
            spot = nearest(anchor.x, anchor.y, wholeMap(), test);
        // A last try for gates alone: they may now stand off the cobble, with a spacing of 1.
        if (!spot && gate) {
            spot = nearest(anchor.x, anchor.y, wholeMap(), [&](int x, int y) {
                return footprintFree(x, y, false) && clearOfCircles(x - w / 2 + 0.5 * w, y, 1) && clearAbove(x, y, w, d, rows);
            });
        }
        if (!spot) {
            missing.push_back(custom.name);
            Log::line("plan check: dropped custom " + custom.name + " (no spot)");
            continue;
        }
        claim(spot->x, spot->y, w, d, spacing);
        claimAbove(spot->x, spot->y, w, d, rows);
        // The count before the increment decides the mirroring: the first copy of a key is plain,
        // the second mirrored, the third plain. Copies that found no spot are not counted.
        int copies = flipCounts[custom.key()]++;
        PropArt art = CustomPropStore::art(custom, spec.id, PaintContext::of(spec), copies % 2 == 1);
        std::optional<PropLibrary::Kind> kind = PropLibrary::resolve(custom.name).kind;
        art.floats = kind && PropLibrary::floats(*kind);
        // Only art that does not float is changed for standing in water, so floats must be set
        // before this test.
        if (map.tileAt(spot->x, spot->y) == Tile::water && !art.floats)
            art = CustomPropStore::wading(art, spec.palette);
        append(std::move(art), "custom:" + custom.name, spot->x * map.tile + 8, spot->y * map.tile + 13);
    }
}

// Places a prop as a built-in feature: by the strict test near the anchor, then across the map,
// then by the loose test. The art is made before the search because its foot height gives the rows
// to keep clear. On false nothing has been claimed.
bool PlanRun::placeCustomFeature(const LayoutPlan::CustomProp& custom, Kind kind, TilePoint anchor)
{
    FeatureFootprint foot = footprintOf(kind);
    PropArt art = Features::art(kind, std::int64_t(rng.below(9999)) + 1, paint);
    int rows = artRows(art.footY);
    bool paved = kind == Kind::torii || kind == Kind::lantern || kind == Kind::streetlamp;
    auto test = [&](int x, int y) {
        // The last condition applies from six footprint tiles up: 3 x 2 is held to it, 2 x 2 is
        // not.
        return fits(x, y, foot.w, foot.d, foot.spacing, paved, false, foot.w * foot.d >= 6) && clearAbove(x, y, foot.w, foot.d, rows);
    };
    auto loose = [&](int x, int y) { return fits(x, y, foot.w, foot.d, 1, true, false, false) && clearAbove(x, y, foot.w, foot.d, rows); };
    std::optional<TilePoint> spot = nearest(anchor.x, anchor.y, firstRadius, test);
    if (!spot)
        spot = nearest(anchor.x, anchor.y, wholeMap(), test);
    if (!spot)
        spot = nearest(anchor.x, anchor.y, wholeMap(), loose);
    if (!spot)
        return false;
    claim(spot->x, spot->y, foot.w, foot.d, foot.spacing);
    claimAbove(spot->x, spot->y, foot.w, foot.d, rows);
    int left = spot->x - foot.w / 2;
    append(std::move(art), "custom-feature:" + custom.name, left * map.tile + foot.w * map.tile * 0.5, spot->y * map.tile + 14);
    return true;
}

// The land tile closest to the anchor with water in the square of shoreReach tiles around it,
// corners included. On a tie the first in row order stays; none when no land lies that near to
// water.
std::optional<PlanRun::TilePoint> PlanRun::shoreNear(TilePoint anchor) const
{
    std::optional<TilePoint> shore;
    double best = 0;
    for (int y = 0; y < map.rows; ++y) {
        for (int x = 0; x < map.cols; ++x) {
            if (!map.isLandAt(x, y))
                continue;
            bool wet = false;
            for (int dy = -shoreReach; dy <= shoreReach && !wet; ++dy) {
                for (int dx = -shoreReach; dx <= shoreReach && !wet; ++dx)
                    wet = map.tileAt(x + dx, y + dy) == Tile::water;
            }
            double distance = std::hypot(x - anchor.x, y - anchor.y);
            if (wet && (!shore || distance < best)) {
                shore = TilePoint { x, y };
                best = distance;
            }
        }
    }
    return shore;
}

// Lays the prop over a bridge the map already has, the one with the tile closest to the anchor,
// instead of searching for a free footprint. Returns false, with nothing changed, when the map has
// no bridge tile.
bool PlanRun::placeCustomBridge(const LayoutPlan::CustomProp& custom, TilePoint anchor)
{
    std::optional<TilePoint> start;
    double best = 0;
    for (int y = 0; y < map.rows; ++y) {
        for (int x = 0; x < map.cols; ++x) {
            double distance = std::hypot(x - anchor.x, y - anchor.y);
            if (map.tileAt(x, y) == Tile::bridge && (!start || distance < best)) {
                start = TilePoint { x, y };
                best = distance;
            }
        }
    }
    if (!start)
        return false;
    std::vector<bool> seen(taken.size(), false);
    std::vector<TilePoint> todo { *start };
    // Tiles are marked when pushed, so each is counted once in the mean. The fill marks the whole
    // connected bridge as taken and never runs empty, which keeps count above zero for the
    // division below.
    seen[std::size_t(index(start->x, start->y))] = true;
    double columnSum = 0;
    int lowest = start->y;
    std::size_t count = 0;
    while (!todo.empty()) {
        TilePoint tile = todo.back();
        todo.pop_back();
        taken[std::size_t(index(tile.x, tile.y))] = true;
        columnSum += tile.x;
        lowest = std::max(lowest, tile.y);
        ++count;
        for (TilePoint step : { TilePoint { 1, 0 }, TilePoint { -1, 0 }, TilePoint { 0, 1 }, TilePoint { 0, -1 } }) {
            TilePoint next { tile.x + step.x, tile.y + step.y };
            if (map.tileAt(next.x, next.y) == Tile::bridge && !seen[std::size_t(index(next.x, next.y))]) {
                seen[std::size_t(index(next.x, next.y))] = true;
                todo.push_back(next);
            }
        }
    }
    PropArt art = CustomPropStore::art(custom, spec.id, PaintContext::of(spec), false);
    // The art is centred on the mean column and stands on the lowest row: columns 10 to 13 in one
    // row give 11.5.
    append(std::move(art), "custom:" + custom.name, columnSum / double(count) * map.tile + 8, lowest * map.tile + 14);
    return true;
}

}
