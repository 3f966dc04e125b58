/*
 * Runs whole world builds over HTTP against loopback servers that play scripted replies, and
 * checks that each build ends in a saved world. The fixture gives every stream of a build its own
 * server and points the planner's shared service address at it just before the stream starts. The
 * tests wait on the harness's queue for what comes over the network and move its clock for the
 * deadlines.
 */
#include "core/HalfWorld/ServiceKey/ServiceKey.h"
#include "core/HalfWorld/WorldBuild/WorldBuildJob.h"
#include "platform/net/HttpStream.h"
#include "tests/core/HalfWorld/WorldBuild/BuildHarness.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RunUntil.h"
#include "tests/support/ServiceEvents.h"

#include <gtest/gtest.h>

using namespace dioravel;
using namespace dioravel::WorldBuild;
using dioravel::test::BuildHarness;
using dioravel::test::LoopbackServer;
using Step = LoopbackServer::Step;

namespace {

// A reply as the service streams it: text deltas cut across line ends.
std::string replayed(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    std::string body = LoopbackServer::head(200);
    // substr shortens the last piece: 40 characters go out as 17, 17 and 6.
    for (std::size_t at = 0; at < text.size(); at += 17)
        body += test::ServiceEvents::delta(text.substr(at, 17));
    return body;
}

std::vector<std::string> firstLines(std::size_t count)
{
    // resize keeps the first lines; a count above the reply's length would add empty lines
    // instead.
    std::vector<std::string> lines = test::layoutReply();
    lines.resize(count);
    return lines;
}

// Builds against three loopback servers (lane 0, lane 1, dressing) through the real planner client.
struct WorldBuildReplay : ::testing::Test {
    BuildHarness harness;
    std::vector<std::unique_ptr<LoopbackServer>> servers;

    void SetUp() override
    {
        LayoutPlanner::setApiKey([] { return std::optional<std::string>("sk-test-build"); });
    }
    void TearDown() override
    {
        // Releasing comes first: a stalled script would keep its transfer active, and the wait for
        // zero would fail.
        for (auto& server : servers)
            server->release();
        EXPECT_TRUE(test::runUntil(harness.queue, [] { return HttpStream::activeTransfers() == 0; }));
        harness.queue.drain();
        servers.clear();
        // The planner was given a pointer to this fixture's queue and must not keep it once the
        // fixture is destroyed.
        LayoutPlanner::setService({}, nullptr);
        LayoutPlanner::setApiKey(ServiceKey::defaultKey);
    }

