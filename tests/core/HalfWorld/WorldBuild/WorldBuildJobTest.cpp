/*
 * Drives whole world builds through a harness with a hand-moved clock, scripted planner streams
 * and fake stores, and checks the frames, marks and saved spec that come out. A build opens three
 * streams: two lanes asked for the same layout and one for the dressing. It is finalized from the
 * planner's plan, or from a draft or keyword layout when the planner fails or is late, and then
 * waits for custom art until the cut. Tests move the clock with at() and feed lines between the
 * steps, so the order of those calls is part of what is tested.
 */
#include "core/HalfWorld/WorldBuild/WorldBuildJob.h"
#include "core/HalfWorld/Planning/WorldBuildWords.h"
#include "tests/core/HalfWorld/WorldBuild/BuildHarness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace dioravel;
using namespace dioravel::WorldBuild;
using dioravel::test::BuildHarness;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

using Shown = std::pair<std::string, Stage>;

// Leaves the images out, so a whole run can be compared with a plain list of captions and stages.
std::vector<Shown> shown(const BuildHarness::Run& run)
{
    std::vector<Shown> frames;
    for (const Frame& frame : run.frames)
        frames.emplace_back(frame.caption, frame.stage);
    return frames;
}

// Captions count rows from 1 to 16, while the reply labels them from zero, its last row being 15.
std::string rowCaption(int n) { return "Laying out Fjord Haven \u2014 row " + std::to_string(n) + " of 16"; }

// Feeds the layout reply to one lane up to (not including) the line that starts with stop.
void feedLayout(BuildHarness& harness, std::size_t lane, std::string_view stop = "")
{
    for (const std::string& line : test::layoutReply()) {
        // The empty check is needed because every string starts with the empty string; without it,
        // the default stop would end the loop before the first line.
        if (!stop.empty() && line.starts_with(stop))
            return;
        harness.line(lane, line);
    }
}

