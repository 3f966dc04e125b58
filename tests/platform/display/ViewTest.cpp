/*
 * Runs a View inside a headless window on a virtual clock and checks what it draws, when it draws
 * and what reaches its surface. Time passes just when a test advances the queue; that steps the
 * scene, draws a frame and leaves the picture in the window's lastFrame, which tests compare with
 * a separate render. The fixture's screen is 40 by 30 points at scale 2, hence the 80 by 60 pixels
 * throughout. Other tests cover frame rates, scene changes, occlusion, display events, and
 * surfaces that keep their buffer between frames.
 */
#include "TestScene.h"

#include "platform/display/Surface.h"
#include "platform/display/View.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/display/headless/HeadlessScreens.h"
#include "platform/display/headless/HeadlessWindow.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/stage/CameraNode.h"
#include "platform/stage/PostEffect.h"
#include "platform/stage/RenderFilter.h"
#include "platform/stage/ShownArt.h"

#include <gtest/gtest.h>

#include <thread>

using namespace dioravel;
using dioravel::test::CountingScene;

namespace {

constexpr double frameInterval = 1.0 / View::maxFramesPerSecond;

struct HeadlessView : ::testing::Test {
    // The order of these members matters: the queue uses the clock, the display the queue, and the
    // window comes from the display. They are destroyed in reverse, so the window goes before what
    // it was built on.
    VirtualClock clock { 100 };
    MainQueue queue { clock };
    HeadlessDisplay display { queue, { Screen { { 0, 0, 40, 30 }, { 0, 0, 40, 30 }, 2, "headless-0" } } };
    std::unique_ptr<Window> window = display.makeWindow(display.screens().front());
    std::shared_ptr<CountingScene> scene = std::make_shared<CountingScene>(Size { 40, 30 });

    HeadlessWindow& headless() { return static_cast<HeadlessWindow&>(*window); }
};

}

TEST_F(HeadlessView, WindowShowsWhatTheRendererDraws)
{
    window->orderFront();
    window->view().presentScene(scene);
    // Presenting a scene draws nothing by itself; the first picture comes with the next frame of
    // the queue.
    EXPECT_TRUE(headless().lastFrame().empty());
    queue.advance(frameInterval);

    const Image& frame = headless().lastFrame();
    ASSERT_EQ(frame.width, 80);
    ASSERT_EQ(frame.height, 60);
    EXPECT_EQ(scene->updates, 1);
    EXPECT_DOUBLE_EQ(scene->lastTime, 100 + frameInterval);
    auto rendered = window->view().render();
    ASSERT_TRUE(rendered.ok()) << rendered.error().message;
    EXPECT_EQ(frame, *rendered);
    Renderer renderer;
    EXPECT_EQ(frame, *renderer.render(*scene, 80, 60, 2));
    // The background and the orange block, at the scale of the screen.
    EXPECT_EQ(frame.pixel(0, 0)[0], 51);
    // Colour parts are scaled to bytes: 0.6 * 255 = 153 for blue, as 0.2 * 255 = 51 for red.
    EXPECT_EQ(frame.pixel(0, 30)[2], 153);
    // The block starts at (40 / 8, 30 / 5) = (5, 6) points, so at pixel column 10 and 12 rows
    // above the bottom. Its lowest row is 60 - 12 - 1 = 47, which makes this its bottom-left pixel
    // and column 9 still background.
    EXPECT_EQ(frame.pixel(10, 47)[0], 255);
    EXPECT_EQ(frame.pixel(10, 47)[1], 128);
    EXPECT_EQ(frame.pixel(9, 47)[0], 51);
}

