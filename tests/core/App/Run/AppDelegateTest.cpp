/*
 * Launches the app delegate on headless screens, two unless a test changes them, and checks its
 * windows, scenes, printed lines and calls to recorded parts. Options, defaults and services are
 * set before the launch, which reads them; after it the tests drive the delegate through screen
 * changes, covering, reloads and hand-advanced queue time. Delays are therefore checked exactly,
 * just before and at their end. The last group also takes over scene preparation, so that a world
 * change can be stopped halfway and its old and new scenes compared.
 */
#include "core/App/Scenes/HalfWorldScenes.h"
#include "core/App/Settings/WallpaperWorld.h"
#include "core/HalfWorld/Scene/HalfWorldScene.h"
#include "tests/core/App/Run/RecordedParts.h"
#include "tests/core/App/Run/WallpaperFixture.h"

#include "platform/base/Log.h"
#include "platform/image/Image.h"

#include <functional>
#include <string>
#include <utility>

namespace dioravel::testing {
namespace {

using Lines = std::vector<std::string>;

// The first line printed by a launch that falls back to the side view with no world chosen in the
// defaults. Whole logs are compared, so an additional or repeated line fails the tests too.
const std::string standInLine = "The Village world is not available yet; showing the side-view placeholder world.";
const std::string banner = "Dioravel running. Ctrl+C to stop.";

using AppDelegateLaunch = WallpaperTest;

TEST_F(AppDelegateLaunch, OneWindowPerScreenWithThePlaceholdersAndTheBanner)
{
    AppDelegate& app = launch();
    auto screens = display.screens();
    ASSERT_EQ(app.windows().size(), screens.size());
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const WallpaperWindow& window = *app.windows()[i];
        // Windows stand in the order of the display's screens; later tests rely on this when they
        // pair windows()[i] with headless(i).
        EXPECT_EQ(window.targetScreen(), screens[i]);
        EXPECT_EQ(window.skView().scene(), window.scene());
        EXPECT_NE(window.scene(), nullptr);
        EXPECT_FALSE(window.skView().isPaused());
        EXPECT_EQ(window.skView().preferredFramesPerSecond(), 30);
    }
    EXPECT_FALSE(app.world()->generated);
    EXPECT_FALSE(app.avatarSet()->frames(AvatarAnim::walk).empty());
    // The stand-in is told once, not once per screen.
    EXPECT_EQ(log.lines, (Lines { standInLine, banner }));
    // No exit status exists while the app runs. It gets one on interrupt, as the test of the later
    // parts shows.
    EXPECT_FALSE(app.exitStatus());
}

TEST_F(AppDelegateLaunch, ThePartsNotThereYetAreNamedWhenAskedFor)
{
    struct Case {
        const char* name;
        // Turns on the single flag under test in options that have just been reset.
        void (*set)(RunFlags&);
        std::string line;
    } cases[] = {
        { "sync", [](RunFlags& f) { f.syncWallpaperMode = true; },
            "--sync-wallpaper is not available yet: this build has no wallpaper sync." },
        { "errands", [](RunFlags& f) { f.errandsMode = true; },
            "--errands is not available yet: this build has no desktop errands." },
        { "studio", [](RunFlags& f) { f.studioMode = true; }, "--studio is not available yet: this build has no studio." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is launched once per case, so the lines of the previous launch have to go
        // before the whole log is compared.
        log.lines.clear();
        options = {};
        c.set(options.flags);
        launch();
        EXPECT_EQ(log.lines, (Lines { standInLine, c.line, banner }));
    }
}

TEST_F(AppDelegateLaunch, DebugModeNamesEachWindowAndMarksTheBanner)
{
    options.flags.debugMode = true;
    Log::setDebug(true);
    launch();
    // Windows are counted from 1 but headless screens from 0, so window 1 is on headless-0. The
    // window lines come before the banner.
    EXPECT_EQ(log.lines, (Lines { standInLine, "[havrelle] wallpaper window 1 on headless-0", "[havrelle] wallpaper window 2 on headless-1", "Dioravel running (debug). Ctrl+C to stop." }));
}

TEST_F(AppDelegateLaunch, TheStandInNamesTheChosenWorld)
{
    defaults.setString("wallpaperWorld", "lake");
    launch();
    EXPECT_EQ(log.lines.front(), "The Lake world is not available yet; showing the side-view placeholder world.");
}

// A world folder that could not be loaded has said so itself; the chosen world is not the reason.
TEST_F(AppDelegateLaunch, AGivenWorldFolderIsNotCalledTheChosenWorld)
{
    options.flags.startWorldFolder = (folder / "absent").string();
    launch();
    EXPECT_EQ(log.lines, (Lines { "Could not load world from " + (folder / "absent").string() + ": there is no folder " + (folder / "absent").string() + ". Using the placeholder world.", banner }));
}

// Follows one run from launch to shutdown with every recorded part present. All parts write into
// the same list, so comparing it checks the order between parts as well as the calls themselves.
TEST_F(AppDelegateLaunch, WiresTheLaterPartsItHas)
{
    Calls calls;
    RecordedSync sync(calls);
    RecordedDesktop desktop(calls);
    RecordedStudio studio(calls);
    RecordedVoice voice(calls);
    services.sync = &sync;
    services.desktop = &desktop;
    services.studio = &studio;
    services.voice = &voice;
    options.flags.syncWallpaperMode = true;
    options.flags.errandsMode = true;
    options.voiceTest = "what a day";

    AppDelegate& app = launch();
    // The order of the launch: icons and errand wiring for both windows, then sync, errands, the
    // studio and the voice. The voice test itself is not among them, as it waits for its delay.
    const Lines launched { "icons 2", "rewire 2", "sync on", "errands", "studio", "voice connected" };
    EXPECT_EQ(calls, launched);
    // The sync holds the windows weakly, so it has to lock them before use and does not keep them
    // alive.
    ASSERT_TRUE(sync.windows.lock());
    EXPECT_EQ(sync.windows.lock()->shownWindows().size(), 2u);
    EXPECT_EQ(log.lines, (Lines { standInLine, banner }));

    // Stops 0.01 s short of the delay, where nothing may have been added; the next 0.01 s
    // completes it and the words are spoken.
    queue.advance(AppDelegate::voiceTestDelay - 0.01);
    EXPECT_EQ(calls, launched);
    queue.advance(0.01);
    EXPECT_EQ(calls.back(), "voice what a day");

    // Going from two screens to one repeats only the per-window wiring, now with a count of 1, and
    // has the sync write again. Sync, errands, studio and voice are not started a second time.
    display.setScreens(headlessScreens("20x10@1"));
    Lines rebuilt = launched;
    rebuilt.insert(rebuilt.end(), { "voice what a day", "icons 1", "rewire 1", "write screens changed" });
    EXPECT_EQ(calls, rebuilt);

    // Reloading a single window also leads to a sync write, but only after snapshotPassDelay;
    // until then the last call is still the one from the screen change.
    app.windows()[0]->reload(*app.world(), *app.avatarSet(), false);
    queue.advance(WallpaperWindow::snapshotPassDelay - 0.01);
    EXPECT_EQ(calls.back(), "write screens changed");
    queue.advance(0.01);
    EXPECT_EQ(calls.back(), "write scene swap");

    // An interrupt stops the sync before anything is destroyed and sets exit status 0, which
    // counts as a normal end.
    app.interrupt();
    EXPECT_EQ(calls.back(), "stop");
    EXPECT_EQ(app.exitStatus(), 0);

    // The sync outliving the delegate finds no windows.
    delegate.reset();
    EXPECT_FALSE(sync.windows.lock());
}

// --fish shows the lake through the studio host's world switch, so it must come after the host;
// fishing refused (errands not allowed) leaves the world as it was and says why.
TEST_F(AppDelegateLaunch, FishModeShowsTheLakeThroughTheWorldSwitchUnlessFishingIsRefused)
{
    for (bool refused : { false, true }) {
        SCOPED_TRACE(refused ? "refused" : "allowed");
        Calls calls;
        RecordedStudio studio(calls);
        RecordedDesktop desktop(calls);
        if (refused)
            desktop.refusal = "Fishing is off: not allowed.";
        services.studio = &studio;
        services.desktop = &desktop;
        options.flags.fishMode = true;
        log.lines.clear();
        launch();
        // These calls are expected in both passes, so fishing is asked for even when it will be
        // refused. Only the final "show lake" depends on the answer.
        const Lines wired { "icons 2", "rewire 2", "studio", "fish" };
        Lines shown = wired;
        shown.push_back("show lake");
        EXPECT_EQ(calls, refused ? wired : shown);
        EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "Fishing is off: not allowed."), refused ? 1 : 0);
    }
}

