/*
 * Turns the plan's words into drawable art with a footprint, and runs the placing steps in order.
 * `PlanPlacer::place` builds one `PlanRun`, lets `placeAll` fill it, logs the check line and hands
 * back the placed items. `artFor` is the lookup between a word and its art: it weighs the plan's
 * own style, the library, the biome and the judged culture. Counters on the run, such as those for
 * style buildings, custom trees and signposts, make its answer depend on what was asked before.
 */
#include "core/HalfWorld/Judgement/WorldPaintContext.h"
#include "core/HalfWorld/Library/AssetLibrary.h"
#include "core/HalfWorld/Library/CustomPropStore.h"
#include "core/HalfWorld/Library/LibraryPicker.h"
#include "core/HalfWorld/Placement/PlanRun.h"
#include "platform/base/RunConfig.h"
#include "platform/text/Text.h"

#include "core/HalfWorld/Buildings/Features.h"
#include "core/HalfWorld/Buildings/Greenery.h"
#include "core/HalfWorld/Buildings/HouseCulture.h"
#include "core/HalfWorld/Foundation/Props.h"
#include "core/HalfWorld/Props/PropLibraryArt.h"
#include "platform/base/Log.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace dioravel {

namespace {

using Kind = WorldSpec::Feature::Kind;

// Looked for as substrings of a lowercased name, so entries must be lower case; "Giant Redwood"
// matches through "redwood".
constexpr std::array<std::string_view, 25> treeWords { "tree", "bamboo", "palm", "pine", "willow", "coral", "mushroom", "cactus", "cacti",
    "lollipop", "birch", "oak", "redwood", "sequoia", "cherry", "sakura", "maple", "cypress", "ginkgo", "fir", "spruce", "baobab", "cedar",
    "elm", "spire" };
constexpr double styleBuildingSpacing = 3.2;

// These are the kinds `artFor` swaps for the plan's own buildings. Stalls and pagodas are left out
// and keep their feature art there.
bool isBuilding(Kind kind)
{
    return kind == Kind::cottage || kind == Kind::townhouse || kind == Kind::tower || kind == Kind::hall;
}

// Missing art does not count as blank; a canvas of at most one pixel each way does.
bool blankDrawing(const std::optional<PropArt>& art)
{
    return art && art->canvas->width() <= 1 && art->canvas->height() <= 1;
}

}

// Takes the plan's style buildings in turn: with three of them the picks run 0, 1, 2, 0. With
// none, or for a stall when there is just one, the ordinary feature art and footprint are used
// instead.
PlanRun::BuildingArt PlanRun::buildingArt(Kind kind, std::int64_t seed)
{
    if (styleBuildings.empty() || (kind == Kind::stall && styleBuildings.size() == 1)) {
        FeatureFootprint foot = footprintOf(kind);
        return { Features::art(kind, seed, paint), foot.w, foot.d, foot.spacing };
    }
    const LayoutPlan::CustomProp& pick = styleBuildings[std::size_t(styleCount) % styleBuildings.size()];
    ++styleCount;
    PropArt art = CustomPropStore::art(pick, spec.id, PaintContext::of(spec), styleCount % 2 == 0);
    art.isCustom = false;
    // `styleCount` has already moved on here, so each pick without a custom key is varied by a
    // different number.
    if (!art.customKey)
        art = PlanPlacer::varied(art, styleCount);
    return { std::move(art), pick.footTiles(), pick.footDepth(), styleBuildingSpacing };
}

// Offers the plan's first decor piece as the tree for the whole run. Outside the plan's own style
// its name must contain a tree word; within it, any name will do.
std::optional<PlanRun::Maker> PlanRun::customTrees()
{
    if (!plan().decor || plan().decor->empty())
        return std::nullopt;
    const LayoutPlan::CustomProp& first = plan().decor->front();
    std::string name = Text::lowercased(first.name);
    bool tree = std::any_of(treeWords.begin(), treeWords.end(), [&](std::string_view word) { return name.find(word) != std::string::npos; });
    if (!ownStyle() && !tree)
        return std::nullopt;
    // A drawing already known to be blank is refused, so the ordinary trees are used; one that is
    // not there yet is let through.
    if (blankDrawing(CustomPropStore::ready(spec.id + "|" + first.key())))
        return std::nullopt;
    // The use is counted when the maker is called, not when it is handed out. The maker holds
    // `this`, so it must not outlive the run.
    return Maker([this, first] {
        ++customTreeUses;
        PropArt art = CustomPropStore::art(first, spec.id, PaintContext::of(spec), customTreeUses % 2 == 0);
        art.isCustom = false;
        return art;
    });
}

