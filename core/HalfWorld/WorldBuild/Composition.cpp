/*
 * Turns what a build has heard into a complete WorldSpec, by two routes. Composing takes a layout
 * plan, overlays the planner's choices on keyword and biome defaults, then flattens, repairs and
 * attaches the plan; while the planner has given nothing decisive, the on-device idea can supply
 * the settings instead. The skeleton route attaches no plan, only the name of a skeleton kind, and
 * derives walls, trees and counts from that kind and the prompt's words. Both take id and seed
 * from the state, so successive specs of one build keep the same identity.
 */
#include "core/HalfWorld/WorldBuild/Composition.h"

#include "core/HalfWorld/MapGen/PlanRepair.h"
#include "core/HalfWorld/Planning/KeywordSketch.h"
#include "core/HalfWorld/Planning/Keywords.h"
#include "core/HalfWorld/Planning/WorldBuildWords.h"
#include "core/HalfWorld/Props/KeyProps.h"
#include "core/HalfWorld/Props/PropWords.h"
#include "core/HalfWorld/WorldBuild/BuildWords.h"
#include "core/HalfWorld/WorldBuild/PlanMerge.h"
#include "core/HalfWorld/WorldBuild/WorldLight.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <array>

namespace dioravel::WorldBuild {

namespace {

// Counted in graphemes, so an accented letter or an emoji is not cut in half.
constexpr std::size_t nameLength = 24;

double brightness(RGBA colour)
{
    // The weights add up to 1, so the result runs from 0 to 255 and a grey scores its own value.
    return 0.3 * colour.r + 0.59 * colour.g + 0.11 * colour.b;
}

// A planner colour too dark to read is mixed toward the preset's.
RGBA lifted(RGBA planned, RGBA preset, double least, double toward)
{
    // A ground of (100, 40, 20) scores 55.8, below the 70 asked of grounds, and is mixed. The mix
    // happens once and is not measured again.
    return brightness(planned) >= least ? planned : planned.mix(preset, toward);
}

std::optional<RGBA> colour(const PlanDraft& draft, const std::string& key)
{
    auto found = draft.colors.find(key);
    return found == draft.colors.end() ? std::nullopt : std::optional(found->second);
}

std::string firstCharacters(std::string_view text, std::size_t count)
{
    std::vector<std::string_view> characters = Text::graphemes(text, count);
    std::string cut;
    for (std::string_view character : characters)
        cut += character;
    return cut;
}

// A plan gets raised ground only where its prompt speaks of height.
void flattenUnlessHigh(LayoutPlan& plan, std::string_view prompt)
{
    if (saysAny(prompt, heightWords()))
        return;
    // Callers do this before PlanRepair, so the repair works on the grid that will be used.
    for (std::string& row : plan.grid)
        std::ranges::replace(row, '#', '.');
}

const Words& forestWords()
{
    static const Words words { "forest", "forests", "woods", "woodland", "woodlands", "jungle", "jungles", "grove", "groves",
        "rainforest", "taiga", "thicket", "orchard" };
    return words;
}

std::optional<std::string_view> view(const std::optional<std::string>& text)
{
    // The view points into the given optional, which must outlive it; do not pass a temporary.
    return text ? std::optional<std::string_view>(*text) : std::nullopt;
}

// Liquid, style and light as every composed world's settings take them.
void finish(WorldSpec& spec, const State& state, std::string_view biome, const LayoutPlan& plan, std::string_view light)
{
    // The streamed draft wins over the plan for the liquid. For the style the dressing reply comes
    // first, then the draft, then the plan.
    spec.liquid = liquid(biome, state.prompt, state.draft.liquid ? view(state.draft.liquid) : view(plan.liquid));
    if (state.dress.style)
        spec.style = state.dress.style;
    else if (state.draft.style)
        spec.style = state.draft.style;
    else
        spec.style = plan.style;
    applyLight(spec, state.prompt, light);
}

WorldSpec onDeviceSpec(const State& state, const LayoutPlan& given, const std::string& biome)
{
    // Colours, name, walls and trees stay as the on-device idea has them; only identity, plan,
    // liquid, style and light are replaced.
    WorldSpec spec = *state.onDevice;
    spec.id = state.id;
    spec.seed = state.seed;
    LayoutPlan plan = given;
    plan.biome = biome;
    flattenUnlessHigh(plan, state.prompt);
    spec.plan = PlanRepair::repaired(plan);
    const std::string light = state.draft.light ? *state.draft.light : (given.light ? *given.light : "day");
    finish(spec, state, biome, given, light);
    return spec;
}

}

WorldSpec composeSpec(const State& state, const LayoutPlan& given, RandomSource& random)
{
    const PlanDraft& draft = state.draft;
    // The draft's biome wins, then the plan's, and the prompt's keywords decide only when neither
    // names one.
    const std::string biome = draft.biome ? *draft.biome : (given.biome ? *given.biome : KeywordSketch::biome(state.prompt));
    // Two sets of defaults are in play: idea follows the prompt's words, preset follows the biome
    // chosen above, and the two may disagree.
    WorldIdea idea = Keywords::matched(state.prompt).value_or(Keywords::meadow());
    Keywords::applyModifiers(idea, state.prompt, false, random);
    const WorldIdea preset = Keywords::biome(biome);

    // A single colour, biome or snow setting in the draft is enough to leave the on-device idea
    // aside, as is a source of "planner".
    if (draft.colors.empty() && !draft.biome && !draft.snow && state.onDevice && state.source != "planner")
        return onDeviceSpec(state, given, biome);

    // Each colour the draft lacks stays the preset's. Ground, stone and water have a least
    // brightness; leaves and accent are taken as they come.
    BaseColors base = preset.colors;
    if (auto ground = colour(draft, "ground"))
        base.ground = lifted(*ground, preset.colors.ground, 70, 0.6);
    if (auto stone = colour(draft, "stone"))
        base.stone = lifted(*stone, preset.colors.stone, 60, 0.6);
    if (auto water = colour(draft, "water"))
        base.water = lifted(*water, preset.colors.water, 40, 0.5);
    if (auto leaves = colour(draft, "leaves")) {
        base.leaves = *leaves;
        // Needles are the leaf colour at three quarters: leaves of (80, 160, 60) give (60, 120,
        // 45).
        base.needles = RGBA { RGBA::channel(leaves->r * 0.75), RGBA::channel(leaves->g * 0.75), RGBA::channel(leaves->b * 0.75), leaves->a };
    }
    if (auto accent = colour(draft, "accent"))
        base.accent = *accent;
    // The snow biome always means snow, even if the draft says otherwise. In other biomes the
    // draft's word beats the keywords.
    const bool snow = biome == "snow" || (draft.snow ? *draft.snow : idea.snow);

    // Colours and snow go into the idea before spec() is called, so that the spec is built from
    // them.
    idea.colors = base;
    idea.snow = snow;
    WorldSpec spec = idea.spec(state.prompt, random);
    spec.id = state.id;
    spec.seed = state.seed;
    if (draft.name && !draft.name->empty())
        spec.name = firstCharacters(*draft.name, nameLength);
    spec.snow = snow;
    spec.frozenSea = snow;
    // A draft that names walls settles it: anything starting with "cliff" gives cliffs, any other
    // text brick, even where the preset has cliffs.
    const bool cliff = draft.walls ? draft.walls->starts_with("cliff")
                                   : (preset.walls == WorldSpec::Walls::cliff || idea.walls == WorldSpec::Walls::cliff);
    spec.walls = cliff ? WorldSpec::Walls::cliff : WorldSpec::Walls::brick;
    spec.wallHeight = cliff ? 3 : 2;
    spec.trees = snow || biome == "mountain" ? WorldSpec::Trees::pine : WorldSpec::Trees::leafy;
    if (biome == "city" || biome == "desert" || biome == "volcanic")
        spec.flowers = 0.25;
    else if (biome == "swamp" || biome == "snow")
        spec.flowers = 0.4;
    else
        spec.flowers = 0.7;
    spec.windows = preset.windows;

    LayoutPlan plan = given;
    plan.biome = biome;
    // Stored in the plan first, so the repair, the palette grading and the final light all see the
    // same value.
    if (draft.light)
        plan.light = draft.light;
    // Sizes, flattening and the forest mark all come before the repair, which has to see the plan
    // in its final form.
    for (LayoutPlan::CustomProp& prop : plan.customs)
        prop = subjectSized(state, prop);
    flattenUnlessHigh(plan, state.prompt);
    plan.forest = saysAny(state.prompt, forestWords());
    spec.plan = PlanRepair::repaired(plan);

    // Grading is told when no light was named, whereas finish gets "day" in that case.
    spec.palette = graded(spec.palette, view(plan.light));
    finish(spec, state, biome, plan, plan.light ? *plan.light : "day");
    return spec;
}

WorldSpec skeletonSpec(const State& state, Skeletons::Kind kind, const std::optional<WorldSpec>& base, RandomSource& random)
{
    using Kind = Skeletons::Kind;
    WorldSpec spec;
    // A given base replaces the keyword idea entirely, and random is then not used.
    if (base) {
        spec = *base;
    } else {
        WorldIdea idea = Keywords::matched(state.prompt).value_or(Keywords::meadow());
        Keywords::applyModifiers(idea, state.prompt, false, random);
        spec = idea.spec(state.prompt, random);
    }
    // A copy from before the overrides: the choices of walls, trees and bushes below ask what the
    // world started with, not what has been set since.
    const WorldSpec source = spec;
    spec.id = state.id;
    spec.seed = state.seed;
    spec.prompt = state.prompt;
    if (std::string title = WorldBuild::title(state.prompt); !title.empty())
        spec.name = title;
    // A base may carry a plan, which must not stay beside the skeleton.
    spec.plan.reset();
    spec.skeleton = std::string(rawValue(kind));
    spec.keyProps = PropLibrary::keyProps(state.prompt);
    spec.liquid = liquid(KeywordSketch::biome(state.prompt), state.prompt, std::nullopt);

    static const Words settlementWords { "town", "village", "city", "market", "castle", "temple", "shrine", "harbour", "harbor", "port",
        "street", "plaza", "house", "cottage", "farm", "hamlet", "palace", "fortress", "ruin", "garden", "park" };
    const std::vector<std::string> contentWords = PropLibrary::words(state.prompt);
    const bool settled = std::ranges::any_of(contentWords, [](const std::string& word) { return settlementWords.contains(word); });
    const Keywords::WordSet words = KeywordSketch::words(state.prompt);
    auto holds = [&](std::initializer_list<std::string_view> list) {
        return std::ranges::any_of(list, [&](std::string_view word) { return words.contains(std::string(word)); });
    };
    const bool pines = holds({ "pine", "pines", "fir", "firs", "spruce", "conifer", "conifers", "evergreen", "taiga", "boreal", "cedar" });
    const bool wooded = pines || holds({ "forest", "forests", "woods", "wood", "woodland", "grove", "jungle", "wilderness", "trees" });

    auto among = [kind](std::initializer_list<Kind> kinds) { return std::ranges::find(kinds, kind) != kinds.end(); };
    // The groups overlap. A canyon is in all three: cliffs, walls 4 high, and no trees unless the
    // prompt is wooded.
    const bool cliffKind = among({ Kind::mountainPass, Kind::canyon, Kind::island, Kind::swampIslands, Kind::castleHill });
    const bool tallKind = among({ Kind::mountainPass, Kind::canyon, Kind::templeStairs });
    const bool openKind = among({ Kind::oasis, Kind::canyon, Kind::island, Kind::harbour, Kind::plazaGrid, Kind::swampIslands });

    // Brick needs a settlement word or the plaza kind, and neither a cliff kind nor a source with
    // cliffs. A plaza without a settlement word gets brick but no windows.
    if (cliffKind || source.walls == WorldSpec::Walls::cliff || (!settled && kind != Kind::plazaGrid)) {
        spec.walls = WorldSpec::Walls::cliff;
        spec.windows = WorldSpec::Windows::none;
    } else {
        spec.walls = WorldSpec::Walls::brick;
        if (!settled)
            spec.windows = WorldSpec::Windows::none;
    }
    spec.wallHeight = tallKind ? 4 : 2;
    // The first match wins, so a prompt with pines in a canyon skips the bare case and gets pine
    // trees. If none applies, the source's trees stay.
    if (openKind && !wooded)
        spec.trees = WorldSpec::Trees::none;
    else if (kind == Kind::mountainPass || source.snow || pines)
        spec.trees = WorldSpec::Trees::pine;
    else if (source.trees == WorldSpec::Trees::none)
        spec.trees = WorldSpec::Trees::leafy;
    spec.treeCount = wooded ? 22 : (kind == Kind::forestClearing ? 14 : 5);
    if (wooded) {
        if (source.bushes == WorldSpec::Bushes::none)
            spec.bushes = WorldSpec::Bushes::leafy;
        // A source count of 8 or more is kept and anything lower becomes 7, so 3 turns into 7.
        // Without woods the source's bushes are left alone.
        spec.bushCount = source.bushCount >= 8 ? source.bushCount : 7;
    }
    spec.rocks = wooded ? 5 : 3;
    spec.clutter = settled ? 2 : 0;
    // Clears whatever the base or the idea brought along.
    spec.ruins = 0;
    spec.paving = 0;
    // There is no planner light at this stage, so only the prompt is passed on.
    applyLight(spec, state.prompt, std::nullopt);
    return spec;
}

}
