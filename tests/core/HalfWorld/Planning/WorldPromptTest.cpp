/*
 * Checks how a prompt and the answer of an on-device model become a world. Blending is tested row
 * by row, each row changing a default model idea and testing the blended result. The spec tests
 * then follow the choice between the model and plain keywords, using a fake model that is given
 * its state and answer beforehand and keeps what it was asked. The last test pins the status text
 * for a ready, an unavailable and an absent model.
 */
#include "core/HalfWorld/Planning/WorldPrompt.h"
#include "core/HalfWorld/Planning/Keywords.h"

#include "core/HalfWorld/Planning/OpaqueColour.h"
#include "tests/support/SeededRandom.h"

#include <gtest/gtest.h>

#include <functional>

using namespace dioravel;
using Kind = WorldSpec::Feature::Kind;

namespace {

// The ids and shore sides the specs draw.
test::SeededRandom promptDraws(93);

// Gives back whatever a test has put in its fields. Left alone it is available, has no reason and
// answers with a default idea, so a test sets only what it is about.
class FakeModel final : public OnDeviceModel {
public:
    Availability state = Availability::available;
    std::string reason;
    Result<OnDevice::Idea> answer = OnDevice::Idea {};
    // Instructions first, prompt second, kept as strings of their own because respond receives
    // only views, which need not outlive the call.
    std::vector<std::pair<std::string, std::string>> requests;

    Availability availability() const override { return state; }
    std::string unavailableReason() const override { return reason; }
    // Does not look at state: an unavailable fake would still answer, so a caller that skips the
    // availability check shows up as an entry in requests.
    Result<OnDevice::Idea> respond(std::string_view instructions, std::string_view prompt) override
    {
        requests.emplace_back(instructions, prompt);
        return answer;
    }
};

// An absent kind gives -1 rather than 0, so it cannot be mistaken for a kind listed with a count
// of nought.
std::int64_t featureCount(const WorldIdea& idea, Kind kind)
{
    auto found = idea.features.find(kind);
    return found == idea.features.end() ? -1 : found->second;
}

}

TEST(WorldPrompt, BlendRules)
{
    struct Case {
        const char* what;
        const char* prompt;
        std::function<void(OnDevice::Idea&)> model;
        std::function<bool(const WorldIdea&)> holds;
    };
    using namespace OnDevice;
    // A false flag or a none from the model does not always undo the base: the city keeps its
    // streets and the mountain its cliff walls though the model says false to both. Feature counts
    // are not added up: the model's 3 towers for "neon metropolis" leave 6, not 9.
    const Case cases[] = {
        { "a matched prompt takes all its colours", "a desert",
            [](Idea& m) { m.biome = Biome::forest; m.ground = GroundTone::violet; m.accent = AccentTone::white; },
            [](const WorldIdea& w) { return w.colors == Keywords::biome("desert").colors; } },
        { "otherwise the model biome's colours changed by its tones", "somewhere nice",
            [](Idea& m) { m.biome = Biome::forest; m.ground = GroundTone::violet; m.water = WaterTone::lava; },
            [](const WorldIdea& w) {
                // The forest preset is the starting point and only the two tones this row sets
                // replace a colour, so the comparison also proves that the remaining colours are
                // left as they were.
                BaseColors expected = Keywords::biome("forest").colors;
                expected.ground = opaque(0x6E6A80);
                expected.water = opaque(0xD0602A);
                return w.colors == expected;
            } },
        { "meadow has the Meadow base", "somewhere", [](Idea& m) { m.biome = Biome::meadow; m.terraces = 2; },
            [](const WorldIdea& w) { return w.colors == Keywords::meadow().colors && w.terraces == 2; } },
        { "eastTemple has the Temple Hill base", "somewhere", [](Idea& m) { m.biome = Biome::eastTemple; },
            [](const WorldIdea& w) { return featureCount(w, Kind::pagoda) == 2 && featureCount(w, Kind::lantern) == 6; } },
        { "ice makes a town snowy", "market town on the ice", [](Idea& m) { m.biome = Biome::town; m.trees = Trees::leafy; },
            [](const WorldIdea& w) { return w.snow && w.trees == WorldSpec::Trees::pine; } },
        { "snow keeps no trees", "frozen waste", [](Idea& m) { m.trees = Trees::none; },
            [](const WorldIdea& w) { return w.snow && w.trees == WorldSpec::Trees::none; } },
        { "the matched preset says not snowy", "a forest", [](Idea& m) { m.snow = true; }, [](const WorldIdea& w) { return !w.snow; } },
        { "a snowy ground tone", "somewhere", [](Idea& m) { m.ground = GroundTone::snow; }, [](const WorldIdea& w) { return w.snow; } },
        { "bushes none keeps the base's, trees none stays", "somewhere",
            [](Idea& m) { m.biome = Biome::fae; m.bushes = Bushes::none; m.trees = Trees::none; m.windows = Windows::none; },
            [](const WorldIdea& w) {
                // The berry bushes and arched windows come from the fae base, because none is
                // passed over for those two, while for trees it is taken as a real answer.
                return w.bushes == WorldSpec::Bushes::berry && w.trees == WorldSpec::Trees::none && w.windows == WorldSpec::Windows::arched;
            } },
        { "averages round a half up", "somewhere", [](Idea& m) { m.terraces = 1; m.flowers = 10; m.clutter = 0; },
            [](const WorldIdea& w) { return w.terraces == 2 && w.flowers == 8 && w.clutter == 3; } },
        { "features keep the larger count", "somewhere",
            [](Idea& m) { m.biome = Biome::city; m.features = { { FeatureKind::tower, 3 }, { FeatureKind::lantern, 2 } }; m.streets = false; },
            [](const WorldIdea& w) { return featureCount(w, Kind::townhouse) == 6 && featureCount(w, Kind::lantern) == 2 && w.streets; } },
        { "towers of a modern prompt stay", "neon metropolis",
            [](Idea& m) { m.biome = Biome::city; m.features = { { FeatureKind::tower, 3 } }; },
            [](const WorldIdea& w) { return featureCount(w, Kind::tower) == 6; } },
        { "cliffs false over a cliff base", "somewhere", [](Idea& m) { m.biome = Biome::mountain; m.cliffs = false; m.wallHeight = 2; },
            [](const WorldIdea& w) { return w.walls == WorldSpec::Walls::cliff && w.wallHeight == 4; } },
        { "cliffs true over brick", "somewhere", [](Idea& m) { m.cliffs = true; }, [](const WorldIdea& w) { return w.walls == WorldSpec::Walls::cliff; } },
        { "the model's name and sea", "a quiet lake", [](Idea& m) { m.name = "Still Water"; m.sea = Sea::east; m.frozenSea = true; },
            [](const WorldIdea& w) { return w.name == "Still Water" && w.sea == WorldSpec::SeaSide::east && w.frozenSea; } },
    };
    for (const Case& c : cases) {
        OnDevice::Idea m;
        // Set before the row's own change, so that a row can replace it, as the "Still Water" row
        // does.
        m.name = "Model Name";
        c.model(m);
        // The draws are shared with the spec tests, so what a row receives depends on what ran
        // before it. A condition must therefore hold for any draw, or fix the value itself, as the
        // last row does with the sea.
        EXPECT_TRUE(c.holds(WorldPrompt::blend(m, c.prompt, promptDraws))) << c.what;
    }
}

