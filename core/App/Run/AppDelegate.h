#pragma once

#include "core/App/Run/DelegateServices.h"
#include "core/App/Run/LaunchOptions.h"
#include "core/App/Run/ShownWindows.h"
#include "core/App/Run/WallpaperWindow.h"
#include "core/App/Scenes/SceneRule.h"
#include "core/SideView/WorldPlanes.h"
#include "core/World/AvatarSet.h"
#include "platform/base/Result.h"
#include "platform/runloop/SourceHandle.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace dioravel {

class Defaults;
class Display;
class MainQueue;
class Scene;

// Runs the wallpaper: loads the side-view world and avatar once, keeps one wallpaper window per
// screen (rebuilt when the screens change), pauses hidden views, wires the later parts in, and
// ends the run on Ctrl+C or after a --snapshot. Main thread only.
class AppDelegate final : public ShownWindows {
public:
    static constexpr double voiceTestDelay = 2.0;
    static constexpr double snapshotDelay = 3.0;

    // `display`, `queue` and `defaults` must outlive the delegate.
    AppDelegate(Display& display, MainQueue& queue, const Defaults& defaults, LaunchOptions options,
        DelegateServices services, SceneRule::SideViewMaker sideView, SceneRule::HalfWorldMaker halfWorld = {},
        SceneRule::LakeMaker lake = {}, SceneRule::PaintedMaker kestrowMap = {});
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // The launch steps, in order, ending with the running banner; called once.
    void applicationDidFinishLaunching();
    // Stops the wallpaper sync, which puts the user's pictures back.
    void applicationWillTerminate();
    // Ctrl+C: the orderly end of the run with status 0.
    void interrupt();
    // Sets fishing up, shows the lake (through the world switch, when there is one) and fishes the
    // Desktop's loose files shortly after. Refused while the user does not allow errands: the
    // world stays as it was and the reason is logged and given back.
    Result<void> goFishing();

    // Replaces every window by a new one for each current screen, in the display's order.
    void buildWindows();
    void screensChanged();
    void occlusionChanged(WallpaperWindow& window);
    // Renders the first window's scene into a PNG at `path` snapshotDelay from now (or, when the
    // voice test's sentence is still being judged then, once it is) and ends the run: status 0
    // when the whole file was written, else 1 after "snapshot failed".
    void snapshot(std::filesystem::path path);

    // After a change of world: every window shows its scene anew (the side-view placeholder
    // world in place of a folder world when `dropFolderWorld`), and the errands get the scenes
    // once every window shows its new one. A top-down world is prepared, and its first frame
    // drawn, off the main thread while the old scenes keep drawing.
    void reloadScenes(bool dropFolderWorld);

    const std::vector<std::unique_ptr<WallpaperWindow>>& windows() const { return m_windows; }
    const std::optional<WorldPlanes>& world() const { return m_world; }
    const std::optional<AvatarSet>& avatarSet() const { return m_avatarSet; }
    std::vector<WallpaperWindow*> shownWindows() const override;
    // What the windows' scenes offer, in the windows' order; a scene that offers nothing is left out.
    std::vector<std::shared_ptr<WallpaperScene>> wallpapers() const;
    // Refers to the delegate while it lives.
    std::weak_ptr<AppDelegate*> handle() const { return m_self; }
    // Its windows while it lives, for a part that may outlive it (the wallpaper sync).
    std::weak_ptr<const ShownWindows> windowsHandle() const { return std::shared_ptr<const ShownWindows>(m_self, this); }
    // Set once the run is over: the status the process ends with.
    const std::optional<int>& exitStatus() const { return m_exitStatus; }

private:
    void startWallpaperSync();
    void setUpErrandsWhenWanted();
    void rewireErrands();
    void makeStudioHost();
    void scheduleVoiceTest(std::string text);
    void takeSnapshot(const std::filesystem::path& path);
    Result<void> writeSnapshot(const std::filesystem::path& path);
    void finish(int status);

    Display& m_display;
    MainQueue& m_queue;
    const Defaults& m_defaults;
    LaunchOptions m_options;
    DelegateServices m_services;
    // Prepares the scenes of a change of world when the services bring no way of their own.
    std::unique_ptr<ScenePreparer> m_scenePool;
    ScenePreparer& m_scenes;
    SceneRule m_sceneRule;
    std::vector<std::unique_ptr<WallpaperWindow>> m_windows;
    std::optional<WorldPlanes> m_world;
    std::optional<AvatarSet> m_avatarSet;
    std::optional<int> m_exitStatus;
    SourceHandle m_voiceTest;
    // The voice test's sentence is out to be judged; a snapshot that comes due meanwhile waits
    // here for the outcome, so that the run does not end before the outcome is told.
    bool m_voiceJudging = false;
    std::optional<std::filesystem::path> m_snapshotWaiting;
    SourceHandle m_snapshot;
    // Closures and parts that may outlive the delegate hold this weakly, so they find no delegate
    // once it is gone.
    std::shared_ptr<AppDelegate*> m_self;
};

}