// Returns the maker with its width and depth in tiles, its spacing, the foot's pixel offset within
// the tile, and whether it may stand on paving. An empty result sends the word to `placeExtras` by
// way of `placePlanned`.
std::optional<PlanRun::PlannedArt> PlanRun::artFor(std::string_view word)
{
    // Both draws come before the word is looked at, so every call moves `rng` on by the same steps
    // whatever is asked for.
    int s = seed();
    double scale = rng.realThrough(0.78, 1.0);
    std::optional<Kind> kind = fromRawValue<Kind>(word);
    if (!kind) {
        // The custom tree stands in for both words until its cap is reached; after that the usual
        // art takes over.
        if ((word == "tree" || word == "pine") && customTree && customTreeUses < customTreeCap)
            return PlannedArt { *customTree, 1, 1, 2.4, 13, false };
        LibraryPicker::Context context = LibraryPicker::context(spec, biome);
        if (word == "tree")
            return PlannedArt { PlanPlacer::treeArt(biome, spec, s, scale, paint), 1, 1, 2.6, 12, false };
        if (word == "pine")
            return PlannedArt { [this, s, scale] { return Props::pine(s, scale, paint); }, 1, 1, 2.4, 12, false };
        if (word == "bush") {
            bool snow = spec.snow;
            return PlannedArt { [this, context, s, snow] {
                                   return LibraryPicker::art(LibraryPicker::Role::bush, context, s).value_or(snow ? Props::berryBush(s, paint) : Props::bush(s, paint));
                               },
                1, 1, 1.6, 8, false };
        }
        if (word == "berrybush")
            return PlannedArt { [this, s] { return Props::berryBush(s, paint); }, 1, 1, 1.6, 8, false };
        if (word == "rock" || word == "bigrock") {
            // The library has one role for both sizes, so the big rock asks with the next seed and
            // differs in spacing.
            bool big = word == "bigrock";
            return PlannedArt { [this, context, s, big] { return LibraryPicker::art(LibraryPicker::Role::rock, context, s + (big ? 1 : 0)).value_or(Props::rock(big, paint)); },
                1, 1, big ? 1.8 : 1.3, 10, false };
        }
        if (word == "barrel")
            return PlannedArt { [this] { return Props::barrel(paint); }, 1, 1, 1.1, 14, true };
        if (word == "crate")
            return PlannedArt { [this] { return Props::crate(paint); }, 1, 1, 1.1, 14, true };
        if (word == "signpost") {
            // The first request gets the signpost and later ones get a small rock with a rock's
            // tighter spacing. The count rises on asking, even if no spot is found afterwards.
            if (signpostCount++ == 0)
                return PlannedArt { [this] { return Props::signpost(paint); }, 1, 1, 2.0, 12, false };
            return PlannedArt { [this] { return Props::rock(false, paint); }, 1, 1, 1.3, 10, false };
        }
        if (word == "pillar")
            return PlannedArt { [this] { return Props::pillar(paint); }, 1, 1, 2.0, 13, true };
        if (word == "runestone")
            return PlannedArt { [this] { return Props::runeStone(paint); }, 1, 1, 2.0, 13, false };
        if (word == "banner")
            return PlannedArt { [this] { return Props::banner(paint); }, 1, 1, 2.0, 13, true };
        return std::nullopt;
    }
    PlannedArt torch { [s, world = paint] { return PropLibrary::art(PropLibrary::Kind::torch, s, world); }, 1, 1, 2.2, 13, true };
    Kind k = *kind;
    if (ownStyle()) {
        // The building is drawn at once and the maker only copies it, because the footprint has to
        // come from the same pick and each `buildingArt` call may move on to the next.
        if (isBuilding(k) && plan().buildings && !plan().buildings->empty()) {
            BuildingArt building = buildingArt(k, s);
            return PlannedArt { [this, art = building.art] { return art; }, building.w, building.d, building.spacing, 14, false };
        }
        if (k == Kind::lantern || k == Kind::streetlamp)
            return torch;
    } else {
        // Lights follow the judged culture. An eastern world turns streetlamps into lanterns;
        // elsewhere a lantern becomes a streetlamp in a city culture, or in a European one whose
        // biome is town, city or snow, and a torch otherwise.
        bool east = judgement.eastern;
        if (k == Kind::streetlamp && east)
            k = Kind::lantern;
        else if (k == Kind::lantern && !east) {
            Houses::Culture culture = judgement.culture;
            bool lampTown = biome == "town" || biome == "city" || biome == "snow";
            if (culture == Houses::Culture::city || (culture == Houses::Culture::european && lampTown))
                k = Kind::streetlamp;
            else
                return torch;
        } else if (k == Kind::torii && !east)
            return std::nullopt;
    }
    Kind drawn = local(k);
    // The footprint is that of the kind actually drawn, which may differ from the kind asked for.
    FeatureFootprint foot = footprintOf(drawn);
    bool paved = drawn == Kind::stall || drawn == Kind::torii || drawn == Kind::lantern || drawn == Kind::streetlamp;
    return PlannedArt { [this, drawn, s] { return Features::art(drawn, s, paint); }, foot.w, foot.d, foot.spacing, 14, paved };
}