TEST_F(HeadlessView, PausedViewRunsNothing)
{
    View& view = window->view();
    window->orderFront();
    view.setPaused(true);
    view.presentScene(scene);
    queue.advance(1);
    EXPECT_EQ(scene->updates, 0);
    EXPECT_EQ(scene->mover->position(), (Point { 0, 0 }));
    EXPECT_EQ(view.frameCount(), 0u);
    EXPECT_TRUE(headless().lastFrame().empty());

    view.setPaused(false);
    // The extra half interval keeps the end of the advance away from a frame's own time, where
    // rounding could add or drop a frame.
    queue.advance(1 + frameInterval / 2);
    // Exactly one second's frames: the second spent paused is not caught up.
    EXPECT_EQ(scene->updates, View::maxFramesPerSecond);
    EXPECT_EQ(view.frameCount(), std::uint64_t(View::maxFramesPerSecond));
    Point moved = scene->mover->position();
    // The mover goes 1 point every 0.1 seconds, so about 10 in this second; the bound leaves room
    // for the timing of the first and last frames.
    EXPECT_GT(moved.x, 8);

    view.setPaused(true);
    queue.advance(5);
    EXPECT_EQ(scene->updates, View::maxFramesPerSecond);
    EXPECT_EQ(scene->mover->position(), moved);
}

TEST_F(HeadlessView, FrameRateIsClampedAndFollowed)
{
    View& view = window->view();
    view.presentScene(scene);
    struct Case {
        int asked;
        int kept;
    };
    for (Case c : { Case { 10, 10 }, Case { 0, 1 }, Case { 120, View::maxFramesPerSecond }, Case { 5, 5 } }) {
        view.setPreferredFramesPerSecond(c.asked);
        EXPECT_EQ(view.preferredFramesPerSecond(), c.kept);
        int before = scene->updates;
        // Two seconds and half a frame at the rate kept. For 10 a second that is 2.05 seconds and
        // 20 updates, for the 1 that 0 is raised to it is 2.5 seconds and 2 updates.
        queue.advance(2 + 0.5 / c.kept);
        EXPECT_EQ(scene->updates - before, 2 * c.kept) << c.asked;
    }
}

// A scene may ask for fewer frames than the view draws, from any step on; never for more.
TEST_F(HeadlessView, SceneMayAskForFewerFrames)
{
    View& view = window->view();
    view.presentScene(scene);
    struct Case {
        int wanted;
        int preferred;
        int drawn;
    };
    // The lower of the two rates wins, and a wanted rate of 0 means no wish: 10 of 30 gives 10, 10
    // of 5 gives 5, 0 of 30 gives 30.
    for (Case c : { Case { 10, 30, 10 }, Case { 0, 30, 30 }, Case { 60, 30, 30 }, Case { 20, 30, 20 }, Case { 10, 5, 5 },
             Case { 0, 30, 30 } }) {
        view.setPreferredFramesPerSecond(c.preferred);
        scene->wantedFramesPerSecond = c.wanted;
        // The rate changes after the next frame.
        queue.advance(0.5);
        EXPECT_EQ(view.framesPerSecond(), c.drawn) << c.wanted << " of " << c.preferred;
        int before = scene->updates;
        queue.advance(2);
        // The two seconds may begin anywhere between two frames, so one frame more or less is
        // allowed.
        EXPECT_NEAR(scene->updates - before, 2 * c.drawn, 1) << c.wanted << " of " << c.preferred;
    }
}

TEST_F(HeadlessView, NewSceneReplacesTheOld)
{
    View& view = window->view();
    view.presentScene(scene);
    queue.advance(frameInterval);
    auto second = std::make_shared<CountingScene>(Size { 20, 15 });
    second->backgroundColor = { 1, 0, 0, 1 };
    // A scene of 20 by 15 at zoom 4 fills the same 80 by 60 pixels as the first one at 2.
    view.presentScene(second, 4);
    EXPECT_EQ(view.zoom(), 4);
    queue.advance(3 * frameInterval + frameInterval / 2);
    EXPECT_EQ(scene->updates, 1);
    EXPECT_EQ(second->updates, 3);
    EXPECT_EQ(headless().lastFrame().pixel(40, 30)[0], 255);

    // Without a scene the updates stop and render() reports an error instead of giving an empty
    // image.
    view.presentScene(nullptr);
    queue.advance(1);
    EXPECT_EQ(second->updates, 3);
    EXPECT_FALSE(view.render().ok());
}

