/*
 * Adds the things the asset library suggests to a world without a plan. Suggestions are handled in
 * their given order: a field suggestion builds one scarecrow scene, the others place up to their
 * count of single props. Spots come from the shuffled open list, and finding one records its
 * spacing circle, so later props keep their distance. The open list must therefore be filled
 * before this runs.
 */
#include "core/HalfWorld/Placement/LibraryExtras.h"
#include "core/HalfWorld/Placement/ProceduralRun.h"

#include <algorithm>
#include <utility>

namespace dioravel {

namespace {

using ExtraTile = PlanRun::TilePoint;

PropArt asExtra(PropArt art, std::string_view phrase) { return LibraryExtras::labelled(std::move(art), "extra", phrase); }

}

void ProceduralRun::libraryExtras()
{
    std::vector<ExtraTile> roadside;
    for (ExtraTile t : open) {
        if (!map.isCobble(t.x, t.y)
            && (map.isCobble(t.x, t.y + 1) || map.isCobble(t.x, t.y - 1) || map.isCobble(t.x + 1, t.y) || map.isCobble(t.x - 1, t.y)))
            roadside.push_back(t);
    }
    bool fieldDone = false;
    for (const LibraryPicker::Extra& extra : LibraryExtras::of(spec, context)) {
        if (extra.spot == LibraryPicker::Spot::field) {
            // The flag is set on the first field suggestion even if no room is found, so a second
            // one never tries again.
            if (!std::exchange(fieldDone, true))
                field();
            continue;
        }
        for (int n = 0; n < extra.count; ++n) {
            std::optional<PropArt> art = LibraryExtras::art(
                extra.phrase, context, [this] { return artSeed(); }, paint);
            // Art is fetched before a spot is sought, so a phrase without art leaves no spacing
            // circle behind.
            if (!art)
                break;
            const double radius = LibraryExtras::spacing(extra.phrase, *art, map.tile);
            const int dy = extra.phrase == "flowers" ? 10 : 12;
            std::vector<ExtraTile> candidates;
            if (extra.spot == LibraryPicker::Spot::path && extra.phrase != "flowers")
                candidates = roadside;
            // Roadside tiles stand in front of the full open list, so path props fall back to open
            // ground when the roadside is full.
            candidates.insert(candidates.end(), open.begin(), open.end());
            std::optional<ExtraTile> t = spot(candidates, radius, true);
            if (!t)
                break;
            put(asExtra(std::move(*art), extra.phrase), *t, dy);
        }
    }
}

// A scarecrow with a fence row in front of it and wheat around it.
void ProceduralRun::field()
{
    std::vector<ExtraTile> candidates;
    for (ExtraTile t : open) {
        // Leaves room below for the fence row, two tiles down: on a map of 30 rows the scarecrow
        // stands on row 25 at the lowest.
        if (t.y < map.rows - 4 && !map.isCobble(t.x, t.y))
            candidates.push_back(t);
    }
    std::optional<ExtraTile> found = spot(candidates, 3.5, true);
    if (!found)
        return;
    const auto [fc, fr] = *found;
    if (std::optional<PropArt> scarecrow = LibraryPicker::decor("scarecrow", context, artSeed(), paint))
        put(asExtra(std::move(*scarecrow), "scarecrow"), *found, 12);
    for (int dx : { -2, 0, 2 }) {
        if (!map.isLandAt(fc + dx, fr + 2) || map.isCobble(fc + dx, fr + 2))
            continue;
        // Pushed directly instead of through put, whose random sideways shift would break the
        // fence line.
        if (std::optional<PropArt> fence = LibraryPicker::decor("fence", context, artSeed(), paint))
            result.push_back({ asExtra(std::move(*fence), "fence"), double((fc + dx) * map.tile + 8), double((fr + 2) * map.tile + 12) });
    }
    for (auto [dx, dy] : { std::pair { -2, -1 }, std::pair { 2, -1 }, std::pair { -1, 1 }, std::pair { 1, 1 } }) {
        if (!map.isLandAt(fc + dx, fr + dy))
            continue;
        if (std::optional<PropArt> wheat = LibraryPicker::named("wheat", context, artSeed()))
            result.push_back({ asExtra(std::move(*wheat), "wheat"), double((fc + dx) * map.tile + 8), double((fr + dy) * map.tile + 12) });
    }
    // A second circle one row lower than the scarecrow's own keeps later props clear of the fence
    // as well.
    circles.push_back({ double(fc), double(fr + 1), 3.5 });
}

}