// The order sets priority: each step claims tiles that the next ones must avoid, so what matters
// most to the plan goes first and loose scatter takes what is left.
void PlanRun::placeAll()
{
    placeCustoms();
    placeBuildings();
    placePlanned();
    placeWoods();
    placeOrchards();
    placeLampLines();
    placeDecor();
    placeLibraryDecor();
    placeLibraryExtras();
    placeScatter();
}

// With 12 planned and a hall and a well missing, the line reads "plan check: 10/12 planned
// features placed, missing: hall, well". It is empty when nothing is missing and timing is off.
std::string PlanRun::planCheckLine(bool timing) const
{
    if (missing.empty() && !timing)
        return {};
    std::string line = "plan check: " + std::to_string(plannedTotal - int(missing.size())) + "/" + std::to_string(plannedTotal) + " planned features placed";
    for (std::size_t i = 0; i < missing.size(); ++i)
        line += (i == 0 ? ", missing: " : ", ") + missing[i];
    return line;
}

// A library picture wins if there is one, and it ignores the scale. Otherwise snow is tested
// before the biome, so a snowy beach gets pines, not palms. The drawing makers hold `paint` by
// reference, so it must outlive them.
PlanRun::Maker PlanPlacer::treeArt(std::string_view biome, const WorldSpec& spec, std::int64_t seed, double scale, const PaintContext& paint)
{
    if (!AssetLibrary::shared()->all().empty()) {
        LibraryPicker::Context context = LibraryPicker::context(spec, biome);
        std::optional<PropArt> picture = biome == "beach" ? LibraryPicker::named("palm", context, seed) : LibraryPicker::art(LibraryPicker::Role::tree, context, seed);
        if (picture)
            return [art = *picture] { return art; };
    }
    if (spec.snow || biome == "mountain" || (biome != "beach" && biome != "desert" && spec.trees == WorldSpec::Trees::pine))
        return [seed, scale, &paint] { return Props::pine(seed, scale, paint); };
    if (biome == "beach" || biome == "desert")
        return [seed, &paint] { return Features::palm(seed, paint); };
    return [seed, scale, &paint] { return Greenery::tree(seed, scale, paint); };
}

std::vector<PlacedItem> PlanPlacer::place(const WorldMap& map, const WorldPaintContext& paint)
{
    if (!map.theme.spec.plan)
        return {};
    PlanRun run(map, paint);
    run.placeAll();
    std::string line = run.planCheckLine(RunConfig::current().timing);
    if (!line.empty())
        Log::line(line);
    if (!run.missing.empty() && RunConfig::current().strict) {
        // `_Exit` runs no destructors and need not flush the streams, so the logged line could be
        // lost without these calls.
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
    // A member of a local is not moved on return by itself, so the move avoids copying the list.
    return std::move(run.placed);
}

}