// Errands are wanted when manual errands are on, or when auto sort is on and not turned off for
// this run. In the third row the run's override cancels auto sort, giving no errands; in the
// fourth the same override is set, but manual errands still start them.
TEST_F(AppDelegateLaunch, ErrandsStartWhenEitherSwitchIsOn)
{
    struct Case {
        bool autoSort;
        bool manual;
        bool autoSortOffThisRun;
        bool wanted;
    } cases[] = {
        { false, false, false, false },
        { true, false, false, true },
        { true, false, true, false },
        { false, true, true, true },
    };
    for (const Case& c : cases) {
        // Names the failing row by its three switches as digits: "101" is auto sort on, manual
        // off, override on.
        SCOPED_TRACE(std::to_string(c.autoSort) + std::to_string(c.manual) + std::to_string(c.autoSortOffThisRun));
        defaults.setBoolean("havrelle.autoSort", c.autoSort);
        defaults.setBoolean("havrelle.manualErrands", c.manual);
        options.flags.autoSortOffThisRun = c.autoSortOffThisRun;
        Calls calls;
        RecordedDesktop desktop(calls);
        services.desktop = &desktop;
        launch();
        EXPECT_EQ(std::ranges::count(calls, "errands"), c.wanted ? 1 : 0);
    }
}

