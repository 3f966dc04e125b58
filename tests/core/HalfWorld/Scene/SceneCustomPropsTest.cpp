/*
 * Follows a custom prop from its placeholder to its finished drawing in a running scene. The store
 * hands out interim art, the scene listens for better art, and the drawing job starts when the
 * main queue is drained; a drawing handed to the job's callbacks reaches the sprite on a later
 * drain. The fixture replaces the drawing hook by one that keeps the callbacks, so a test decides
 * when a drawing arrives, while the last test runs the default hook against a loopback server.
 * Store, hook and main queue are shared by the whole process, so the tests use different prop
 * names and the hook is cleared after each.
 */
#include "core/HalfWorld/CustomProps/Fallback.h"
#include "core/HalfWorld/CustomProps/Render.h"
#include "core/HalfWorld/Library/CustomPropHook.h"
#include "core/HalfWorld/Library/CustomPropStore.h"
#include "core/HalfWorld/Library/PropsFolder.h"
#include "core/HalfWorld/Planning/LayoutPlanner.h"
#include "core/HalfWorld/Scene/HalfWorldScene.h"
#include "core/HalfWorld/Scene/ScenePlugins.h"
#include "core/World/SkyClock.h"
#include "platform/image/Image.h"
#include "platform/net/HttpStream.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/WorkerPool.h"
#include "platform/stage/Renderer.h"
#include "tests/core/HalfWorld/Scene/PlainTheme.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RunUntil.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ServiceEvents.h"
#include "tests/support/TempFolderEnvironment.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace dioravel {
namespace {

// The variables exist so that the registration runs during static initialisation, before the tests
// start. GoogleTest takes ownership of the environments, so nothing here deletes them.
const auto* const worldsEnvironment = ::testing::AddGlobalTestEnvironment(new test::TempFolderEnvironment("HAVRELLE_WORLDS2D"));
const auto* const cacheEnvironment = ::testing::AddGlobalTestEnvironment(new test::TempFolderEnvironment("HAVRELLE_PROPS_CACHE"));

// Has to equal the z of the scene's shadow layer exactly, as shadows() finds the layer by this
// value alone.
constexpr double shadowLayerZ = -5001;

// Drawn custom props, as the placers hand them out before their drawings exist.
class CustomPropsPlugin final : public ScenePlugin {
public:
    explicit CustomPropsPlugin(std::vector<PlacedItem> items)
        : m_items(std::move(items))
    {
    }
    // Accepts any world, so the plain theme needs nothing special to get the items.
    bool serves(const WorldSpec&) const override { return true; }
    std::vector<PlacedItem> items(const WorldMap&) const override { return m_items; }

private:
    std::vector<PlacedItem> m_items;
};

PropArt painted(int w, int h)
{
    auto canvas = std::make_shared<Canvas>(w, h);
    canvas->rect(0, 0, w, h, { 90, 140, 200, 255 });
    // The anchor is the bottom row at half the width, in whole pixels: 22 wide gives 11. Tests
    // tell from the size which drawing a sprite shows, so drawings in one test need different
    // sizes.
    return PropArt(canvas, w / 2, h - 1, { 0, 0, 5, 2 }, { 4, 2 });
}

struct SceneCustomProps : ::testing::Test {
    // Callbacks of the jobs in the order in which they started, so index 0 is the first job of the
    // test. Both lists get one entry for each job.
    std::vector<CustomPropHook::Partial> partials;
    std::vector<CustomPropHook::Finish> finishes;

    void SetUp() override
    {
        // The job itself is ignored and nothing is drawn until a test calls a stored callback. The
        // lambda holds this fixture, so it must not stay installed after the test.
        CustomPropHook::setDraw([this](CustomPropHook::Job, CustomPropHook::Partial partial, CustomPropHook::Finish finish) {
            partials.push_back(std::move(partial));
            finishes.push_back(std::move(finish));
        });
    }
    void TearDown() override
    {
        // The hook outlives the fixture, so it is emptied before the fixture is destroyed.
        CustomPropHook::setDraw({});
    }

