/*
 * Runs the default drawer against a loopback HTTP server and checks when a drawing is asked for a
 * second time and what the caller gets in the end. draw() starts a server that picks its reply
 * from the request body, hands one job to the hook and pumps the queue until the finish callback
 * has fired and no transfer is left. sonnetTexts() then reads the requests the server recorded.
 * The hook, service, key and fallback are global settings, so SetUp installs them and TearDown
 * clears or resets them before the queue and pool die.
 */
#include "core/HalfWorld/Library/CustomPropHook.h"

#include "core/HalfWorld/CustomProps/Fallback.h"
#include "core/HalfWorld/CustomProps/Render.h"
#include "core/HalfWorld/Planning/LayoutPlanner.h"
#include "core/HalfWorld/Props/PropLibraryArt.h"
#include "platform/net/HttpStream.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/runloop/WorkerPool.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RunUntil.h"
#include "tests/support/ServiceEvents.h"
#include "tests/support/TempFolderEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace dioravel {
namespace {

// GoogleTest takes ownership of the environment, so nothing here deletes it. The pointer exists so
// that the registration runs during static initialisation, before the tests start.
const auto* const cacheEnvironment = ::testing::AddGlobalTestEnvironment(new test::TempFolderEnvironment("HAVRELLE_PROPS_CACHE"));

using namespace test::ServiceEvents;
using test::LoopbackServer;
using Step = LoopbackServer::Step;

// Ten shapes: detailed. One shape: plain.
const std::string detailed = "size 30 34\nline 2 wood 5,30 5,8\nline 2 wood 24,30 24,8\npoly wood 1,10 15,1 28,10 28,12 1,12\n"
                             "poly wood:dark 4,12 26,12 24,14 6,14\nrect 3 20 24 13 stone\nellipse 15 20 12 4 stone:light\n"
                             "ellipse 15 20 9 2 water:dark\nline 1 bark 15,12 15,19\nrect 13 17 4 3 wood\ndot 15 5 gold";
const std::string plain = "size 20 20\nellipse 10 10 8 8 red";
const std::string broken = LoopbackServer::head(500, "text/plain") + "down";

// A successful reply as a stream of service events, with the whole drawing text in a single delta.
std::string answer(const std::string& text) { return ok() + start(5) + delta(text) + usage(5); }

struct DefaultDrawerTest : ::testing::Test {
    // The queue refers to the clock and the pool to the queue. Members are destroyed in reverse
    // order, so keep this sequence.
    VirtualClock clock;
    MainQueue queue { clock };
    WorkerPool pool { queue, 0 };
    // Canvas widths in order of arrival. draw() does not clear them, so a test that calls it
    // repeatedly must.
    std::vector<int> partialWidths;
    // The outer optional says whether the finish callback has run; the inner one is its answer,
    // empty when no drawing came.
    std::optional<std::optional<PropArt>> finished;

    void SetUp() override
    {
        std::filesystem::remove_all(CustomProps::cacheFolder());
        CustomProps::setApiKey([] { return std::optional<std::string>("sk-drawer"); });
        CustomPropHook::installDefault();
    }
    void TearDown() override
    {
        // Transfers must end first, and the drain then runs what they posted, while the queue, the
        // pool and the callbacks' fixture still exist.
        EXPECT_TRUE(test::runUntil(queue, [] { return HttpStream::activeTransfers() == 0; }));
        queue.drain();
        CustomProps::setService({}, nullptr, nullptr);
        CustomProps::setApiKey(CustomProps::defaultKey);
        CustomPropHook::setDraw({});
        CustomProps::setFallback({});
    }

    // The first and second sonnet drawings answer as given; the haiku draft is refused.
    std::unique_ptr<LoopbackServer> draw(const std::string& text, const std::string& first, const std::string& second)
    {
        // The replies are captured by copy because the server is returned and outlives this call.
        auto server = std::make_unique<LoopbackServer>([first, second](const std::string& request) -> LoopbackServer::Script {
            nlohmann::json body = nlohmann::json::parse(request.substr(request.find("\r\n\r\n") + 4));
            if (body["model"] == "claude-haiku-5-5")
                return { Step::send(LoopbackServer::head(401, "text/plain") + "no") };
            std::string user = body["messages"][0]["content"];
            // The second request is known by its text, not by counting, so a repeat of the first
            // request after a 500 gets the first reply again.
            return { Step::send(user.find(CustomPropHook::richDetail) == std::string::npos ? first : second) };
        });
        CustomProps::setService(server->url(), &queue, &pool);
        finished.reset();
        CustomPropHook::draw()(
            { text, Palette {}, 41, LayoutPlan::CustomProp::Size { 32, 40 } },
            [this](PropArt art) { partialWidths.push_back(art.canvas->width()); },
            [this](std::optional<PropArt> art) { finished = std::move(art); });
        // The condition also moves the virtual clock, but not during a transfer; without that a
        // wait before a repeated request would never end. Waiting for the transfers too means the
        // server's request list is complete when it is read.
        EXPECT_TRUE(test::runUntil(queue, [&] {
            if (HttpStream::activeTransfers() == 0)
                queue.advance(0.5); // through the waits before asking a busy service again
            return finished.has_value() && HttpStream::activeTransfers() == 0;
        }));
        queue.drain();
        return server;
    }