TEST_F(AppDelegateLaunch, TheVoiceTestSaysItIsNotThereYet)
{
    options.voiceTest = "hello";
    launch();
    queue.advance(AppDelegate::voiceTestDelay);
    // The banner closes the launch output, so finding this line last shows that it is printed when
    // the delay ends and not during the launch.
    EXPECT_EQ(log.lines.back(), "--voice-test is not available yet: this build has no voice mood.");
}

using AppDelegateScreens = WallpaperTest;

TEST_F(AppDelegateScreens, AChangeRebuildsEveryWindowWithTheSameWorld)
{
    AppDelegate& app = launch();
    // The address is kept, not a copy, so the later comparison shows that the delegate still holds
    // the very same world object and did not load an equal one.
    const WorldPlanes* world = &*app.world();
    const WallpaperWindow* first = app.windows()[0].get();
    // Holding the old scene keeps its memory in use, so a new scene cannot turn up at the same
    // address and be mistaken for it.
    auto firstScene = first->scene();
    auto screens = headlessScreens("32x20@1,16x10@2,8x8@1");
    display.setScreens(screens);

    ASSERT_EQ(app.windows().size(), 3u);
    for (std::size_t i = 0; i < screens.size(); ++i)
        EXPECT_EQ(app.windows()[i]->targetScreen(), screens[i]);
    // The unchanged screen gets a new window and scene too.
    EXPECT_NE(app.windows()[0]->scene(), firstScene);
    // Two scenes from the launch and three from the change, 2 + 3 = 5: each window gets exactly
    // one scene.
    EXPECT_EQ(scenesMade, 5);
    EXPECT_EQ(&*app.world(), world);

    display.setScreens({});
    EXPECT_TRUE(app.windows().empty());
    EXPECT_EQ(log.lines, (Lines { standInLine, banner }));
}