TEST(WorldBuildJob, ConstructionNamesAndSeedsTheWorld)
{
    BuildHarness harness;
    ReferenceImage snowy;
    snowy.snow = 1;
    struct Case {
        std::string description;
        std::size_t photos;
        std::string prompt;
        std::string name;
        // The text the seed is made from. With photos it is only the ending, the photo count,
        // which is added to the prompt before hashing.
        std::string seeded;
    };
    // Outer spaces and the newline are trimmed. An empty description becomes "meadow", but one
    // made only of signs is kept as the prompt, and its id falls back to "world-" since it holds
    // no usable word.
    const Case cases[] = {
        { "  the old mill by the river\n", 0, "the old mill by the river", "old-mill-", "the old mill by the river" },
        { "", 0, "meadow", "meadow-", "meadow" },
        { "...!!", 0, "...!!", "world-", "...!!" },
        { "", 2, ReferenceImage::draftWords(std::vector { snowy, snowy }), "photo-world-", "#2" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        auto run = harness.make(c.description, std::vector<ReferenceImage>(c.photos, snowy));
        EXPECT_EQ(run->job->state().prompt, c.prompt);
        // Only the start of the id is fixed. The rest varies, so that two builds of the same
        // prompt get different ids.
        EXPECT_TRUE(run->job->state().id.starts_with(c.name)) << run->job->state().id;
        const std::string seeded = c.photos ? c.prompt + c.seeded : c.seeded;
        EXPECT_EQ(run->job->state().seed, stableSeed(seeded));
        EXPECT_EQ(run->job->spec().id, run->job->state().id);
        EXPECT_EQ(run->job->stage(), Stage::sketch);
    }
    // Stage names are matched exactly, capitals included, and an unknown or empty name gives no
    // stage.
    EXPECT_EQ(stageFromRawValue("world"), Stage::world);
    EXPECT_EQ(stageFromRawValue("World"), std::nullopt);
    EXPECT_EQ(stageFromRawValue(""), std::nullopt);
}

TEST(WorldBuildJob, APlannedWorldShowsEveryCaptionInOrder)
{
    BuildHarness harness;
    auto run = harness.make("a snowy village with a dragon statue");
    run->job->start();
    run->job->start(); // a second start changes nothing
    harness.queue.drain();
    // Streams 0 and 1 are the layout lanes and stream 2 is the dressing. A second start that did
    // anything would have opened more than three.
    ASSERT_EQ(harness.streams.size(), 3u);
    EXPECT_EQ(harness.streams[0].user, harness.streams[1].user);
    EXPECT_EQ(harness.streams[0].system, Job::layoutSystem);
    EXPECT_EQ(harness.streams[2].user, "Dress the map for: a snowy village with a dragon statue");
    EXPECT_THAT(harness.streams[0].user, HasSubstr("Draft:"));

    harness.at(0.6);
    // Lane 1 speaks first, with rows 0 to 11, and so owns the plan from 0.6 seconds on.
    feedLayout(harness, 1, "12|");
    harness.at(0.9);
    feedLayout(harness, 0); // the slower lane is ignored, even its end
    harness.end(0);
    // Feeds the remaining rows 12 to 15 by comparing text, which works because the labels all have
    // two digits. The section lines begin with letters and sort after them.
    for (const std::string& line : test::layoutReply()) {
        if (line >= "12|" && line <= "15|~")
            harness.line(1, line);
    }
    EXPECT_EQ(run->job->layoutLane(), 1);
    harness.at(1.3);
    harness.line(2, "STYLE: medieval | timber");
    harness.line(2, "CUSTOM: dragon statue | a green stone dragon | 5 5 | large");
    // Two prop lines and the custom dragon statue make the three things in the last expected
    // caption.
    harness.at(2.0);
    for (const char* line : { "PROPS:", "pine 3 5", "rock 20 12", "END" })
        harness.line(1, line);
    harness.line(2, "END");
    harness.at(2.5);

    std::vector<Shown> expected { { "Imagining \"a snowy village with a dragon statue\"", Stage::sketch } };
    // The ground picture comes when the eighth row is in, just before that row's own caption.
    for (int n = 1; n <= 16; ++n) {
        if (n == 8)
            expected.emplace_back("Fjord Haven", Stage::ground);
        expected.emplace_back(rowCaption(n), Stage::sketch);
    }
    // Colouring is shown right after the first frame, ahead of all the rows, so it is put in
    // behind the opening entry.
    expected.insert(expected.begin() + 1, { "Colouring Fjord Haven", Stage::layout });
    expected.emplace_back("Placing things in Fjord Haven", Stage::sketch);
    expected.emplace_back("Fjord Haven", Stage::world);
    expected.emplace_back("Dressing Fjord Haven", Stage::world);
    expected.emplace_back("Placing 3 things", Stage::world);
    EXPECT_EQ(shown(*run), expected);
    EXPECT_EQ(run->job->source(), "planner");
    ASSERT_EQ(run->job->pendingCustoms().size(), 1u);

    const std::string key = *run->job->pendingCustoms().begin();
    EXPECT_EQ(key, run->job->state().id + "|dragon-statue");
    // The statue is the only prop still pending, so its arrival at 7 seconds ends the build.
    // Moving on past twelve seconds then shows that the cut has nothing left to do.
    harness.at(7);
    harness.store->arrive(key);
    harness.at(12.5);
    ASSERT_GE(run->frames.size(), 2u);
    EXPECT_THAT(shown(*run), ::testing::Contains(Shown { "Custom art arrived", Stage::world }));
    EXPECT_EQ(run->frames.back().caption, "Fjord Haven is ready");
    EXPECT_EQ(run->frames.back().stage, Stage::done);
    EXPECT_EQ(run->doneCalls, 1);
    EXPECT_TRUE(harness.store->finalized.empty()); // the cut found the build done

    const Marks& marks = run->job->marks();
    EXPECT_EQ(marks.sketch, 0);
    EXPECT_EQ(marks.firstRow, 0.6);
    EXPECT_EQ(marks.mapDone, 0.9);
    // The dressing is shown 0.4 seconds after its lines came. The time is written as a sum because
    // EXPECT_EQ compares doubles exactly, and a rounded sum need not equal the literal 1.7.
    EXPECT_EQ(marks.dressed, 1.3 + 0.4);
    EXPECT_EQ(marks.props, 2.0);
    EXPECT_EQ(marks.customs, 7);
    // Equal to the mark above, since the last custom prop and the finish fall on the same moment.
    EXPECT_EQ(marks.done, 7);
    for (const Frame& frame : run->frames)
        EXPECT_TRUE(frame.image) << frame.caption;
    // The build is saved once, and what is saved is the same spec that the finish hands out. Snow
    // comes from the word "snowy", the name from the layout reply.
    ASSERT_EQ(harness.saved.size(), 1u);
    EXPECT_EQ(harness.saved[0], run->finished->spec);
    EXPECT_TRUE(harness.saved[0].snow);
    EXPECT_EQ(harness.saved[0].name, "Fjord Haven");
}

TEST(WorldBuildJob, TheLaneThatSpeaksFirstOwnsThePlan)
{
    struct Case {
        std::string name;
        std::function<void(BuildHarness&)> script;
        bool planned;
    };
    // In the last case the owning lane sends rows 0 to 5 and then ends. Six rows are too few for a
    // plan, so the build falls back. Each script also ends the dressing stream, so no case is left
    // waiting for it.
    const Case cases[] = {
        { "lane 0 fails first, lane 1 answers",
            [](BuildHarness& h) {
                h.end(0, "HTTP 500");
                feedLayout(h, 1);
                h.end(2);
            },
            true },
        { "lane 1 fails first while lane 0 streams",
            [](BuildHarness& h) {
                h.end(1, "HTTP 500");
                feedLayout(h, 0);
                h.end(2);
            },
            false },
        { "the owning lane ends with too few rows",
            [](BuildHarness& h) {
                feedLayout(h, 0, "06|");
                h.end(0);
                h.end(2);
            },
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildHarness harness;
        auto run = harness.make("a quiet meadow");
        run->job->start();
        harness.at(0.5);
        c.script(harness);
        // Late enough to be past the six seconds a fallback may wait, so each case has finished
        // whichever way it went.
        harness.at(6.5);
        EXPECT_EQ(run->job->planFailed(), !c.planned);
        EXPECT_EQ(run->job->source() == "planner", c.planned) << run->job->source();
        EXPECT_TRUE(run->finished);
    }
}

TEST(WorldBuildJob, DeadlinesBoundTheWaitForThePlanner)
{
    struct Case {
        std::string name;
        std::string stop; // the layout reply is cut before this line; empty: no line at all
        double finalizedAt;
        std::string log;
        bool planned;
    };
    // Without a single row, the build gives up at 4.5 seconds. Once rows have come it waits until
    // 9.0. Ten rows (0 to 9) are not a map, so the draft is used, while all sixteen count as the
    // planner's plan even without the props and the end line.
    const Case cases[] = {
        { "no row in time", "", 4.5, "planner: no rows after 4.5s, using the keyword layout", false },
        { "half a map at the deadline", "10|", 9.0, "planner: no map at 9.0s, using the draft layout", false },
        { "a whole map but no end", "PROPS:", 9.0, "planner: not finished at 9.0s, using its map and the dressing so far", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildHarness harness;
        auto run = harness.make("a quiet meadow");
        run->job->start();
        harness.at(1);
        // Here an empty stop means that no line is sent, whereas feedLayout would take it as the
        // whole reply, so the call is skipped.
        if (!c.stop.empty())
            feedLayout(harness, 0, c.stop);
        // Checks shortly before and just after the deadline, so a build that finalizes too early
        // fails as well as one that is late.
        harness.at(c.finalizedAt - 0.3);
        EXPECT_FALSE(run->job->finalized());
        harness.at(c.finalizedAt + 0.01);
        EXPECT_TRUE(run->job->finalized());
        EXPECT_THAT(run->log, ::testing::Contains(c.log));
        EXPECT_EQ(run->job->source() == "planner", c.planned);
        EXPECT_EQ(harness.saved.size(), 1u);
    }
}

TEST(WorldBuildJob, TheFallbackWaitsSixSecondsForTheIdea)
{
    for (bool ideaComes : { false, true }) {
        SCOPED_TRACE(ideaComes);
        BuildHarness harness;
        // The harness now holds the idea back until the test answers it, so the wait itself can be
        // seen.
        harness.ideaAtOnce = false;
        auto run = harness.make("a quiet meadow with a lighthouse and a goat");
        run->job->start();
        harness.queue.drain();
        // With all three streams ended in an error, the plan has failed and only the idea is still
        // open.
        for (std::size_t stream = 0; stream < 3; ++stream)
            harness.end(stream, "no API key");
        EXPECT_TRUE(run->job->planFailed());
        harness.at(2);
        // An idea that arrives while the fallback waits finalizes the build at once, and the
        // source then names the on-device palette.
        if (ideaComes) {
            ASSERT_EQ(harness.ideas.size(), 1u);
            harness.ideas[0](WorldSpec {});
            harness.queue.drain();
            EXPECT_TRUE(run->job->finalized());
            EXPECT_EQ(run->job->source(), "keywords + on-device palette");
            continue;
        }
        harness.at(5.9);
        EXPECT_FALSE(run->job->finalized());
        harness.at(6.1);
        EXPECT_TRUE(run->job->finalized());
        EXPECT_EQ(run->job->source(), "keywords");
        // The sketch's custom props are waited for.
        EXPECT_EQ(run->job->pendingCustoms().size(), run->job->state().sketch.customs.size());
        // Both things in the prompt are asked for early, in prompt order, with sizes that suit
        // them: the lighthouse large, the goat small.
        EXPECT_THAT(harness.store->early, ElementsAre("lighthouse", "goat"));
        EXPECT_EQ(harness.store->earlyProps[0].size, "large");
        EXPECT_EQ(harness.store->earlyProps[1].size, "small");
        EXPECT_EQ(harness.store->earlyProps[0].description, "lighthouse, as it appears in a quiet meadow with a lighthouse and a goat");
    }
}

TEST(WorldBuildJob, ASkeletonDraftDecidesTheFallbackWorld)
{
    BuildHarness harness;
    auto run = harness.make("a tropical lagoon with palm trees");
    run->job->start();
    harness.queue.drain();
    // This prompt matches a ready-made skeleton, which the fallback world is later built from, so
    // the spec must carry the same skeleton name.
    ASSERT_TRUE(run->job->draftSkeleton());
    ASSERT_TRUE(run->job->draftGrid());
    EXPECT_EQ(run->job->draftGrid()->size(), 16u);
    for (const std::string& row : *run->job->draftGrid()) {
        EXPECT_EQ(row.size(), 24u);
        EXPECT_EQ(row.find('#'), std::string::npos) << "no height word, no raised ground";
    }
    for (std::size_t stream = 0; stream < 3; ++stream)
        harness.end(stream, "no API key");
    harness.at(0.5);
    EXPECT_EQ(run->job->source(), "skeleton + on-device palette");
    EXPECT_EQ(run->job->spec().skeleton, std::string(rawValue(*run->job->draftSkeleton())));
    EXPECT_EQ(run->frames.back().caption, run->job->spec().name + " is ready");
    EXPECT_THAT(shown(*run), ::testing::Contains(Shown { "Placing things", Stage::world }));
}

// Offline, the frames follow the world as it is made: the draft, its bare ground, then the same
// ground with its things, each a picture of its own.
TEST(WorldBuildJob, AFallbackShowsTheGroundBeforeItsThings)
{
    for (const char* description : { "a quiet farming village with a well", "a tropical lagoon with palm trees" }) {
        SCOPED_TRACE(description);
        BuildHarness harness;
        auto run = harness.make(description);
        run->job->start();
        harness.queue.drain();
        for (std::size_t stream = 0; stream < 3; ++stream)
            harness.end(stream, "no API key");
        // Past the twelve second cut, so the build finishes even though no custom art is ever
        // delivered.
        harness.at(13);
        ASSERT_TRUE(run->finished);
        std::vector<Stage> stages;
        for (const Frame& frame : run->frames)
            stages.push_back(frame.stage);
        EXPECT_THAT(stages, ElementsAre(Stage::sketch, Stage::ground, Stage::world, Stage::done));
        // Guards the fixed indexes below, because EXPECT_THAT reports a wrong list but lets the
        // test go on.
        ASSERT_EQ(run->frames.size(), 4u);
        EXPECT_EQ(run->frames[1].caption, "Laying out " + run->job->spec().name);
        const Image& draft = *run->frames[0].image;
        const Image& ground = *run->frames[1].image;
        const Image& world = *run->frames[2].image;
        EXPECT_NE(ground, world) << "the ground is shown before the things stand on it";
        EXPECT_NE(draft, ground);
        // One ground is painted for the draft and one for the final world. A third would mean that
        // the world frame did not reuse the ground just shown.
        EXPECT_EQ(run->job->groundsPainted(), 2) << "the world's things stand on the ground just shown";
    }
}

TEST(WorldBuildJob, ThePhotoCaptionRacesFourSeconds)
{
    // The two times fall on either side of the four second limit: the first caption is used, the
    // second comes too late.
    for (double arrives : { 1.0, 4.5 }) {
        SCOPED_TRACE(arrives);
        BuildHarness harness;
        ReferenceImage photo;
        photo.water = 1;
        auto run = harness.make("", { photo, photo });
        run->job->start();
        harness.queue.drain();
        EXPECT_EQ(run->frames.front().caption, "Looking at 2 photos");
        ASSERT_EQ(harness.streams.size(), 3u);
        EXPECT_EQ(harness.streams[0].images, 2u);
        EXPECT_THAT(harness.streams[0].user, HasSubstr("the place in the reference photos"));
        EXPECT_THAT(harness.streams[2].user, HasSubstr("Reference photo(s) attached"));
        // Until a caption comes, the prompt is made from what the photos show. It is kept here for
        // comparison with the late case.
        const std::string before = run->job->state().prompt;
        // The idea is not asked for until the caption has come or its time is up, so that it gets
        // the final prompt.
        EXPECT_TRUE(harness.ideaPrompts.empty());
        harness.at(arrives);
        ASSERT_TRUE(harness.captionDone);
        (*harness.captionDone)("a fjord village with red boathouses", { "bag", "stone bridge", "alpine lake", "yurt" });
        harness.queue.drain();
        ASSERT_EQ(harness.ideaPrompts.size(), 1u);
        // A caption in time replaces the prompt. Of the four things seen, "bag" and "alpine lake"
        // are filtered out; the bridge is asked for as medium and the yurt, a dwelling, as a
        // house.
        if (arrives < 4) {
            EXPECT_EQ(run->job->state().prompt, "a fjord village with red boathouses");
            EXPECT_EQ(run->job->state().photoThings, (std::vector<std::string> { "stone bridge", "yurt" }));
            EXPECT_EQ(run->frames.back().caption, "Seeing \"a fjord village with red boathouses\"");
            EXPECT_EQ(harness.ideaPrompts[0], "a fjord village with red boathouses");
            ASSERT_EQ(harness.store->earlyProps.size(), 2u);
            EXPECT_EQ(harness.store->earlyProps[0].size, "medium");
            EXPECT_EQ(harness.store->earlyProps[1].size, "house");
        } else {
            // A late caption changes nothing: the prompt stays, no photo things are set, and the
            // idea has already been asked with the old prompt.
            EXPECT_EQ(run->job->state().prompt, before);
            EXPECT_FALSE(run->job->state().photoThings);
            EXPECT_EQ(harness.ideaPrompts[0], before);
        }
    }
}

TEST(WorldBuildJob, CustomPropsJoinBeforeTheFinishOrAtTheCut)
{
    BuildHarness harness;
    auto run = harness.make("a quiet meadow");
    run->job->start();
    harness.at(0.5);
    // Only the statue is a CUSTOM line. The lamp comes from the decor, and the style alone leads
    // to a "victorian-house", as no BUILDING line is sent.
    for (const char* line : { "STYLE: victorian | brick terraces", "CUSTOM: dragon statue | green | 5 5 | large", "DECOR: gas lamp | iron | 8 | small", "END" })
        harness.line(2, line);
    const std::string early = run->job->state().id + "|dragon-statue";
    harness.store->arrive(early); // before finalizing: only taken off the list, and drawn
    EXPECT_FALSE(run->job->pendingCustoms().contains(early));
    feedLayout(harness, 0);
    harness.at(1.0);
    const auto& pending = run->job->pendingCustoms();
    const std::string id = run->job->state().id;
    // Finalizing lists every planned prop again, the statue included although its art is already
    // there. That leaves two of the three still to be drawn, which matches the two placeholders
    // logged at the end.
    EXPECT_EQ(pending, (std::set<std::string> { early, id + "|gas-lamp", id + "|victorian-house" }));
    EXPECT_EQ(run->job->stage(), Stage::world) << "two props are still being drawn";

    const std::size_t before = run->frames.size();
    // Three partial drawings within a short time give a single new frame, so a burst of progress
    // does not redraw the preview for each one.
    harness.store->partial(id + "|gas-lamp");
    harness.store->partial(id + "|gas-lamp");
    harness.at(1.2);
    harness.store->partial(id + "|victorian-house");
    harness.at(1.6);
    ASSERT_EQ(run->frames.size(), before + 1);
    EXPECT_EQ(run->frames.back().caption, "Drawing custom props");

    harness.at(11.9);
    EXPECT_EQ(run->job->stage(), Stage::world);
    // At the cut the store is told, in one call, to finish the whole pending set, and the build
    // ends with placeholders for what never came.
    harness.at(12.05);
    ASSERT_EQ(harness.store->finalized.size(), 1u);
    EXPECT_EQ(harness.store->finalized[0], pending);
    EXPECT_EQ(run->job->stage(), Stage::done);
    EXPECT_THAT(run->log, ::testing::Contains("placeholders at done: 2"));
    harness.store->arrive(id + "|gas-lamp"); // after the finish: nothing more
    harness.at(13);
    EXPECT_EQ(run->doneCalls, 1);
    EXPECT_EQ(run->frames.back().stage, Stage::done);
}

TEST(WorldBuildJob, AFailedSaveFinishesInMemoryAndSaysSo)
{
    BuildHarness harness;
    // A failed save does not stop the build: it still reaches done, and the finished result
    // carries the spec together with the reason.
    harness.saveFailure = "No space left on device";
    auto run = harness.make("a quiet meadow");
    run->job->start();
    harness.queue.drain();
    for (std::size_t stream = 0; stream < 3; ++stream)
        harness.end(stream, "no API key");
    harness.at(0.5);
    ASSERT_TRUE(run->finished);
    EXPECT_EQ(run->finished->saveError, "could not be saved: No space left on device");
    EXPECT_EQ(run->job->stage(), Stage::done);
    EXPECT_EQ(run->finished->spec, run->job->spec());

    BuildHarness unsaved;
    auto quiet = unsaved.make("a quiet meadow");
    // With saving switched off nothing is written and no error is set, so a missing error alone
    // does not mean that the world was stored.
    quiet->job->save = false;
    quiet->job->start();
    unsaved.queue.drain();
    for (std::size_t stream = 0; stream < 3; ++stream)
        unsaved.end(stream, "no API key");
    unsaved.at(0.5);
    EXPECT_TRUE(unsaved.saved.empty());
    ASSERT_TRUE(quiet->finished);
    EXPECT_FALSE(quiet->finished->saveError);
}

TEST(WorldBuildJob, TwoBuildsShareNothingAndAReleasedOneGoesQuiet)
{
    BuildHarness harness;
    auto first = harness.make("a quiet meadow");
    auto second = harness.make("a quiet meadow");
    first->job->start();
    second->job->start();
    harness.queue.drain();
    // Streams 0 to 2 belong to the first build and 3 to 5 to the second, in the order they were
    // started.
    ASSERT_EQ(harness.streams.size(), 6u);
    EXPECT_NE(first->job->state().id, second->job->state().id);
    // The seed depends on the prompt alone, so equal prompts give equal seeds, while the ids must
    // differ to keep the builds' prop keys apart.
    EXPECT_EQ(first->job->state().seed, second->job->state().seed);
    feedLayout(harness, 0);
    harness.end(2);
    harness.at(0.5);
    EXPECT_TRUE(first->job->finalized());
    EXPECT_FALSE(second->job->finalized());
    EXPECT_TRUE(second->job->state().draft.grid.empty());

    // Releasing the last outside pointer destroys the job at once, so the open streams and waiting
    // timers must not own it.
    std::weak_ptr<Job> gone = second->job;
    second->job.reset();
    EXPECT_TRUE(gone.expired());
    // Lines for the released build still arrive on its old lane and must be ignored. It keeps the
    // one frame it showed before, and the first build finishes undisturbed.
    feedLayout(harness, 3);
    harness.at(13);
    EXPECT_EQ(second->frames.size(), 1u);
    EXPECT_EQ(first->doneCalls, 1);
}

}
