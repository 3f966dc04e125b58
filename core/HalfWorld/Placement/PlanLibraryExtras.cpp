/*
 * Adds library props beyond those the plan names, and one small field around a scarecrow. Open
 * land and roadside tiles are gathered once and shuffled, then each prop takes the first tile that
 * still passes the spacing and picture tests. What is placed is claimed in the shared grids and
 * appended to `placed`, so later picks keep off it. This has to run after the plan's own props
 * stand, because `placed` is searched by name to avoid repeats.
 */
#include "core/HalfWorld/Placement/LibraryExtras.h"
#include "core/HalfWorld/Placement/PlanRun.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace dioravel {

namespace {

constexpr double fieldSpacing = 3.5;
constexpr int fieldMarginRows = 4;
constexpr double fieldRowSpacing = 0.5;

// The name after a label's pass word: "custom:Well" names "well".
std::string placedName(const PlacedItem& item)
{
    // No label, or a label without a colon, gives an empty name.
    if (!item.art.label)
        return {};
    std::size_t colon = item.art.label->find(':');
    return colon == std::string::npos ? std::string() : Text::lowercased(item.art.label->substr(colon + 1));
}

}

// Whole division turns the first match's pixel position back into a tile: with 16-pixel tiles, x
// 92 gives column 5. The phrase must be lower case, as the names compared with it are.
std::optional<PlanRun::TilePoint> PlanRun::placedThing(std::string_view phrase) const
{
    for (const PlacedItem& item : placed) {
        if (placedName(item) == phrase)
            return TilePoint { int(item.x) / map.tile, int(item.y) / map.tile };
    }
    return std::nullopt;
}

void PlanRun::placeLibraryExtras()
{
    const LibraryPicker::Context context = LibraryPicker::context(spec, biome);
    std::vector<TilePoint> open;
    std::vector<TilePoint> roadside;
    // The outer ring is left out so that the four neighbour reads below stay on the map.
    for (int y = 1; y < map.rows - 1; ++y) {
        for (int x = 1; x < map.cols - 1; ++x) {
            if (!ground(x, y) || map.isCobble(x, y))
                continue;
            open.push_back({ x, y });
            if (map.isCobble(x, y - 1) || map.isCobble(x, y + 1) || map.isCobble(x - 1, y) || map.isCobble(x + 1, y))
                roadside.push_back({ x, y });
        }
    }
    rng.shuffle(open);
    rng.shuffle(roadside);
    bool fieldDone = false;
    for (const LibraryPicker::Extra& extra : LibraryExtras::of(spec, context)) {
        if (extra.spot == LibraryPicker::Spot::field) {
            // The flag is set by the first field entry even when no field finds room, so later
            // entries do not try again.
            if (!std::exchange(fieldDone, true))
                placeExtraField(context, open);
            continue;
        }
        // What the plan stands already is not repeated.
        if (placedThing(extra.phrase))
            continue;
        std::vector<TilePoint> candidates;
        if (extra.spot == LibraryPicker::Spot::path && extra.phrase != "flowers")
            candidates = roadside;
        // Open ground comes after the roadside tiles, as a fallback once no roadside tile fits.
        candidates.insert(candidates.end(), open.begin(), open.end());
        for (int n = 0; n < extra.count; ++n) {
            std::optional<PropArt> art = LibraryExtras::art(
                extra.phrase, context, [this] { return seed(); }, paint);
            if (!art)
                break;
            const double spacing = LibraryExtras::spacing(extra.phrase, *art, map.tile);
            const int w = std::clamp(int(std::ceil(art->blocker.w / map.tile)), 1, 2);
            const int rows = artRows(art->footY);
            // Tiles were gathered before any extra was placed, so each is tested again for every
            // copy.
            auto free = [&](TilePoint t) { return fits(t.x, t.y, w, 1, spacing, false, false, false) && clearAbove(t.x, t.y, w, 1, rows); };
            auto spot = std::ranges::find_if(candidates, free);
            if (spot == candidates.end())
                break;
            claim(spot->x, spot->y, w, 1, spacing);
            claimAbove(spot->x, spot->y, w, 1, rows);
            const int dy = extra.phrase == "flowers" ? 10 : 12;
            append(std::move(*art), "libextra:" + extra.phrase, spot->x * map.tile + 8 + rint(-3, 3), spot->y * map.tile + dy);
        }
    }
}

// A fence row in front of a scarecrow and wheat around it; the plan's own scarecrow, when it
// stands one, else a new one on open ground far enough from the rest.
void PlanRun::placeExtraField(const LibraryPicker::Context& context, const std::vector<TilePoint>& open)
{
    std::optional<TilePoint> found = placedThing("scarecrow");
    if (!found) {
        // The row margin leaves room below the scarecrow for the fence, which stands two rows
        // further down.
        auto roomy = [&](TilePoint t) { return t.y < map.rows - fieldMarginRows && fits(t.x, t.y, 1, 1, fieldSpacing, false, false, false); };
        auto spot = std::ranges::find_if(open, roomy);
        if (spot == open.end())
            return;
        std::optional<PropArt> scarecrow = LibraryPicker::decor("scarecrow", context, seed(), paint);
        if (!scarecrow)
            return;
        found = *spot;
        claim(found->x, found->y, 1, 1, fieldSpacing);
        claimAbove(found->x, found->y, 1, 1, artRows(scarecrow->footY));
        append(std::move(*scarecrow), "libextra:scarecrow", found->x * map.tile + 8 + rint(-3, 3), found->y * map.tile + 12);
    }
    const auto [fc, fr] = *found;
    // Fences and wheat stand close together on free ground: each claims its tile with a spacing
    // too small to keep the others away.
    auto stand = [&](const std::string& phrase, int c, int r, auto draw) {
        // The circles are not consulted here, since a new scarecrow's own circle would refuse the
        // whole field: a fence two columns and two rows off is 2.83 tiles away, inside the 3.5
        // radius.
        if (!ground(c, r) || map.isCobble(c, r) || covered[std::size_t(index(c, r))])
            return;
        std::optional<PropArt> art = draw();
        if (!art)
            return;
        claim(c, r, 1, 1, fieldRowSpacing);
        append(std::move(*art), "libextra:" + phrase, c * map.tile + 8, r * map.tile + 12);
    };
    for (int dx : { -2, 0, 2 })
        stand("fence", fc + dx, fr + 2, [&] { return LibraryPicker::decor("fence", context, seed(), paint); });
    for (auto [dx, dy] : { std::pair { -2, -1 }, std::pair { 2, -1 }, std::pair { -1, 1 }, std::pair { 1, 1 } })
        stand("wheat", fc + dx, fr + dy, [&] { return LibraryPicker::named("wheat", context, seed()); });
    // One more circle, centred a row below the scarecrow, makes later `fits` calls keep clear of
    // the field as a whole.
    circles.push_back({ double(fc), double(fr + 1), fieldSpacing });
}

}