TEST_F(AppDelegateScreens, TheOldWindowsStopDrawing)
{
    AppDelegate& app = launch();
    queue.advance(0.5);
    auto oldScene = app.windows()[0]->scene();
    // Something besides the test must hold the scene at this point, or the count of 1 at the end
    // would prove nothing.
    ASSERT_GT(oldScene.use_count(), 1);
    display.setScreens(headlessScreens("32x20@1"));
    // Only the test holds the old scene now: no view presents it.
    EXPECT_EQ(oldScene.use_count(), 1);
}

using AppDelegatePause = WallpaperTest;

TEST_F(AppDelegatePause, ACoveredWindowStopsDrawingUntilUncovered)
{
    AppDelegate& app = launch();
    // Lets a second pass before covering, since occlusion is not acted on until pauseCheckDelay
    // has gone by after a reload.
    queue.advance(1.0);
    View& covered = app.windows()[0]->skView();
    View& other = app.windows()[1]->skView();
    headless(0).setCovered(true);
    EXPECT_TRUE(covered.isPaused());
    EXPECT_FALSE(other.isPaused());

    auto frames = covered.frameCount();
    auto otherFrames = other.frameCount();
    queue.advance(1.0);
    EXPECT_EQ(covered.frameCount(), frames);
    // One second at 30 frames per second is 30 frames; one fewer is accepted for where the second
    // begins between two frames.
    EXPECT_GE(other.frameCount(), otherFrames + 29);

    headless(0).setCovered(false);
    EXPECT_FALSE(covered.isPaused());
}

// The same covering as in the test above, but in debug mode it must not pause the view.
TEST_F(AppDelegatePause, DebugModeKeepsACoveredWindowRunning)
{
    options.flags.debugMode = true;
    AppDelegate& app = launch();
    headless(0).setCovered(true);
    EXPECT_FALSE(app.windows()[0]->skView().isPaused());
}

TEST_F(AppDelegatePause, UserPausedStopsEveryView)
{
    // The flag is static, so it applies to both windows and can be set before any window exists.
    WallpaperWindow::userPaused = true;
    AppDelegate& app = launch();
    queue.advance(1.0);
    for (const auto& window : app.windows()) {
        EXPECT_TRUE(window->skView().isPaused());
        EXPECT_EQ(window->skView().frameCount(), 0u);
    }
    WallpaperWindow::userPaused = false;
    // Asks one window to look at the cleared flag again; its view must then run without a reload.
    app.windows()[1]->updatePause();
    EXPECT_FALSE(app.windows()[1]->skView().isPaused());
}

// A reload starts a grace period in which a covered window still draws. The window here is covered
// before the reload, and its view pauses only once pauseCheckDelay has fully passed, without any
// new change in covering.
TEST_F(AppDelegatePause, OcclusionCountsOnlyAfterTheDelayFollowingAReload)
{
    AppDelegate& app = launch();
    WallpaperWindow& window = *app.windows()[0];
    headless(0).setCovered(true);
    window.reload(*app.world(), *app.avatarSet(), false);
    EXPECT_FALSE(window.skView().isPaused());
    queue.advance(WallpaperWindow::pauseCheckDelay - 0.01);
    EXPECT_FALSE(window.skView().isPaused());
    queue.advance(0.01);
    EXPECT_TRUE(window.skView().isPaused());
}

}

// An errand outranks the user's pause. The view starts paused, runs from beginErrand() to
// endErrand(), and pauses again by itself afterwards because userPaused is still set.
TEST_F(AppDelegatePause, ATopDownSceneRunningAnErrandIsNeverPaused)
{
    defaults.setString("wallpaperWorld", "arctic");
    WallpaperWindow::userPaused = true;
    // The delegate is built by hand to give it the real top-down maker next to the plain side-view
    // scenes; the arctic world chosen above is what selects the former.
    delegate = std::make_unique<AppDelegate>(display, queue, defaults, options, services, plainScenes(content),
        HalfWorldScenes::maker(defaults, {}));
    delegate->applicationDidFinishLaunching();
    WallpaperWindow& window = *delegate->windows()[0];
    auto scene = std::dynamic_pointer_cast<HalfWorldScene>(window.scene());
    ASSERT_TRUE(scene);
    EXPECT_TRUE(window.skView().isPaused());
    scene->beginErrand();
    EXPECT_FALSE(window.skView().isPaused());
    // A pause check in the middle of an errand must come to the same answer, not fall back to
    // userPaused alone.
    window.updatePause();
    EXPECT_FALSE(window.skView().isPaused());
    scene->endErrand();
    EXPECT_TRUE(window.skView().isPaused());
}

