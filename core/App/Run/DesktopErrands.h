#pragma once

#include "core/App/Run/IconShake.h"
#include "core/App/Run/ManualErrands.h"
#include "core/Errands/DesktopSortWatcher.h"
#include "core/Errands/ErrandInput.h"
#include "core/Errands/ErrandRunner.h"
#include "core/Lake/FishingRunner.h"
#include "platform/base/Result.h"
#include "platform/desktop/FolderWatch.h"
#include "platform/runloop/SourceHandle.h"

#include <memory>
#include <vector>

namespace dioravel {

class AppDelegate;
struct Click;
class Desktop;
class DesktopSortSettings;
class Display;
class ErrandOverlay;
class ErrandOverlays;
class ErrandScene;
class LakeScene;
class MainQueue;
class Thumbnails;
class View;
class ViewLayer;
class WorkerPool;

// The Desktop errands in the running program: the avatar's errand runner, the lake's fishing runner
// (which takes the errands while the lake is shown), the click watcher and the auto-sort watcher,
// and the errand and fishing layers on every wallpaper window. The runner finds here the scenes that
// host errands (on the windows wired last) and what else an errand asks of the program. Main thread
// only.
class DesktopErrands final : public ErrandSceneSource, public ErrandServices {
public:
    // Everything given must outlive the object.
    DesktopErrands(MainQueue& queue, Display& display, Desktop& desktop, Thumbnails& thumbnails,
        DesktopSortSettings& settings);
    ~DesktopErrands() override;
    DesktopErrands(const DesktopErrands&) = delete;
    DesktopErrands& operator=(const DesktopErrands&) = delete;

    bool isSetUp() const { return m_runner != nullptr; }
    // Makes the runner and starts the watcher, once, when the user has allowed errands; then
    // wires the delegate's windows. Until allowed it says how to allow them and looks again
    // whenever the settings' folder changes: a timer would wake a covered wallpaper.
    void setUp(AppDelegate& delegate);
    // New errand and fishing layers for the delegate's current windows; while an errand runs, once
    // it ends, so that its layers stay on screen.
    void rewire(AppDelegate& delegate);
    // Sets the errands up and fishes the Desktop's loose files out of the lake half a second from
    // now; refused, with the reason to tell the user, while errands are not allowed.
    Result<void> goFishing(AppDelegate& delegate);

    // A press on the Desktop, for the click watcher while errands are allowed; true when an errand
    // takes it, so that the folder under it is not opened.
    bool press(const Click& click);

    const std::shared_ptr<ErrandRunner>& runner() const { return m_runner; }
    const std::shared_ptr<FishingRunner>& fisher() const { return m_fisher; }

    Scenes errandScenes() const override;
    std::vector<Screen> screens() const override;
    void thumbnail(const std::filesystem::path& file, double scale, std::function<void(std::optional<Image>)> answer) override;
    Image fileIcon(const std::filesystem::path& file) const override;
    Task<> drag(ErrandRunner& runner, const std::string& name, Point from, Point to) override;

private:
    void waitForConsent(AppDelegate& delegate);
    void wire(AppDelegate& delegate);
    // Tells the scenes wired last that their windows' frames are no longer theirs to read.
    void unwire();

    MainQueue& m_queue;
    Display& m_display;
    Desktop& m_desktop;
    Thumbnails& m_thumbnails;
    DesktopSortSettings& m_settings;
    // The one thread the Desktop's files move on, one at a time; made with the runners.
    std::unique_ptr<WorkerPool> m_movePool;
    std::shared_ptr<ErrandRunner> m_runner;
    std::shared_ptr<FishingRunner> m_fisher;
    SourceHandle m_fishing;
    SourceHandle m_consentCheck;
    std::unique_ptr<FolderWatch> m_consentWatch;
    IconShake m_shake;
    bool m_waitingForConsent = false;
    std::unique_ptr<DesktopSortWatcher> m_watcher;
    std::unique_ptr<ManualErrands> m_taker;
    std::unique_ptr<ErrandInput> m_input;
    // Where the current layers are drawn, and the scenes told where their frames are.
    std::vector<std::pair<View*, ViewLayer*>> m_attached;
    std::vector<std::weak_ptr<ErrandScene>> m_framed;
    std::vector<std::weak_ptr<LakeScene>> m_framedLakes;
    // The delegate whose windows were wired last.
    const AppDelegate* m_wired = nullptr;
};

}
