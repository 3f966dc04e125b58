/*
 * Carries out one run of the wallpaper from launch to exit status. The launch loads world and
 * avatar, builds a window per screen and then connects those services that are present, and later
 * events come back through the display's handlers and the queue's timers. Whenever windows or
 * scenes are replaced, the errands are rewired so that they work with the new ones. Both ways to
 * end, interrupt() and a snapshot, go through finish(), which stores the status and quits the
 * queue. Timers hold the delegate directly and are cancelled in the destructor, while answers that
 * may arrive later hold it weakly.
 */
#include "core/App/Run/AppDelegate.h"

#include "core/App/Run/ScenePool.h"
#include "core/App/Settings/VoiceMood.h"
#include "core/App/Settings/WallpaperWorld.h"
#include "core/HalfWorld/CustomProps/Render.h"
#include "core/HalfWorld/Library/CustomPropHook.h"
#include "core/HalfWorld/Planning/LayoutPlanner.h"
#include "core/SideView/AvatarSource.h"
#include "core/SideView/WorldSource.h"
#include "platform/base/Log.h"
#include "platform/display/Display.h"
#include "platform/files/Defaults.h"
#include "platform/image/Image.h"
#include "platform/runloop/MainQueue.h"
#include "platform/stage/Scene.h"

#include <utility>