    // A lit scene showing the prop; its sprite is the one with the placeholder's size.
    std::unique_ptr<HalfWorldScene> scene(const std::string& name, std::shared_ptr<SpriteNode>& sprite)
    {
        LayoutPlan::CustomProp prop { name, "", 0, 0, "medium", {} };
        Theme theme = test::plainTheme();
        // The store files the prop under the world and a form of its name: "Moon Bell" in this
        // world becomes "scene-test|moon-bell". A name used by an earlier test could find its
        // finished drawing there instead of a placeholder.
        PropArt interim = CustomPropStore::Store::shared().art(prop, "scene-test", PaintContext::of(theme.spec), false);
        HalfWorldSettings settings;
        settings.plugins = { std::make_shared<CustomPropsPlugin>(std::vector<PlacedItem> { { interim, 120, 100 } }) };
        auto map = std::make_shared<WorldMap>(theme, 16, 20, 16);
        map->spawn = { 40, 40 };
        auto made = std::make_unique<HalfWorldScene>(Size { 160, 120 }, theme, map, std::move(settings));
        made->avatar().presetCharacters = std::vector<Hero> { Hero::wanderer() };
        made->didMove();
        const auto& sprites = made->props().sprites();
        // The placeholder's size is enough to find the sprite because the plain theme places no
        // props of its own.
        auto found = std::ranges::find_if(sprites, [&](const auto& s) { return s->size().width == interim.canvas->width() && s->size().height == interim.canvas->height(); });
        // ASSERT_NE would need a function that returns void. On a miss the sprite is set to null,
        // and the calling test has to check it.
        EXPECT_NE(found, sprites.end());
        sprite = found != sprites.end() ? *found : nullptr;
        MainQueue::shared().drain(); // the drawing job starts
        return made;
    }