    // The user texts of the sonnet requests.
    static std::vector<std::string> sonnetTexts(const LoopbackServer& server)
    {
        std::vector<std::string> texts;
        for (const std::string& request : server.requests()) {
            nlohmann::json body = nlohmann::json::parse(request.substr(request.find("\r\n\r\n") + 4));
            if (body["model"] == "claude-sonnet-5-5")
                texts.push_back(body["messages"][0]["content"]);
        }
        return texts;
    }
};

TEST_F(DefaultDrawerTest, PlainDrawingsAreAskedAgainInRichDetail)
{
    struct Case {
        const char* what;
        std::string text;
        std::string first;
        std::string second;
        std::size_t requests; // to the main model
        std::optional<std::string> result; // which reply the art was drawn from
    };
    // Rows three and four get the same two plain replies and differ in the text alone: "barrel" is
    // a name the catalog fallback can draw, so there the plain drawing is given up.
    const std::vector<Case> cases {
        { "a detailed drawing is kept", "teapot", answer(detailed), answer(plain), 1, detailed },
        { "a plain one is replaced", "teapot", answer(plain), answer(detailed), 2, detailed },
        { "plain twice, unknown to the catalog: the first", "zorblaxian teapot", answer(plain), answer(plain), 2, plain },
        { "plain twice, known to the catalog: none", "barrel: an oak one", answer(plain), answer(plain), 2, std::nullopt },
        { "a failed second drawing, unknown to the catalog", "zorblaxian teapot", answer(plain), broken, 2, plain },
        { "a failed first drawing is not asked again", "teapot", broken, answer(detailed), 1, std::nullopt },
    };
    for (const Case& c : cases) {
        // "teapot" comes up in several rows; a cached drawing from one would spare the next its
        // requests.
        std::filesystem::remove_all(CustomProps::cacheFolder());
        partialWidths.clear();
        std::unique_ptr<LoopbackServer> server = draw(c.text, c.first, c.second);
        ASSERT_TRUE(finished) << c.what;
        std::vector<std::string> texts = sonnetTexts(*server);
        // 500 answers are asked again: count the distinct requests.
        std::sort(texts.begin(), texts.end());
        // unique() removes equal neighbours only, hence the sort. A failing first drawing sends
        // the same text several times and still counts as 1; a failing second one leaves 2.
        texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
        EXPECT_EQ(texts.size(), c.requests) << c.what;
        if (c.requests == 2) {
            // The request for more detail follows the prop's text directly, ahead of the size
            // line. The 32 is the target width set in draw().
            std::string asked = "\nDraw: " + c.text + std::string(CustomPropHook::richDetail) + "\nSize: draw it about 32 wide";
            EXPECT_TRUE(std::ranges::any_of(texts, [&](const std::string& t) { return t.find(asked) != std::string::npos; })) << c.what;
            EXPECT_EQ(partialWidths.size(), 1u) << c.what << ": the plain first drawing is shown meanwhile";
        }
        EXPECT_EQ(finished->has_value(), c.result.has_value()) << c.what;
    }
}

TEST_F(DefaultDrawerTest, TheCatalogFallbackReadsTheName)
{
    const CustomProps::Fallback& fallback = CustomProps::fallback();
    ASSERT_TRUE(fallback);
    Palette palette;
    // The part after the colon plays no role in the lookup: the canvas equals the catalog's own
    // "barrel" for the same seed, 3.
    std::optional<PropArt> barrel = fallback("barrel: an oak one", palette, 3);
    ASSERT_TRUE(barrel);
    EXPECT_EQ(*barrel->canvas, *PropLibrary::art("barrel", 3, { palette, false }).canvas);
    EXPECT_FALSE(fallback("zorblax", palette, 3));
    // Here nothing stands before the colon, and an empty name must find nothing.
    EXPECT_FALSE(fallback(":", palette, 3));
}

}
}
