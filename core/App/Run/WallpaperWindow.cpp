#include "core/App/Run/WallpaperWindow.h"

#include "core/App/Settings/AppLog.h"
#include "core/World/ErrandWalker.h"
#include "platform/display/Display.h"
#include "platform/runloop/MainQueue.h"

#include <string>

namespace dioravel {

WallpaperWindow::WallpaperWindow(Display& display, MainQueue& queue, SceneRule& rule, WallpaperSyncControl* sync,
    ScenePreparer& preparer, const Screen& screen, const WorldPlanes& world, const AvatarSet& avatarSet, bool debug)
    : m_queue(queue)
    , m_rule(rule)
    , m_sync(sync)
    , m_preparer(preparer)
    , m_window(display.makeWindow(screen))
    , m_debug(debug)
{
    skView().setPreferredFramesPerSecond(View::maxFramesPerSecond);
    present(m_rule.make(targetScreen(), skView().size(), world, avatarSet, m_debug));
    m_window->orderFront();
    AppLog::debug("wallpaper window " + std::to_string(m_window->number()) + " on " + screen.name);
}

WallpaperWindow::~WallpaperWindow()
{
    releaseScene();
    m_pauseCheck.cancel();
    m_snapshotPassTimer.cancel();
}

void WallpaperWindow::reload(const WorldPlanes& world, const AvatarSet& avatarSet, bool debug, std::function<void()> swapped)
{
    m_debug = debug;
    const std::uint64_t reload = ++m_reloads;
    ReadyScene made = m_rule.make(targetScreen(), skView().size(), world, avatarSet, m_debug);
    auto swapIn = [this, made, swapped = std::move(swapped)](std::unique_ptr<Renderer> drawn) {
        present(made, std::move(drawn));
        if (m_sync)
            m_snapshotPassTimer = m_queue.after(snapshotPassDelay, [this] { m_sync->writeAll("scene swap"); });
        if (swapped)
            swapped();
    };
    auto ahead = capabilityOf(made.wallpaper, &WallpaperScene::preparesAhead);
    if (!ahead || ahead->prepared()) {
        swapIn(nullptr);
        return;
    }
    // The old scene keeps drawing while the new one is built and its first frame drawn, all of
    // which takes longer than a frame; the view draws on from that frame.
    auto drawn = std::make_shared<std::unique_ptr<Renderer>>();
    m_preparer.prepare([ahead, scene = made.scene, drawn, shape = skView().frameShape(made.zoom)] {
        ahead->prepare();
        *drawn = View::drawAhead(*scene, shape); },
        [self = std::weak_ptr<WallpaperWindow*>(m_self), reload, swapIn = std::move(swapIn), drawn] {
            auto window = self.lock();
            if (window && (*window)->m_reloads == reload)
                swapIn(std::move(*drawn));
        });
}

void WallpaperWindow::present(ReadyScene made, std::unique_ptr<Renderer> drawn)
{
    releaseScene();
    m_scene = made.scene;
    m_wallpaper = made.wallpaper;
    if (m_wallpaper)
        m_wallpaper->showIn(this);
    skView().presentScene(std::move(made.scene), made.zoom, std::move(drawn));
    skView().setPaused(userPaused);
    m_pauseCheck.cancel();
    m_pauseCheck = m_queue.after(pauseCheckDelay, [this] { updatePause(); });
}

// A scene may outlive its window (an errand runner may hold it): it no longer reaches back.
void WallpaperWindow::releaseScene()
{
    if (m_wallpaper)
        m_wallpaper->showIn(nullptr);
    m_wallpaper.reset();
    m_scene.reset();
}

void WallpaperWindow::updatePause()
{
    // A top-down scene that runs an errand walks its avatar in the view: it never pauses.
    if (ErrandWalker* walker = m_wallpaper ? m_wallpaper->walksErrands() : nullptr; walker && walker->errandActive()) {
        skView().setPaused(false);
        return;
    }
    bool paused = !(m_window->isVisible() || m_debug) || userPaused;
    skView().setPaused(paused);
}

std::optional<ScreenGeometry> WallpaperWindow::currentScreen() const
{
    const Screen& screen = targetScreen();
    return ScreenGeometry { screen.frame, screen.visibleFrame, screen.backingScaleFactor };
}

void WallpaperWindow::close()
{
    ++m_reloads; // a scene still being prepared is not shown in a closed window
    m_window->onOcclusionChanged({});
    m_pauseCheck.cancel();
    m_snapshotPassTimer.cancel();
    skView().setPaused(true);
    skView().presentScene(nullptr);
    releaseScene();
    m_window->orderOut();
}

}