    static const Node* shadows(const HalfWorldScene& scene)
    {
        // The returned node still belongs to the scene and is valid only as long as the scene is.
        // Without a shadow layer the result is null.
        auto found = std::ranges::find_if(scene.children(), [](const auto& child) { return child->zPosition() == shadowLayerZ; });
        return found != scene.children().end() ? found->get() : nullptr;
    }
};

TEST_F(SceneCustomProps, BetterArtReplacesThePlaceholder)
{
    std::shared_ptr<SpriteNode> sprite;
    auto shown = scene("Sea Lantern", sprite);
    ASSERT_TRUE(sprite);
    ASSERT_EQ(finishes.size(), 1u);
    ASSERT_TRUE(shadows(*shown));
    // Taken before any drawing arrives, so that the rebake found below must come from the change
    // of art.
    EXPECT_FALSE(shadows(*shown)->hasAction("rebake"));

    partials[0](painted(14, 20));
    MainQueue::shared().drain();
    EXPECT_EQ(sprite->size(), (Size { 14, 20 }));
    EXPECT_EQ(sprite->alpha(), 1); // a partial drawing is not faded in
    // The baked shadows still show the placeholder's shape, so new art has to schedule a rebake.
    EXPECT_TRUE(shadows(*shown)->hasAction("rebake"));

    finishes[0](painted(22, 30));
    MainQueue::shared().drain();
    EXPECT_EQ(sprite->size(), (Size { 22, 30 }));
    // The scene is not stepped in this test, so the fade stays at its start.
    EXPECT_EQ(sprite->alpha(), 0); // fading in
    // painted() puts the anchor of a drawing 22 wide at pixel 11, and the sprite takes it as a
    // fraction of the width. The anchor must change together with the size, or the prop would
    // shift on its spot.
    EXPECT_DOUBLE_EQ(sprite->anchorPoint().x, 11.0 / 22);
}

// Art that arrives while a scene is prepared on a worker and not yet presented waits for the
// presentation: until then only the worker touches the scene.
TEST_F(SceneCustomProps, ArtArrivingBeforeThePresentationShowsWithIt)
{
    LayoutPlan::CustomProp prop { "Tide Chime", "", 0, 0, "medium", {} };
    Theme theme = test::plainTheme();
    PropArt interim = CustomPropStore::Store::shared().art(prop, "scene-test", PaintContext::of(theme.spec), false);
    HalfWorldSettings settings;
    settings.plugins = { std::make_shared<CustomPropsPlugin>(std::vector<PlacedItem> { { interim, 120, 100 } }) };
    auto map = std::make_shared<WorldMap>(theme, 16, 20, 16);
    map->spawn = { 40, 40 };
    HalfWorldScene scene(Size { 160, 120 }, theme, map, std::move(settings));
    scene.avatar().presetCharacters = std::vector<Hero> { Hero::wanderer() };
    // Preparing runs on another thread, and the join comes before this thread touches the scene
    // again, so the two never use it at once.
    std::thread worker([&scene] { scene.prepare(); });
    worker.join();
    MainQueue::shared().drain(); // the drawing job starts
    ASSERT_EQ(partials.size(), 1u);
    ASSERT_EQ(scene.props().sprites().size(), 1u);
    // Held across the presentation, so the checks below show that this same sprite gets the new
    // art rather than being replaced by another.
    const std::shared_ptr<SpriteNode> sprite = scene.props().sprites()[0];

    partials[0](painted(14, 20));
    MainQueue::shared().drain();
    // The drawing has been delivered by the drain, yet the sprite keeps the placeholder's size
    // until the scene is presented.
    EXPECT_EQ(sprite->size(), (Size { double(interim.canvas->width()), double(interim.canvas->height()) }));

    // Presenting applies the waiting art at once, with no further drain. From here on art reaches
    // the sprite through the queue as usual.
    scene.didMove();
    EXPECT_EQ(sprite->size(), (Size { 14, 20 }));
    finishes[0](painted(22, 30));
    MainQueue::shared().drain();
    EXPECT_EQ(sprite->size(), (Size { 22, 30 }));
}

TEST_F(SceneCustomProps, AGoneSceneHearsNothing)
{
    std::shared_ptr<SpriteNode> sprite;
    auto shown = scene("Moon Bell", sprite);
    ASSERT_EQ(finishes.size(), 1u);
    // The scene goes while its drawing is still under way, so the finish below finds a listener
    // that no longer exists.
    shown.reset();
    finishes[0](painted(9, 9));
    MainQueue::shared().drain();
    // The store keeps the finished drawing even though no scene is left to show it.
    EXPECT_TRUE(CustomPropStore::Store::shared().ready("scene-test|moon-bell"));
}

// Replies of the service as recorded for three props (shape programs of ten shapes or more).
const std::map<std::string, std::string> recorded {
    { "Lantern Post", "size 14 40\nrect 6 8 2 31 metal\nrect 4 37 6 3 stone\nrect 3 2 8 8 metal:dark\nrect 4 3 6 6 glow\nline 1 metal 3,2 7,0 11,2\n"
                      "dot 7 0 gold\nrect 2 10 10 1 metal\nrect 5 18 4 1 metal:dark\nrect 5 26 4 1 metal:dark\ndot 6 5 yellow\ndot 8 5 yellow" },
    { "Mushroom House", "size 40 44\nrect 10 22 20 21 wood:light\nellipse 20 18 19 12 red\nellipse 11 14 3 2 white\nellipse 25 10 4 3 white\n"
                        "ellipse 31 18 3 2 white\nrect 17 31 6 12 wood:dark\ndot 21 37 gold\nrect 12 26 4 4 glass\nrect 25 26 4 4 glass\n"
                        "rect 8 42 24 2 moss\nline 1 wood:dark 12,22 28,22" },
    { "Stone Well", "size 30 34\nline 2 wood 5,30 5,8\nline 2 wood 24,30 24,8\npoly wood 1,10 15,1 28,10 28,12 1,12\n"
                    "poly wood:dark 4,12 26,12 24,14 6,14\nrect 3 20 24 13 stone\nellipse 15 20 12 4 stone:light\n"
                    "ellipse 15 20 9 2 water:dark\nline 1 bark 15,12 15,19\nrect 13 17 4 3 wood\ndot 15 5 gold" },
};

// The fake service: each prop's recorded reply to the main model; the draft model is refused.
test::LoopbackServer::Script answer(const std::string& request)
{
    // The body starts after the blank line that ends the headers; the 4 skips its two line breaks.
    nlohmann::json body = nlohmann::json::parse(request.substr(request.find("\r\n\r\n") + 4));
    std::string user = body["messages"][0]["content"];
    // Refusing the draft model leaves the main model's recorded reply as the one source of a
    // drawing.
    if (body["model"] == "claude-haiku-5-5")
        return { test::LoopbackServer::Step::send(test::LoopbackServer::head(401, "text/plain") + "no") };
    for (const auto& [name, reply] : recorded) {
        // The prompt names its prop after "Draw: ", which picks the reply. A prompt that matches
        // no name falls through to the 400 below, so it ends in an error and not in a wait.
        if (user.find("Draw: " + name) != std::string::npos) {
            using namespace test::ServiceEvents;
            return { test::LoopbackServer::Step::send(ok() + start(300) + delta(reply) + usage(200)) };
        }
    }
    return { test::LoopbackServer::Step::send(test::LoopbackServer::head(400, "text/plain") + "unknown") };
}

// A lit world of three drawn custom props, each subscribed to the shared store; its picture goes
// to $DIORAVEL_LOOK/<name>.png when that is set, to be looked at.
struct ThreeProps {
    std::shared_ptr<HalfWorldScene> scene;
    std::vector<std::string> keys;
    // Counts finished drawings. The callbacks hold their own share of it, so one that comes after
    // this object is gone still writes to a living counter.
    std::shared_ptr<int> finals = std::make_shared<int>(0);