// A scene drawn ahead on another thread, as a world switch does, is swapped in with the renderer
// that drew it: the first frame composes only what moved since (the post effect runs over no
// more), and it and the frames after it are what whole renders give.
TEST_F(HeadlessView, ASceneDrawnAheadGoesOnFromThatFrame)
{
    View& view = window->view();
    window->orderFront();
    view.presentScene(scene);
    queue.advance(frameInterval);
    auto next = std::make_shared<CountingScene>(Size { 40, 30 });
    long long postPixels = 0;
    auto post = std::make_shared<PostEffect>();
    // Tells the renderer that the effect's result hangs on its source alone, so it need not run
    // over the whole picture when time moves on.
    post->dependsOnTimeOrCamera = false;
    post->function = [&postPixels](const PostEffectContext& context, const Image& source, Image& target) {
        for (const PixelBox& box : context.regions) {
            postPixels += box.area();
            for (int y = box.top; y < box.bottom; ++y)
                std::copy_n(source.pixel(box.left, y), std::size_t(box.width()) * 4, target.pixel(box.left, y));
        }
    };
    next->postEffect = post;
    std::unique_ptr<Renderer> drawn;
    // Joined at once, so the references it captures stay valid and the renderer is there before
    // the test goes on.
    std::thread([&] { drawn = View::drawAhead(*next, view.frameShape()); }).join();
    ASSERT_TRUE(drawn);

    view.presentScene(next, 0, std::move(drawn));
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        // Also drops the pixels counted while the scene was drawn ahead, when the effect was
        // already attached.
        postPixels = 0;
        queue.advance(frameInterval);
        // Must be read before the full render below, which runs the same effect and adds to the
        // same count.
        EXPECT_LT(postPixels, 40 * 30 / 4);
        EXPECT_EQ(headless().lastFrame(), *Renderer().render(*next, 80, 60, 2));
    }
    // One update for each frame shown: drawing ahead does not update the scene.
    EXPECT_EQ(next->updates, 3);
}

TEST_F(HeadlessView, ViewOutsideAWindowOnlyRendersOnDemand)
{
    View view({ 40, 30 }, 2, queue);
    view.presentScene(scene);
    queue.advance(1);
    EXPECT_EQ(scene->updates, 0);
    auto image = view.render();
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image->width, 80);
    EXPECT_EQ(image->height, 60);
}

TEST_F(HeadlessView, OcclusionFollowsShowingAndCovering)
{
    int changes = 0;
    window->onOcclusionChanged([&] { ++changes; });
    EXPECT_FALSE(window->isVisible());
    window->orderFront();
    EXPECT_TRUE(window->isVisible());
    headless().setCovered(true);
    EXPECT_FALSE(window->isVisible());
    window->orderOut();
    headless().setCovered(false);
    EXPECT_FALSE(window->isVisible());
    window->orderFront();
    EXPECT_TRUE(window->isVisible());
    // The three changes are showing, covering and showing again. Ordering out a covered window and
    // uncovering one that is out leave isVisible() false, so they are not reported.
    EXPECT_EQ(changes, 3);
}