TEST(WorldPrompt, SpecTakesTheModelWhenItAnswers)
{
    FakeModel model;
    OnDevice::Idea blankName;
    blankName.name = "  ";
    model.answer = blankName;
    WorldPrompt::Made made = WorldPrompt::spec("  a quiet lake \n", promptDraws, model);
    EXPECT_EQ(made.source, WorldPrompt::Source::onDevice);
    // The model's name is two spaces, which counts as no name, so the spec falls back to a fixed
    // one.
    EXPECT_EQ(made.spec.name, "New World");
    EXPECT_EQ(made.spec.prompt, "a quiet lake");
    // Stops the test here on failure, since the checks below index the first request. One request
    // is enough for a whole spec.
    ASSERT_EQ(model.requests.size(), 1u);
    EXPECT_EQ(model.requests[0].first, OnDevice::instructions);
    // The check above compares the constant with what was sent and would pass after any edit to
    // the text. The length is what notices an accidental change.
    EXPECT_EQ(OnDevice::instructions.size(), 480u);
    EXPECT_EQ(model.requests[0].second, "Describe this world: a quiet lake");
}

TEST(WorldPrompt, SpecFallsBackToKeywords)
{
    struct Case {
        const char* what;
        OnDeviceModel::Availability state;
        // Apart from state, because here the model is available and is asked, and only its answer
        // is an error.
        bool fails;
    };
    const Case cases[] = {
        { "framework absent", OnDeviceModel::Availability::frameworkAbsent, false },
        { "model unavailable", OnDeviceModel::Availability::unavailable, false },
        { "request fails", OnDeviceModel::Availability::available, true },
    };
    for (const Case& c : cases) {
        FakeModel model;
        model.state = c.state;
        if (c.fails)
            model.answer = Error { "decoding failure" };
        WorldPrompt::Made made = WorldPrompt::spec("a forest by the mountains", promptDraws, model);
        EXPECT_EQ(made.source, WorldPrompt::Source::keywords) << c.what;
        EXPECT_EQ(made.spec.name, "Forest") << c.what;
        EXPECT_EQ(made.spec.walls, WorldSpec::Walls::cliff) << c.what;
        // A model that is not available must not be asked at all, and one that fails is asked once
        // and not again.
        EXPECT_EQ(model.requests.size(), c.fails ? 1u : 0u) << c.what;
    }
    // No model is passed here. A prompt of spaces alone gives the Meadow world, not the "New
    // World" name that a blank name from the model leads to.
    WorldPrompt::Made blank = WorldPrompt::spec("   ", promptDraws);
    EXPECT_EQ(blank.source, WorldPrompt::Source::keywords);
    EXPECT_EQ(blank.spec.name, "Meadow");
    EXPECT_EQ(blank.spec.prompt, "");
}

TEST(WorldPrompt, StatusSaysWhatTheModelIs)
{
    FakeModel model;
    EXPECT_EQ(WorldPrompt::modelStatus(model), "on-device model ready");
    model.state = OnDeviceModel::Availability::unavailable;
    // The reason appears in brackets in the status only when the model is unavailable; the ready
    // text above has no place for it.
    model.reason = "model is downloading";
    EXPECT_EQ(WorldPrompt::modelStatus(model), "on-device model unavailable (model is downloading); using keywords");
    EXPECT_EQ(WorldPrompt::modelStatus(), "no on-device model on Linux; using keywords");
}