// A change of top-down world: the new scenes are prepared by a stand-in for the worker thread that
// holds each job until the test runs it, so what the main thread does meanwhile can be seen.
class AppDelegateWorldChange : public WallpaperTest, public ScenePreparer {
protected:
    // One scene's job in two halves: prepare is the work meant for the worker thread, ready the
    // answer that puts the prepared scene into its window. Ready may only be run after prepare.
    struct Held {
        std::function<void()> prepare;
        std::function<void()> ready;
    };

    // Runs neither half and only stores them, so the delegate stays between asking for a scene and
    // getting it for as long as the test wants.
    void prepare(std::function<void()> work, std::function<void()> ready) override
    {
        held.push_back({ std::move(work), std::move(ready) });
    }

    // Launches with the arctic world and with this fixture as the scene preparer. The calls made
    // by the launch are cleared, so rewired() counts only what a later world change causes.
    AppDelegate& launchTopDown()
    {
        defaults.setString("wallpaperWorld", "arctic");
        services.scenes = this;
        services.desktop = &desktop;
        delegate = std::make_unique<AppDelegate>(display, queue, defaults, options, services, plainScenes(content),
            HalfWorldScenes::maker(defaults, {}));
        delegate->applicationDidFinishLaunching();
        calls.clear();
        return *delegate;
    }

    // Matches the start of the call only, so rewiring is counted whatever number of windows
    // follows the word.
    long rewired() const
    {
        return std::ranges::count_if(calls, [](const std::string& call) { return call.starts_with("rewire"); });
    }

    // Runs the held jobs in order, each one's preparation and then its answer.
    void runHeld()
    {
        // The list is emptied before the first job runs, so a job queued by one of these would go
        // into the new list and not disturb the loop.
        for (Held& job : std::exchange(held, {})) {
            job.prepare();
            job.ready();
        }
    }

    static std::string shownId(const WallpaperWindow& window)
    {
        auto scene = std::dynamic_pointer_cast<HalfWorldScene>(window.scene());
        return scene ? scene->theme.id() : "";
    }

    std::vector<Held> held;
    Calls calls;
    // Keeps writing into calls, which therefore has to be declared, and so constructed, before it.
    RecordedDesktop desktop { calls };
};

// Steps through a change from arctic to village with two windows, finishing one at a time. Each
// window swaps on its own as soon as its scene is ready, but errands are rewired once, after the
// last swap, so they never run against a mix of worlds.
TEST_F(AppDelegateWorldChange, TheOldScenesDrawUntilTheNewOnesArePrepared)
{
    AppDelegate& app = launchTopDown();
    ASSERT_EQ(shownId(*app.windows()[0]), Theme::arctic().id());
    auto oldScene = app.windows()[0]->scene();
    auto frames = app.windows()[0]->skView().frameCount();

    defaults.setString("wallpaperWorld", "village");
    app.reloadScenes(false);
    // The switch returns with nothing painted: every window still shows and draws its old scene.
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(app.windows()[0]->scene(), oldScene);
    EXPECT_EQ(rewired(), 0);
    queue.advance(0.5);
    // Half a second at 30 frames per second is 15 frames, less one for where the half second
    // begins.
    EXPECT_GE(app.windows()[0]->skView().frameCount(), frames + 14);

    // Jobs are held in window order, so held[0] belongs to windows()[0] and must leave the other
    // window on the arctic.
    held[0].prepare();
    held[0].ready();
    EXPECT_EQ(shownId(*app.windows()[0]), Theme::village().id());
    EXPECT_EQ(shownId(*app.windows()[1]), Theme::arctic().id());
    EXPECT_EQ(rewired(), 0) << "the errands wait for the last window";
    held[1].prepare();
    held[1].ready();
    EXPECT_EQ(shownId(*app.windows()[1]), Theme::village().id());
    EXPECT_EQ(rewired(), 1);
}