    ThreeProps(const std::string& world, const std::vector<std::string>& names)
    {
        Theme theme = test::plainTheme();
        std::vector<PlacedItem> items;
        for (std::size_t i = 0; i < names.size(); ++i) {
            LayoutPlan::CustomProp prop { names[i], "", 0, 0, "medium", {} };
            // Keys are kept in the order of the names, so that the store can be asked for each
            // prop later.
            keys.push_back(CustomPropStore::key(world, prop));
            // The x positions are 50, 110 and 170, which spreads three props over a world 224
            // wide.
            items.push_back({ CustomPropStore::Store::shared().art(prop, world, PaintContext::of(theme.spec), false), 50.0 + 60.0 * double(i), 90 });
        }
        // 14 by 8 tiles of 16 make 224 by 128, the size given to the scene below, so the picture
        // shows the whole world.
        auto map = std::make_shared<WorldMap>(theme, 16, 14, 8);
        map->spawn = { 20, 110 };
        HalfWorldSettings settings;
        settings.plugins = { std::make_shared<CustomPropsPlugin>(items) };
        // A fixed hour keeps the light of the picture independent of when the test runs.
        settings.clock = std::make_shared<FixedSkyClock>(13);
        scene = std::make_shared<HalfWorldScene>(Size { 224, 128 }, theme, map, settings);
        scene->avatar().presetCharacters = std::vector<Hero> { Hero::wanderer() };
        scene->didMove();
        for (const std::string& key : keys)
            CustomPropStore::Store::shared().request(key, [finals = finals](const PropArt&, bool final) { *finals += final; });
    }

