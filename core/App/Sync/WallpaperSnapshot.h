#pragma once

#include "core/App/Run/WallpaperSyncControl.h"
#include "platform/runloop/SourceHandle.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

class DesktopPictureKeeper;
class MainQueue;
class SnapshotBuffers;
struct Screen;

// With --sync-wallpaper, what each monitor shows becomes its desktop picture: every 10 s of a
// one-second tick, and at the start, a workspace change, a change of screens and a scene swap,
// each window's view is written into "<display key>-a.png" or "-b.png" (alternately) in the
// snapshot folder, and the picture stores show it. Each write of all screens asks for a sync of
// every workspace 1.5 s later; requests meanwhile join it. stop() puts the user's pictures back.
// Main thread; the pictures, the files and the stores are made on a background thread, in order.
// The main thread only copies the art of each view's last frame, into buffers made on the
// background thread: a write waits, a frame at a time, for views that have not drawn their scene
// yet and for those buffers; after maxPassWaits frames, views without a frame are rendered.
class WallpaperSnapshot final : public WallpaperSyncControl {
public:
    static constexpr double tickInterval = 1.0;
    static constexpr int ticksPerWrite = 10;
    static constexpr double spacesSyncDelay = 1.5;
    static constexpr int maxPassWaits = 30;

    // Runs a job off the main thread, in the order given.
    using Background = std::function<void(std::function<void()>)>;

    // `queue` must outlive the sync; `waitIdle` returns once every job given so far has run.
    WallpaperSnapshot(MainQueue& queue, std::shared_ptr<DesktopPictureKeeper> keeper, Background background,
        std::function<void()> waitIdle);
    ~WallpaperSnapshot() override;
    WallpaperSnapshot(const WallpaperSnapshot&) = delete;
    WallpaperSnapshot& operator=(const WallpaperSnapshot&) = delete;

    // The EDID of a screen's monitor (empty where it has none); none is asked when unset.
    std::function<std::vector<std::uint8_t>(const Screen&)> edidOf;

    // Starts the sync over the windows when `enabled` and not yet running.
    void start(bool enabled, std::weak_ptr<const ShownWindows> windows) override;
    bool running() const { return m_timer.active(); }
    // Every screen, now or once the views are ready, then a workspace sync, forced for "start",
    // "screens changed" and "scene swap". Requests while a write waits join it. Nothing unless
    // enabled and given the windows.
    void writeAll(std::string_view reason) override;
    void tickOnce();
    // Ends the sync and, when it ran, puts the user's pictures back; blocks until they are.
    void stop() override;

    // The key that names a monitor's snapshots and its remembered picture: its EDID hashed into
    // a UUID's form (36 characters, upper-case hexadecimal digits in groups of 8, 4, 4, 4 and
    // 12), so a monitor keeps its key wherever it is plugged; without an EDID, "screen" and its
    // place in the screen list.
    static std::string key(const std::vector<std::uint8_t>& edid, std::size_t index);
    // The key of the screen at `index` in versions that knew no EDID.
    static std::string placeKey(std::size_t index);
    // The file of this display's next write: "-a" first, then "-b", "-a", ...
    std::filesystem::path nextFile(const std::string& key);

private:
    // The windows given at the start, none once their owner is gone.
    std::vector<WallpaperWindow*> shownNow() const;
    void tryPass();
    void pass();
    void scheduleSpacesSync(bool force);

    MainQueue& m_queue;
    std::shared_ptr<DesktopPictureKeeper> m_keeper;
    Background m_background;
    std::function<void()> m_waitIdle;
    bool m_enabled = false;
    // Given by the first start that was enabled.
    std::optional<std::weak_ptr<const ShownWindows>> m_windows;
    SourceHandle m_timer;
    SourceHandle m_spacesSync;
    std::shared_ptr<SnapshotBuffers> m_buffers;
    SourceHandle m_passRetry;
    std::string m_passReason;
    bool m_passForced = false;
    int m_passWaits = 0;
    int m_ticksSinceWrite = 0;
    std::map<std::string, bool> m_useB;
    bool m_spacesSyncForced = false;
    bool m_started = false;
};

}