    std::shared_ptr<BuildHarness::Run> build(std::vector<LoopbackServer::Script> scripts)
    {
        // Starts at the number of servers already there, so a second build in one test gets its
        // own: 3, 4 and 5 after 0, 1 and 2. It is shared so that copies of the stream function
        // count on together.
        auto next = std::make_shared<std::size_t>(servers.size());
        for (LoopbackServer::Script& script : scripts)
            servers.push_back(std::make_unique<LoopbackServer>(std::vector<LoopbackServer::Script> { std::move(script) }));
        auto run = harness.make("a snowy village with a dragon statue");
        WorldBuild::Services services = harness.services();
        services.stream = [this, next](std::string_view model, std::string_view system, std::string_view user, std::span<const ReferenceImage> images,
                              int maxTokens, LayoutPlanner::OnLine onLine, LayoutPlanner::OnFinish onFinish) {
            // Streams take the servers in the order they start, and at() throws if a build starts
            // more streams than it has scripts.
            LayoutPlanner::setService(servers.at((*next)++)->url(), &harness.queue);
            (void)LayoutPlanner::stream(model, system, user, images, maxTokens, std::move(onLine), std::move(onFinish));
        };
        // The job made by the harness lacks the loopback stream, so a new job takes its place. It
        // gets the run's callbacks before it starts, so that they miss nothing.
        auto replaced = Job::make("a snowy village with a dragon statue", {}, harness.clock.now(), services);
        replaced->onFrame = run->job->onFrame;
        replaced->onDone = run->job->onDone;
        replaced->log = run->job->log;
        run->job = replaced;
        run->job->start();
        return run;
    }
};

TEST_F(WorldBuildReplay, ARecordedReplyBuildsThePlannedWorldWithItsDrawnProps)
{
    const std::string reply = replayed(test::layoutReply());
    auto run = build({ { Step::send(reply) }, { Step::send(reply) },
        { Step::send(replayed({ "STYLE: medieval | stone", "CUSTOM: dragon statue | a green stone dragon | 5 5 | large", "END" })) } });
    ASSERT_TRUE(test::runUntil(harness.queue, [&] { return run->job->finalized(); }));
    EXPECT_EQ(run->job->source(), "planner");
    EXPECT_EQ(run->job->spec().name, "Fjord Haven");
    ASSERT_TRUE(run->job->spec().plan);
    ASSERT_EQ(run->job->spec().plan->customs.size(), 1u);
    EXPECT_EQ(run->job->spec().plan->customs[0].name, "dragon statue");
    // The prop is requested under the world's id and its name with a dash for the space. The test
    // plays its arrival by hand.
    const std::string key = run->job->state().id + "|dragon-statue";
    EXPECT_NE(std::ranges::find(harness.store->requested, key), harness.store->requested.end());
    harness.store->arrive(key);
    harness.queue.drain();
    ASSERT_TRUE(run->finished);
    EXPECT_EQ(harness.saved.size(), 1u);
    EXPECT_EQ(run->frames.back().caption, "Fjord Haven is ready");
}

TEST_F(WorldBuildReplay, AStreamThatStallsFailsOrSendsGarbageStillEndsInASavedWorld)
{
    struct Case {
        std::string name;
        std::vector<LoopbackServer::Script> scripts;
        std::function<bool(const Job&)> streamed; // what has reached the build before time moves
        double finalizedBy;
    };
    // These fourteen lines hold the first five map rows, the grid size the stalling case waits
    // for.
    const std::string half = replayed(firstLines(14));
    const std::string garbage = replayed({ "I am sorry, I cannot draw maps.", "%%%%", "MAP:", "||||" });
    std::vector<Case> cases;
    cases.push_back({ "stalls after five rows", { { Step::send(half), Step::stall() }, { Step::send(half), Step::stall() }, { Step::stall() } },
        [](const Job& job) { return job.state().draft.grid.size() == 5; }, 9.0 });
    cases.push_back({ "fails", { { Step::send(LoopbackServer::head(400, "text/plain") + "bad request") }, { Step::send(LoopbackServer::head(400, "text/plain") + "bad request") }, { Step::close() } },
        [](const Job& job) { return job.planFailed(); }, 6.0 });
    cases.push_back({ "sends garbage", { { Step::send(garbage) }, { Step::send(garbage) }, { Step::send(garbage) } },
        [](const Job& job) { return job.planFailed(); }, 6.0 });
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = build(std::move(c.scripts));
        // The replies have to be read before the clock moves, or the deadline would be tested on a
        // build that had received nothing.
        ASSERT_TRUE(test::runUntil(harness.queue, [&] { return c.streamed(*run->job); }));
        harness.at(c.finalizedBy + 0.01);
        EXPECT_TRUE(run->job->finalized());
        EXPECT_NE(run->job->source(), "planner");
        harness.at(harness.clock.now() + 12.1);
        ASSERT_TRUE(run->finished);
        EXPECT_LE(*run->job->marks().done, 12.0 + 0.1);
        EXPECT_EQ(harness.saved.back(), run->finished->spec);
        // Ends this case's stalled transfers before the next build points the planner at other
        // servers.
        for (auto& server : servers)
            server->release();
        ASSERT_TRUE(test::runUntil(harness.queue, [] { return HttpStream::activeTransfers() == 0; }));
    }
}

}