    void look(const std::string& name) const
    {
        const char* folder = std::getenv("DIORAVEL_LOOK");
        if (!folder)
            return;
        // Twenty steps take the scene time from 0 to 0.95 s.
        for (int frame = 0; frame < 20; ++frame)
            scene->step(0.05 * frame); // drawn art fades in
        Result<Image> picture = Renderer().render(*scene, 224 * 3, 128 * 3, 3);
        ASSERT_TRUE(picture);
        ASSERT_TRUE(ImageIO::writePng(std::filesystem::path(folder) / (name + ".png"), *picture));
    }
};

TEST_F(SceneCustomProps, AWorldOfThreeDrawnProps)
{
    // SetUp has installed the hook that merely stores callbacks; this puts the default one in its
    // place for this test, and TearDown clears it again.
    CustomPropHook::installDefault();
    WorkerPool pool(MainQueue::shared(), 0);
    test::LoopbackServer server(answer);
    // The service keeps pointers to the local pool and the address of the local server, so it has
    // to be reset before this function returns.
    CustomProps::setService(server.url(), &MainQueue::shared(), &pool);
    CustomProps::setApiKey([] { return std::optional<std::string>("sk-look"); });
    std::vector<std::string> names { "Lantern Post", "Mushroom House", "Stone Well" };
    {
        ThreeProps world("three", names);
        // Taken before the main queue runs, so the props still show their placeholders.
        world.look("drawn-props-interim");
        ASSERT_TRUE(test::runUntil(MainQueue::shared(), [&] { return *world.finals == 3; }));
        const auto& sprites = world.scene->props().sprites();
        for (const std::string& key : world.keys) {
            std::optional<PropArt> drawn = CustomPropStore::Store::shared().ready(key);
            ASSERT_TRUE(drawn) << key;
            EXPECT_GT(drawn->canvas->width(), 10) << key;
            // A sprite of the drawing's size shows that the art reached the scene as well as the
            // store.
            EXPECT_TRUE(std::ranges::any_of(sprites, [&](const auto& s) { return s->size().width == drawn->canvas->width() && s->size().height == drawn->canvas->height(); })) << key;
        }
        world.look("drawn-props");
    }
    // Drafts lose the race and are cancelled, so whether their requests reach the server varies:
    // count the main drawings.
    auto mainRequests = [&] {
        std::vector<std::string> requests = server.requests();
        return std::ranges::count_if(requests, [](const std::string& r) { return r.find("claude-sonnet-5-5") != std::string::npos; });
    };
    std::ptrdiff_t asked = mainRequests();
    // One request for each prop: the scene and the counter listen to the same key without causing
    // a second drawing.
    EXPECT_EQ(asked, 3);

    // The next run reads them from the props folder: no request.
    CustomPropStore::Store restarted(MainQueue::shared(), CustomPropStore::propsFolder());
    for (const std::string& name : names)
        EXPECT_TRUE(restarted.ready(CustomPropStore::key("three", { name, "", 0, 0, "medium", {} }))) << name;
    EXPECT_EQ(mainRequests(), asked);

    // Offline, props never drawn fall back to the catalog's drawings of their names.
    test::ScopedEnv offline("HAVRELLE_OFFLINE", "");
    // Replaces the fixed key by the default lookup once the offline variable is set. The count of
    // main requests below shows that none is sent from here on.
    CustomProps::setApiKey(CustomProps::defaultKey);
    {
        // Another world name and new prop names give new keys, so no drawing of the first world
        // can answer for them.
        ThreeProps world("offline", { "Barrel", "Lantern", "Crate" });
        // A fallback counts as a final drawing, so the counter gets to 3 without the service.
        ASSERT_TRUE(test::runUntil(MainQueue::shared(), [&] { return *world.finals == 3; }));
        for (const std::string& key : world.keys)
            EXPECT_GT(CustomPropStore::Store::shared().ready(key)->canvas->width(), 1) << key;
        world.look("catalog-fallbacks-offline");
    }
    EXPECT_EQ(mainRequests(), asked);
    // Transfers that were cancelled may still be winding down. They have to end before the server
    // and the pool are destroyed.
    EXPECT_TRUE(test::runUntil(MainQueue::shared(), [] { return HttpStream::activeTransfers() == 0; }));
    // Drops the pointers to the local pool and the server's address while both still exist, so
    // that nothing later in the process uses them.
    CustomProps::setService({}, nullptr, nullptr);
    CustomProps::setFallback({});
}

}
}
