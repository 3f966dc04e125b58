#pragma once

#include "core/Errands/DesktopMover.h"
#include "core/Errands/ErrandGoal.h"
#include "core/Errands/ErrandSceneSource.h"
#include "core/Errands/ErrandTaker.h"
#include "core/Errands/SortRunner.h"
#include "core/World/AvatarSet.h"
#include "platform/display/Screen.h"
#include "platform/image/Image.h"
#include "platform/runloop/Task.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace dioravel {

class DesktopHost;
class ErrandOverlays;
class ErrandScene;
class ErrandWalker;
class MainQueue;

class ErrandRunner;

// What an errand asks of the rest of the program besides the Desktop (DesktopErrands). Main
// thread only.
class ErrandServices {
public:
    virtual ~ErrandServices() = default;

    virtual std::vector<Screen> screens() const = 0;
    // Answers with an item's picture, at once or later on the main queue; nothing when none.
    virtual void thumbnail(const std::filesystem::path& file, double scale, std::function<void(std::optional<Image>)> answer) = 0;
    // The file's drawn icon, when no thumbnail comes in time.
    virtual Image fileIcon(const std::filesystem::path& file) const = 0;
    // Drags an icon with the pointer from one point to another, when setting its place failed;
    // done at once where the pointer cannot be moved.
    virtual Task<> drag(ErrandRunner& runner, const std::string& name, Point from, Point to) = 0;
};

// The avatar's Desktop errands, one at a time: a request chooses the wallpaper scene that hosts
// it, and the errand walks the avatar to the item over the errand layers (or inside a top-down
// world), moves the real file, carries the item's ghost to its goal and walks home. Held in a
// shared pointer: a running errand keeps it alive. Main thread only.
class ErrandRunner final : public SortRunner, public ErrandTaker, public std::enable_shared_from_this<ErrandRunner> {
public:
    using Scenes = ErrandSceneSource::Scenes;

    // The walks give up after this long and put the avatar where it was going.
    static constexpr double straightWalkLimit = 60;
    static constexpr double worldWalkLimit = 30;
    static constexpr double step = 0.016;
    static constexpr double maxStep = 0.1;
    // Closer than this to its goal an in-world walk counts as arrived.
    static constexpr double nearEnough = 40;
    // How long a thumbnail may take before the file's icon stands in for it.
    static constexpr double thumbnailWait = 0.3;
    // An icon this close to where it was sent counts as moved there.
    static constexpr double dragTolerance = 10;

    // `queue`, `host` and `services` (none: no screens, thumbnails, icons or drags) must outlive
    // the runner. Every file and icon moves only when `mover`, shared with the lake's fisher, may
    // move one then.
    ErrandRunner(MainQueue& queue, DesktopHost& host, ErrandLog log, std::shared_ptr<DesktopMover> mover,
        ErrandServices* services = nullptr);
    ~ErrandRunner() override;

    // Requests.
    bool busy() const override { return m_busy; }
    bool holdsPointer() const override { return holdingMouse; }
    bool hasScenes() const override { return !currentScenes().empty(); }
    void sortDesktop(bool quiet) override;
    // Carries the item to the point. Each request is refused, and logged, when no file may move.
    void start(const DesktopItem& item, Point target);
    void carryInto(const DesktopItem& item, const DesktopItem& folder);
    void moveTo(const DesktopItem& item, Point spot) override { start(item, spot); }
    void moveInto(const DesktopItem& item, const DesktopItem& folder) override { carryInto(item, folder); }

    // The scene under the item's centre, else under the target, else the first; nothing without scenes.
    std::shared_ptr<ErrandScene> scene(const DesktopItem& item, Point target) const;
    Scenes currentScenes() const;

    // The avatar's body in art pixels; each errand takes it from the overlays.
    Size body { 26, 42 };
    std::shared_ptr<ErrandOverlays> overlays;
    Scenes scenes;
    // When set, asked for the scenes each time instead of `scenes`; it must outlive the runner.
    const ErrandSceneSource* sceneSource = nullptr;
    // Files of the auto-sort already reported as not on screen.
    std::set<std::string> reportedMissing;
    // While a drag holds the pointer's button down.
    bool holdingMouse = false;
    Point savedCursor;
    // Called once when the errand under way ends; at once when none runs.
    void whenFree(std::function<void()> action);
    // Whether the next thumbnail-only ghost has been explained; once per process.
    static inline bool warnedScreenRecording = false;