TEST_F(HeadlessView, ScreenChangesAndClicksReachTheirHandlers)
{
    int changes = 0;
    std::vector<Click> clicks;
    display.onScreensChanged([&] { ++changes; });
    display.onClick([&](const Click& click) { clicks.push_back(click); });
    // Setting the same screens again is no change, so the handler stays silent.
    display.setScreens(display.screens());
    EXPECT_EQ(changes, 0);
    display.setScreens(*HeadlessScreens::parse("800x600@1,1024x768@1"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(display.screens().size(), 2u);
    display.click({ { 5, 6 }, Click::Button::Right, 2 });
    EXPECT_EQ(clicks, (std::vector<Click> { { { 5, 6 }, Click::Button::Right, 2 } }));
    display.setPointerLocation({ 7, 8 });
    EXPECT_EQ(display.pointerLocation(), (Point { 7, 8 }));
}

namespace {

// Keeps one buffer, as a window's shared image does, and notes what each frame shows.
struct KeptSurface final : Surface {
    Image pixels = Image::blank(80, 60);
    bool drawn = false;
    std::vector<std::vector<PixelBox>> shown;

    std::optional<DeviceBuffer> beginFrame() override
    {
        // The first frame reports that the buffer holds nothing usable, which makes the view draw
        // it whole; later ones let it draw just what changed.
        bool holds = drawn;
        drawn = true;
        return DeviceBuffer { pixels.pixels.data(), 80, 60, 80 * 4, PixelOrder::rgba, holds };
    }
    // Copies the boxes, since the span does not own them and the test reads them after later
    // frames.
    void endFrame(std::span<const PixelBox> changed) override { shown.emplace_back(changed.begin(), changed.end()); }
};

}

TEST_F(HeadlessView, StillSceneShowsNothingAfterItsFirstFrame)
{
    View view({ 40, 30 }, 2, queue);
    auto still = std::make_shared<Scene>(Size { 40, 30 });
    still->addChild(std::make_shared<SpriteNode>(Color { 1, 0, 0, 1 }, Size { 4, 4 }));
    KeptSurface surface;
    view.setSurface(&surface);
    view.presentScene(still);
    queue.advance(10 * frameInterval + frameInterval / 2);
    EXPECT_EQ(view.frameCount(), 10u);
    // The view counts ten frames, but those that change nothing never reach endFrame.
    ASSERT_EQ(surface.shown.size(), 1u);
    EXPECT_EQ(surface.shown[0], (std::vector<PixelBox> { { 0, 0, 80, 60 } }));

    // The moving sprite of a counting scene is shown every frame, and only around it.
    view.presentScene(scene);
    queue.advance(3 * frameInterval);
    ASSERT_EQ(surface.shown.size(), 4u);
    // Entry 0 is the still scene and entry 1 the first frame of the new one, so the small changes
    // start at entry 2.
    for (std::size_t i = 2; i < surface.shown.size(); ++i) {
        long long area = 0;
        for (const PixelBox& box : surface.shown[i])
            area += box.area();
        EXPECT_GT(area, 0);
        EXPECT_LT(area, 80 * 60 / 4);
    }
    // The surface is declared after the view and is destroyed first, so it is detached while both
    // exist.
    view.setSurface(nullptr);
}

// The wallpaper sync copies a frame's art instead of rendering the scene again: the copy scaled up
// must be the picture the window shows and render() gives, also at a zoom with the view lying
// between art pixels, and there must be none while the renderer's art shows anything else.
TEST_F(HeadlessView, TheLastFrameCopiesAsTheWindowShowsIt)
{
    struct Case {
        int zoom;
        Point camera;
    };
    for (Case c : { Case { 2, { 20, 15 } }, Case { 3, { 7.5, 5.5 } }, Case { 4, { 10.3, 3.2 } } }) {
        SCOPED_TRACE(c.zoom);
        View& view = window->view();
        // Dividing by the zoom keeps the view at 80 by 60 pixels: at zoom 3 the scene is about
        // 26.7 by 20 points.
        auto shown = std::make_shared<CountingScene>(Size { 80.0 / c.zoom, 60.0 / c.zoom });
        auto camera = std::make_shared<CameraNode>();
        camera->setPosition(c.camera);
        shown->addChild(camera);
        shown->camera = camera;
        window->orderFront();
        view.presentScene(shown, c.zoom);
        ShownArt art;
        EXPECT_EQ(view.lastFrameBytes(), 0u);
        // There is nothing to copy until the presented scene has had a frame, also in later
        // rounds, where the scene before it had one.
        EXPECT_FALSE(view.copyLastFrame(art));
        queue.advance(frameInterval);

        ASSERT_GT(view.lastFrameBytes(), 0u);
        ASSERT_TRUE(view.copyLastFrame(art));
        EXPECT_EQ(art.art.pixels.size(), view.lastFrameBytes());
        EXPECT_EQ(art.picture(), headless().lastFrame());
        EXPECT_EQ(art.picture(), view.render().value());

        // A filtered render leaves part of the scene in the art.
        ASSERT_TRUE(view.render(RenderFilter::layer("none")).ok());
        EXPECT_FALSE(view.copyLastFrame(art));
        EXPECT_EQ(view.lastFrameBytes(), 0u);
        // The next ordinary frame fills the art with the whole scene again, which makes it fit to
        // copy.
        queue.advance(frameInterval);
        EXPECT_TRUE(view.copyLastFrame(art));
    }
}
