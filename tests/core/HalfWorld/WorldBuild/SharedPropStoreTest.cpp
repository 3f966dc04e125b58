/*
 * Runs whole builds against the real custom prop store, with only the drawing itself replaced by a
 * hook. The hook either keeps the finish callbacks, so that a test decides when art arrives, or
 * never answers. Dressing and layout lines go in through the harness streams, and the harness
 * clock moves the build on to its finish. The tests cover a planned prop served by a drawing begun
 * earlier, and the time limit on waiting for art.
 */
#include "core/HalfWorld/WorldBuild/SharedPropStore.h"
#include "core/HalfWorld/Library/CustomPropHook.h"
#include "core/HalfWorld/Library/CustomPropStore.h"
#include "tests/core/HalfWorld/WorldBuild/BuildHarness.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using namespace dioravel;
using namespace dioravel::WorldBuild;
using dioravel::test::BuildHarness;

namespace {

PropArt drawn(int width)
{
    return PropArt(std::make_shared<Canvas>(width, 20, RGBA { 200, 40, 40, 255 }), width / 2, 19, { 0, 0, 4, 2 }, { 4, 2 });
}

TEST(SharedPropStore, APlannedPropThatSharesAnEarlyDrawingArrivesWithIt)
{
    BuildHarness harness;
    test::TempFolder folder;
    // The folder is declared before the store, so it is destroyed after it and exists for as long
    // as the store can use it.
    CustomPropStore::Store store(harness.queue, folder.path());
    std::vector<std::pair<std::string, CustomPropHook::Finish>> jobs;
    // Nothing is drawn here. Each request's text and finish callback are kept, and the art arrives
    // when the test calls that callback.
    CustomPropHook::setDraw([&](CustomPropHook::Job job, CustomPropHook::Partial, CustomPropHook::Finish finish) {
        jobs.emplace_back(job.text, std::move(finish));
    });

    WorldBuild::Services services = harness.services();
    services.props = std::make_shared<SharedPropStore>(store);
    auto job = Job::make("a quiet meadow with a lighthouse", {}, 0, services);
    std::vector<std::string> captions;
    job->onFrame = [&](const Frame& frame) { captions.push_back(frame.caption); };
    job->start();
    harness.at(0.5);
    ASSERT_EQ(jobs.size(), 1u) << "the early guess is drawn at once";
    EXPECT_TRUE(jobs[0].first.starts_with("lighthouse"));

    // The planner's name differs from the early guess "lighthouse", and it is filed under its own
    // key, with the space turned into a hyphen.
    harness.line(2, "CUSTOM: old lighthouse | a tall white tower | 5 5 | large");
    harness.end(2);
    for (const std::string& line : test::layoutReply())
        harness.line(0, line);
    harness.at(1);
    const std::string planned = job->state().id + "|old-lighthouse";
    ASSERT_TRUE(job->pendingCustoms().contains(planned));
    // The layout and dressing are complete, so the missing drawing is all that holds the build
    // back.
    EXPECT_EQ(job->stage(), Stage::world);

    // Finishing the early job is enough to settle the planned prop as well, although the two have
    // different names.
    jobs[0].second(drawn(30));
    harness.at(2);
    EXPECT_EQ(job->stage(), Stage::done);
    EXPECT_NE(std::ranges::find(captions, "Custom art arrived"), captions.end());
    // This mark is a time and not a count: the drawing was handed over while the harness clock
    // stood at 1 second.
    EXPECT_EQ(job->marks().customs, 1);
    // The hook outlives the test and its lambda refers to the local job list, so it is cleared
    // before that list goes away.
    CustomPropHook::setDraw({});
}

TEST(SharedPropStore, ABuildWaitsNoLongerThanTheCut)
{
    BuildHarness harness;
    test::TempFolder folder;
    CustomPropStore::Store store(harness.queue, folder.path());
    int asked = 0;
    CustomPropHook::setDraw([&](CustomPropHook::Job, CustomPropHook::Partial, CustomPropHook::Finish) { ++asked; }); // never answers

    WorldBuild::Services services = harness.services();
    services.props = std::make_shared<SharedPropStore>(store);
    auto job = Job::make("a quiet meadow", {}, 0, services);
    job->start();
    harness.at(0.5);
    harness.line(2, "CUSTOM: stone dragon | a green stone dragon | 5 5 | large");
    harness.end(2);
    for (const std::string& line : test::layoutReply())
        harness.line(0, line);
    // The two times lie on either side of the cut at twelve seconds: just before it the build
    // still waits, just after it the build is done.
    harness.at(11.9);
    EXPECT_GE(asked, 1);
    EXPECT_EQ(job->stage(), Stage::world);
    harness.at(12.1);
    EXPECT_EQ(job->stage(), Stage::done);
    EXPECT_TRUE(store.ready(job->state().id + "|stone-dragon")) << "substitute art for the prop that never came";
    CustomPropHook::setDraw({});
}

}