    MainQueue& queue() { return m_queue; }
    DesktopHost& host() { return m_host; }
    void log(std::string_view message) const { m_log(message); }

    // The walks. `walk` follows the world's own avatar, mirrored on the layers, to `to` (home
    // without it); `bridge` runs the rest straight when that is over 40 points; `goHome` walks
    // back; `shrink` flies the ghost into a folder. Each gives where the avatar ended.
    Task<Point> walk(ErrandWalker& walker, std::optional<Point> to, std::optional<Point> from, bool carrying, bool run,
        std::shared_ptr<ErrandOverlays> layers, bool holding);
    Task<Point> bridge(Point from, std::optional<Point> to, bool carrying, std::shared_ptr<ErrandOverlays> layers,
        bool holding);
    Task<> goHome(ErrandWalker* walker, Point from, Point to, int facing, std::shared_ptr<ErrandOverlays> layers);
    Task<> shrink(Point from, Point into, std::shared_ptr<ErrandOverlays> layers);

    // The ghost's centre beside feet on side d (1 right, -1 left) at art scale s.
    Point handPoint(Point feet, int side, double s) const;

private:
    // What a straight walk shows and how fast it goes.
    struct Gait {
        // The carry clip's frames and pace when the layers have one.
        bool carrying = false;
        // The ghost at the hand.
        bool holding = false;
    };
    Task<Point> straightWalk(Point from, Point to, Gait gait, int facing, std::shared_ptr<ErrandOverlays> layers,
        int* lastFacing = nullptr);

    void launch(const DesktopItem& item, const ErrandGoal& goal, Point toward);
    static Task<> errand(std::shared_ptr<ErrandRunner> self, DesktopItem item, ErrandGoal goal,
        std::shared_ptr<ErrandScene> scene, std::shared_ptr<ErrandOverlays> layers);
    Task<> run(DesktopItem item, ErrandGoal goal, std::shared_ptr<ErrandScene> scene,
        std::shared_ptr<ErrandOverlays> layers);

    // What every step of one errand reads.
    struct Trip {
        DesktopItem item;
        ErrandGoal goal;
        std::shared_ptr<ErrandScene> scene;
        std::shared_ptr<ErrandOverlays> layers;
        // The scene's own avatar, when it walks the errand itself.
        ErrandWalker* walker = nullptr;
        Point start;
        // The item's centre.
        Point centre;
        double artScale = 0;
    };
    // Where the avatar stands and the side it faces (1 right, -1 left).
    struct Stand {
        Point pos;
        int side = 1;
    };
    struct GhostPicture;

    // The steps of `run`, in order; each is awaited as soon as it is made, so by-value
    // arguments keep what it reads alive.
    std::shared_ptr<GhostPicture> askGhost(const DesktopItem& item);
    Task<Stand> approach(Trip trip);
    Task<> pickUp(Trip trip, Stand at, std::shared_ptr<GhostPicture> ghost);
    // Moves the real item; false when it stayed where it was.
    Task<bool> deliver(Trip trip);
    Task<> lift(Trip trip, Stand at);
    Task<Stand> carry(Trip trip, Stand at, Point dest, std::uint64_t errandId);
    Task<> putDown(Trip trip, Stand at, Point dest);
    Task<> comeHome(Trip trip, Stand at);
    // Where the feet go to reach `spot` from `from`'s side; lower when a clip reaches down.
    Point standBeside(const Trip& trip, Point spot, Point from, bool clip) const;
    Task<> pause(double seconds);
    // Shows the clip's frames first ... end - 1 at its pace, each once, calling onFrame with it.
    Task<> playClip(const AvatarActionClip& clip, int first, int end, Point pos, int side,
        std::shared_ptr<ErrandOverlays> layers, std::function<void(int)> onFrame);

    MainQueue& m_queue;
    DesktopHost& m_host;
    ErrandLog m_log;
    ErrandServices* m_services;
    std::shared_ptr<DesktopMover> m_mover;
    bool m_busy = false;
    std::function<void()> m_whenFree;
    // Errands started so far: a delayed step acts only while its errand is the last one.
    std::uint64_t m_errands = 0;
};

}
