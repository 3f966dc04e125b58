#pragma once

#include "core/App/Run/ScenePreparer.h"
#include "core/App/Run/WallpaperSyncControl.h"
#include "core/App/Scenes/SceneRule.h"
#include "core/World/WallpaperScene.h"
#include "platform/display/Window.h"
#include "platform/runloop/SourceHandle.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace dioravel {

class Display;
class MainQueue;

// The wallpaper of one screen: a desktop-level window with one view drawing one scene at 30
// frames a second, paused while the window cannot be seen (unless in debug mode) or while the
// user paused the wallpaper.
class WallpaperWindow final : public SceneWindow {
public:
    // After creation and after a reload the pause follows userPaused alone until this much later.
    static constexpr double pauseCheckDelay = 0.3;
    // A reload asks the wallpaper sync to write every screen anew this much later.
    static constexpr double snapshotPassDelay = 0.5;

    // The Pause state of every window.
    static inline bool userPaused = false;

    // Makes the window, its view and its first scene by `rule`, and shows it. `rule`, `queue`,
    // `sync` (null without one) and `preparer` must outlive the window; `preparer` prepares the
    // scenes of later reloads, which `sync` writes anew.
    WallpaperWindow(Display& display, MainQueue& queue, SceneRule& rule, WallpaperSyncControl* sync,
        ScenePreparer& preparer, const Screen& screen, const WorldPlanes& world, const AvatarSet& avatarSet, bool debug);
    ~WallpaperWindow() override;
    WallpaperWindow(const WallpaperWindow&) = delete;
    WallpaperWindow& operator=(const WallpaperWindow&) = delete;

    View& skView() { return m_window->view(); }
    const View& skView() const { return m_window->view(); }
    const std::shared_ptr<Scene>& scene() const { return m_scene; }
    // What the scene shown offers beyond drawing; null for a scene that offers nothing.
    const std::shared_ptr<WallpaperScene>& wallpaper() const { return m_wallpaper; }
    const Screen& targetScreen() const { return m_window->screen(); }
    Window& window() { return *m_window; }

    // Replaces the scene by the rule's new choice, for the same screen and view, and has the
    // sync write the new scene a moment later. A top-down world is prepared and its first frame
    // drawn in the background while the old scene keeps drawing, and swapped in once ready:
    // `swapped` is told then (at once for other scenes). A later reload replaces one still being
    // prepared, whose `swapped` never comes.
    void reload(const WorldPlanes& world, const AvatarSet& avatarSet, bool debug, std::function<void()> swapped = {});
    // paused = not (visible or debug) or userPaused.
    void updatePause() override;
    std::optional<ScreenGeometry> currentScreen() const override;
    // Stops the view, lets go of the scene and hides the window, before it is dropped.
    void close();

private:
    // `drawn`, when given, drew the scene's first frame ahead (View::drawAhead).
    void present(ReadyScene made, std::unique_ptr<Renderer> drawn = nullptr);
    void releaseScene();

    MainQueue& m_queue;
    SceneRule& m_rule;
    WallpaperSyncControl* m_sync;
    ScenePreparer& m_preparer;
    std::unique_ptr<Window> m_window;
    std::shared_ptr<Scene> m_scene;
    std::shared_ptr<WallpaperScene> m_wallpaper;
    bool m_debug;
    SourceHandle m_pauseCheck;
    SourceHandle m_snapshotPassTimer;
    // Counts reloads: a prepared scene is shown only when no later reload came meanwhile.
    std::uint64_t m_reloads = 0;
    // Held weakly by the preparer's answers, which find no window once it is gone.
    std::shared_ptr<WallpaperWindow*> m_self = std::make_shared<WallpaperWindow*>(this);
};

}