namespace dioravel {

namespace {

constexpr std::string_view autoSortKey = "havrelle.autoSort";
constexpr std::string_view manualErrandsKey = "havrelle.manualErrands";

void sayNotAvailable(std::string_view flag, std::string_view part)
{
    Log::line(std::string(flag) + " is not available yet: this build has no " + std::string(part) + ".");
}

std::optional<std::filesystem::path> asPath(const std::optional<std::string>& folder)
{
    return folder ? std::optional<std::filesystem::path>(*folder) : std::nullopt;
}

}

// The initializers depend on the order in which the header declares the members. m_scenePool and
// m_scenes read m_services, and m_sceneRule reads m_options, because the parameters have been
// moved from by then. m_scenes refers either to the preparer from the services or to the pool made
// here, and a pool is made only when the services bring none.
AppDelegate::AppDelegate(Display& display, MainQueue& queue, const Defaults& defaults, LaunchOptions options,
    DelegateServices services, SceneRule::SideViewMaker sideView, SceneRule::HalfWorldMaker halfWorld,
    SceneRule::LakeMaker lake, SceneRule::PaintedMaker kestrowMap)
    : m_display(display)
    , m_queue(queue)
    , m_defaults(defaults)
    , m_options(std::move(options))
    , m_services(std::move(services))
    , m_scenePool(m_services.scenes ? nullptr : std::make_unique<ScenePool>(queue))
    , m_scenes(m_services.scenes ? *m_services.scenes : *m_scenePool)
    , m_sceneRule(defaults, std::move(sideView), std::move(halfWorld), m_options.flags.startWorldFolder.has_value(),
          std::move(lake), std::move(kestrowMap))
    , m_self(std::make_shared<AppDelegate*>(this))
{
}

AppDelegate::~AppDelegate()
{
    // The screens handler and both timers hold a plain this, so they are taken back before the
    // members go.
    m_display.onScreensChanged({});
    m_voiceTest.cancel();
    m_snapshot.cancel();
}

// The order matters: buildWindows() dereferences m_world and m_avatarSet, so both are loaded
// first, and the sync, the errands and the studio are handed a delegate that already has its
// windows. The screens handler is set only after all of this, so a change of screens cannot ask
// for windows before there is a world.
void AppDelegate::applicationDidFinishLaunching()
{
    const RunFlags& flags = m_options.flags;
    CustomProps::setApiKey([] { return VoiceMood::providedKey(); });
    LayoutPlanner::setApiKey([] { return VoiceMood::providedKey(); });
    CustomPropHook::installDefault();
    m_world = WorldSource::load(asPath(flags.startWorldFolder));
    m_avatarSet = AvatarSource::load(asPath(flags.startAvatarFolder));
    buildWindows();
    startWallpaperSync();
    setUpErrandsWhenWanted();
    makeStudioHost();
    // After the studio host, whose world switch shows the lake.
    // A refusal is logged by goFishing itself, and the wallpaper runs on.
    if (flags.fishMode)
        static_cast<void>(goFishing());
    if (m_services.voice)
        m_services.voice->connect(*this);
    if (m_options.voiceTest)
        scheduleVoiceTest(*m_options.voiceTest);
    m_display.onScreensChanged([this] { screensChanged(); });
    // A snapshot run ends by itself once the picture is written.
    Log::line(std::string("Dioravel running") + (flags.debugMode ? " (debug)" : "") + (m_options.snapshot ? "." : ". Ctrl+C to stop."));
    if (m_options.snapshot)
        snapshot(*m_options.snapshot);
}

void AppDelegate::applicationWillTerminate()
{
    if (m_services.sync)
        m_services.sync->stop();
}

void AppDelegate::interrupt()
{
    finish(0);
}

Result<void> AppDelegate::goFishing()
{
    // An empty result counts as success. Without a Desktop part the lack is only logged, and the
    // lake is still shown.
    Result<void> fishing;
    if (m_services.desktop)
        fishing = m_services.desktop->goFishing(*this);
    else
        sayNotAvailable("Fishing", "fishing");
    if (!fishing) {
        Log::line(fishing.error().message);
        return fishing;
    }
    // The fishing waits half a second, by which the lake shows.
    if (m_services.studio)
        m_services.studio->showWorld(WallpaperWorld::lake());
    return fishing;
}

// The process ends as soon as the queue returns: no frame is drawn after this, so the screens
// keep showing what a snapshot wrote.
void AppDelegate::finish(int status)
{
    if (m_exitStatus)
        return; // a second interrupt while finishing changes nothing
    for (auto& window : m_windows)
        window->skView().setPaused(true);
    // Runs before m_exitStatus is set and before the queue is told to quit, so the sync is stopped
    // while the rest of the run is still in place.
    applicationWillTerminate();
    m_exitStatus = status;
    m_queue.quit();
}

void AppDelegate::buildWindows()
{
    for (auto& window : m_windows)
        window->close();
    std::vector<std::unique_ptr<WallpaperWindow>> windows;
    for (const Screen& screen : m_display.screens()) {
        auto window = std::make_unique<WallpaperWindow>(m_display, m_queue, m_sceneRule,
            m_services.sync, m_scenes, screen, *m_world, *m_avatarSet, m_options.flags.debugMode);
        // Moving the unique_ptr into the vector leaves the window at its address, so the plain
        // pointer in the closure stays right.
        window->window().onOcclusionChanged([this, shown = window.get()] { occlusionChanged(*shown); });
        windows.push_back(std::move(window));
    }
    // The old window objects live until this assignment, although they were closed above. With no
    // screens the list becomes empty, which writeSnapshot() reports as an error.
    m_windows = std::move(windows);
    if (m_services.desktop)
        m_services.desktop->show(*this);
    rewireErrands();
}

void AppDelegate::rewireErrands()
{
    if (m_services.desktop)
        m_services.desktop->rewireErrands(*this);
}

void AppDelegate::reloadScenes(bool dropFolderWorld)
{
    if (dropFolderWorld)
        m_world = WorldSource::placeholders();
    m_sceneRule.followChosenWorld();
    // The errands are rewired once, when the last window shows its new scene.
    if (m_windows.empty())
        rewireErrands();
    // Shared by the callbacks because they may run after this method has returned. With two
    // windows it starts at 2, the first callback brings it to 1, and the second to 0, which
    // rewires the errands. With no window no callback would ever come, hence the direct call
    // above.
    auto waiting = std::make_shared<std::size_t>(m_windows.size());
    for (auto& window : m_windows) {
        window->reload(*m_world, *m_avatarSet, m_options.flags.debugMode, [self = std::weak_ptr<AppDelegate*>(m_self), waiting] {
            auto delegate = self.lock();
            if (delegate && --*waiting == 0)
                (*delegate)->rewireErrands();
        });
    }
}

std::vector<WallpaperWindow*> AppDelegate::shownWindows() const
{
    std::vector<WallpaperWindow*> windows;
    for (const auto& window : m_windows)
        windows.push_back(window.get());
    return windows;
}

std::vector<std::shared_ptr<WallpaperScene>> AppDelegate::wallpapers() const
{
    std::vector<std::shared_ptr<WallpaperScene>> wallpapers;
    // Windows without a wallpaper are skipped, so an index into this list need not match one into
    // m_windows.
    for (const auto& window : m_windows) {
        if (window->wallpaper())
            wallpapers.push_back(window->wallpaper());
    }
    return wallpapers;
}

void AppDelegate::screensChanged()
{
    buildWindows();
    if (m_services.sync)
        m_services.sync->writeAll("screens changed");
}

void AppDelegate::occlusionChanged(WallpaperWindow& window)
{
    window.updatePause();
}

void AppDelegate::startWallpaperSync()
{
    const RunFlags& flags = m_options.flags;
    if (!m_services.sync) {
        if (flags.syncWallpaperMode)
            sayNotAvailable("--sync-wallpaper", "wallpaper sync");
        return;
    }
    // Also called without --sync-wallpaper; the flag is passed on for the sync to act by. The
    // handle is weak and does not keep the delegate alive.
    m_services.sync->start(flags.syncWallpaperMode, windowsHandle());
}

void AppDelegate::setUpErrandsWhenWanted()
{
    const RunFlags& flags = m_options.flags;
    bool autoSortOn = !flags.autoSortOffThisRun && m_defaults.boolean(autoSortKey);
    // One wish out of three is enough: the command line, stored auto sort or stored manual
    // errands. With autoSortOffThisRun set, a stored auto sort alone sets up nothing, but stored
    // manual errands still do.
    if (!flags.errandsMode && !autoSortOn && !m_defaults.boolean(manualErrandsKey))
        return;
    if (m_services.desktop)
        m_services.desktop->setUpErrands(*this);
    else if (flags.errandsMode)
        sayNotAvailable("--errands", "desktop errands");
}

void AppDelegate::makeStudioHost()
{
    bool studioMode = m_options.flags.studioMode;
    if (m_services.studio)
        m_services.studio->makeHost(*this, studioMode);
    else if (studioMode)
        sayNotAvailable("--studio", "studio");
}

void AppDelegate::scheduleVoiceTest(std::string text)
{
    // Due after 2 seconds, one second ahead of a snapshot asked for at launch. If the answer is
    // there by second 3, the snapshot is taken on time; if not, it is parked in m_snapshotWaiting
    // and the answer takes it.
    m_voiceTest = m_queue.after(voiceTestDelay, [this, text = std::move(text)] {
        if (!m_services.voice) {
            sayNotAvailable("--voice-test", "voice mood");
            return;
        }
        // Set before the call, because an answer given within analyze() clears it; set afterwards,
        // it would stay true and hold the snapshot back for good.
        m_voiceJudging = true;
        m_services.voice->analyze(text, [self = std::weak_ptr<AppDelegate*>(m_self)] {
            auto delegate = self.lock();
            if (!delegate)
                return;
            AppDelegate& me = **delegate;
            me.m_voiceJudging = false;
            // The exchange empties the slot as it reads it, so a waiting snapshot is taken once.
            if (auto waiting = std::exchange(me.m_snapshotWaiting, std::nullopt))
                me.takeSnapshot(*waiting);
        });
    });
}

void AppDelegate::snapshot(std::filesystem::path path)
{
    m_snapshot = m_queue.after(snapshotDelay, [this, path = std::move(path)] {
        if (m_voiceJudging)
            m_snapshotWaiting = path;
        else
            takeSnapshot(path);
    });
}

void AppDelegate::takeSnapshot(const std::filesystem::path& path)
{
    if (auto written = writeSnapshot(path); !written) {
        Log::line("snapshot failed");
        Log::line(written.error().message);
        finish(1);
        return;
    }
    Log::line("wrote " + path.string());
    finish(0);
}

Result<void> AppDelegate::writeSnapshot(const std::filesystem::path& path)
{
    if (m_windows.empty())
        return Error { "no window" };
    WallpaperWindow& first = *m_windows.front();
    std::optional<RenderFilter> filter;
    const SnapshotFilter& filters = m_options.snapshotFilter;
    // The clear background lets the places of left-out items stay transparent. The scene is not
    // restored afterwards, because takeSnapshot() ends the run whatever the outcome. With no scene
    // or an empty filter, render() gets an empty optional and the background is left alone.
    if (first.scene() && !filters.isEmpty()) {
        first.scene()->backgroundColor = Color::clear();
        SnapshotFilter::Selection selection = filters.select(*first.scene());
        for (const auto& [kind, count] : selection.leftOut)
            Log::line("hidden: " + std::to_string(count) + " x " + kind);
        filter = std::move(selection.filter);
    }
    Result<Image> image = first.skView().render(filter);
    if (!image)
        return image.error();
    return ImageIO::writePng(path, *image);
}

}