// The new world's first frame is drawn with its preparation, and the view draws on from it: each
// frame shown from the swap on, the first too, is what a whole render of the scene gives.
TEST_F(AppDelegateWorldChange, TheFramesFromTheSwapOnAreWholeRenders)
{
    AppDelegate& app = launchTopDown();
    defaults.setString("wallpaperWorld", "village");
    app.reloadScenes(false);
    runHeld();
    for (std::size_t i = 0; i < app.windows().size(); ++i) {
        SCOPED_TRACE("window " + std::to_string(i));
        const View& view = app.windows()[i]->skView();
        ASSERT_EQ(shownId(*app.windows()[i]), Theme::village().id());
        for (int frame = 0; frame < 4; ++frame) {
            // Advances in steps of half a frame until the count changes, so the comparison below
            // is made right after each new frame, before the scene moves on.
            const std::uint64_t count = view.frameCount();
            while (view.frameCount() == count)
                queue.advance(1.0 / 60);
            // A new renderer has nothing left over from earlier frames, so any part the view
            // wrongly kept from its previous frame shows up as a difference.
            Result<Image> whole = Renderer().render(*view.scene(), view.pixelWidth(), view.pixelHeight(), view.zoom());
            ASSERT_TRUE(whole);
            EXPECT_TRUE(headless(i).lastFrame() == *whole) << "frame " << frame;
        }
    }
}

// Chooses the village and then the arctic again before any job has run. Held jobs 0 and 1 are the
// village for the two windows, 2 and 3 the arctic, so the answers to the first choice arrive out
// of date and must be dropped.
TEST_F(AppDelegateWorldChange, OnlyTheLatestChoiceIsShown)
{
    AppDelegate& app = launchTopDown();
    defaults.setString("wallpaperWorld", "village");
    app.reloadScenes(false);
    defaults.setString("wallpaperWorld", "arctic");
    app.reloadScenes(false);
    ASSERT_EQ(held.size(), 4u);
    // The village, prepared after the arctic was chosen again, is never shown.
    held[1].prepare();
    // The outdated answer comes while the newer choice is still being prepared, so the window has
    // to keep its old arctic scene.
    held[1].ready();
    EXPECT_EQ(shownId(*app.windows()[1]), Theme::arctic().id());
    runHeld();
    for (const auto& window : app.windows()) {
        EXPECT_EQ(shownId(*window), Theme::arctic().id());
        EXPECT_TRUE(std::dynamic_pointer_cast<HalfWorldScene>(window->scene())->prepared());
    }
    // The windows showed the arctic before as well, so their ids alone cannot show that a change
    // took place; a single rewiring shows that the latest choice was carried through, and only
    // that one.
    EXPECT_EQ(rewired(), 1);
}

// The screens change while two village scenes are still held. The old windows are gone when their
// answers arrive, and running those answers must neither fail nor touch the window that replaced
// them.
TEST_F(AppDelegateWorldChange, AWindowGoneMeanwhileShowsNothing)
{
    AppDelegate& app = launchTopDown();
    defaults.setString("wallpaperWorld", "village");
    app.reloadScenes(false);
    display.setScreens(headlessScreens("32x20@1"));
    // The new window was made for the village already; the old windows' preparations find no window.
    ASSERT_EQ(app.windows().size(), 1u);
    // Kept to compare by identity: a late answer would also bring a village scene, which the id
    // check alone would not notice.
    auto shown = app.windows()[0]->scene();
    runHeld();
    EXPECT_EQ(app.windows()[0]->scene(), shown);
    EXPECT_EQ(shownId(*app.windows()[0]), Theme::village().id());
}

}
