#include "core/HalfWorld/Foundation/DrawingGlobals.h"
#include "core/HalfWorld/Placement/ProceduralRun.h"
#include "core/HalfWorld/Props/PropWords.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace dioravel {

namespace {

using ExtraTile = PlanRun::TilePoint;

constexpr std::array<std::string_view, 21> settlementWords { "town", "village", "city", "market", "castle", "temple", "shrine", "harbour", "harbor", "port",
    "street", "plaza", "house", "cottage", "farm", "hamlet", "palace", "fortress", "ruin", "garden", "park" };

bool settled(std::string_view text)
{
    std::vector<std::string> words = PropLibrary::words(text);
    return std::ranges::any_of(words, [](const std::string& w) { return std::ranges::find(settlementWords, w) != settlementWords.end(); });
}

// Names the thing an extra stands for, so a world's list tells what the library suggested.
PropArt asExtra(PropArt art, std::string_view phrase)
{
    if (!art.label)
        art.label = "extra:" + std::string(phrase);
    return art;
}

}

void ProceduralRun::libraryExtras()
{
    std::vector<ExtraTile> roadside;
    for (ExtraTile t : open) {
        if (!map.isCobble(t.x, t.y)
            && (map.isCobble(t.x, t.y + 1) || map.isCobble(t.x, t.y - 1) || map.isCobble(t.x + 1, t.y) || map.isCobble(t.x - 1, t.y)))
            roadside.push_back(t);
    }
    const std::string_view text = spec.prompt ? std::string_view(*spec.prompt) : std::string_view(spec.name);
    std::optional<std::string_view> skeleton = spec.skeleton ? std::optional<std::string_view>(*spec.skeleton) : std::nullopt;
    bool fieldDone = false;
    for (const LibraryPicker::Extra& extra : LibraryPicker::extras(context, !settled(text), skeleton, spec.prompt)) {
        if (extra.spot == LibraryPicker::Spot::field) {
            if (!std::exchange(fieldDone, true))
                field();
            continue;
        }
        for (int n = 0; n < extra.count; ++n) {
            std::optional<PropArt> art;
            double radius = 1.4;
            int dy = 10;
            if (extra.phrase == "flowers") {
                art = LibraryPicker::art(LibraryPicker::Role::plant, context, artSeed());
                if (!art)
                    art = LibraryPicker::named("flowers", context, artSeed());
            } else {
                art = LibraryPicker::decor(extra.phrase, context, artSeed(), Pal::p);
                if (art)
                    radius = std::max(2.2, art->blocker.w / map.tile * 0.5 + 1.4);
                dy = 12;
            }
            if (!art)
                break;
            std::vector<ExtraTile> candidates;
            if (extra.spot == LibraryPicker::Spot::path && extra.phrase != "flowers")
                candidates = roadside;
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
        if (t.y < map.rows - 4 && !map.isCobble(t.x, t.y))
            candidates.push_back(t);
    }
    std::optional<ExtraTile> found = spot(candidates, 3.5, true);
    if (!found)
        return;
    const auto [fc, fr] = *found;
    if (std::optional<PropArt> scarecrow = LibraryPicker::decor("scarecrow", context, artSeed(), Pal::p))
        put(asExtra(std::move(*scarecrow), "scarecrow"), *found, 12);
    for (int dx : { -2, 0, 2 }) {
        if (!map.isLandAt(fc + dx, fr + 2) || map.isCobble(fc + dx, fr + 2))
            continue;
        if (std::optional<PropArt> fence = LibraryPicker::decor("fence", context, artSeed(), Pal::p))
            result.push_back({ asExtra(std::move(*fence), "fence"), double((fc + dx) * map.tile + 8), double((fr + 2) * map.tile + 12) });
    }
    for (auto [dx, dy] : { std::pair { -2, -1 }, std::pair { 2, -1 }, std::pair { -1, 1 }, std::pair { 1, 1 } }) {
        if (!map.isLandAt(fc + dx, fr + dy))
            continue;
        if (std::optional<PropArt> wheat = LibraryPicker::named("wheat", context, artSeed()))
            result.push_back({ asExtra(std::move(*wheat), "wheat"), double((fc + dx) * map.tile + 8), double((fr + dy) * map.tile + 12) });
    }
    circles.push_back({ double(fc), double(fr + 1), 3.5 });
}

}
