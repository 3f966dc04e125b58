#pragma once

#include "core/Errands/DesktopMover.h"
#include "core/Errands/ErrandLog.h"
#include "core/Errands/ErrandTaker.h"
#include "core/Errands/SortRunner.h"
#include "core/Lake/FisherPose.h"
#include "core/Lake/Pendulum.h"
#include "core/Lake/Rope.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/runloop/SourceHandle.h"
#include "platform/runloop/Task.h"
#include "platform/stage/Texture.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace dioravel {

class FishingOverlays;
class LakeScene;
class MainQueue;

// The lake world's Desktop errands: the fisher painted in the lake casts a pixel line over the
// Desktop, hooks a loose file's icon and flings the file into its folder, or hooks an icon and
// lands it on a spot, while the real file or icon moves. One errand at a time; the line, the hook
// and the hooked icon move by a fixed-step simulation. All points are global, y up. Held in a
// shared pointer: a running errand keeps it alive. Main thread only.
class FishingRunner final : public SortRunner, public ErrandTaker, public std::enable_shared_from_this<FishingRunner> {
public:
    static constexpr double gravity = 1800;
    static constexpr double frameSleep = 0.016;
    static constexpr double maxFrameStep = 0.05;
    static constexpr double maxSubStep = 1.0 / 120;
    static constexpr double minSubStep = 0.0005;
    static constexpr double takeOverWait = 0.25;
    // A folder or icon whose centre moved further than this is aimed at afresh.
    static constexpr double reaimDistance = 4;

    // The hook at the line's end.
    struct Hooked {
        Point p;
        Point v;
        // 1 falls freely; 0 is held out along the taut line.
        double gravity = 1;
        // Velocity damping per second.
        double drag = 1.5;

        // One step on a line of `line` points from the rod tip: it never leaves that circle.
        void step(double dt, Point tip, double line);
    };

    // A ballistic flight: the hook's way out to its landing point, or a flung icon.
    struct Flight {
        Point start;
        Point velocity;
        double duration = 1;
        double startAngle = 0;
        // -1 going right (or straight up), +1 going left: one full turn over the flight.
        double turns = -1;
        double shrink = 0;
        double t = 0;

        // From `from`, reaching `to` after `time` seconds.
        static Flight toward(Point from, Point to, double time, double startAngle, double shrink);
        Point position() const;
        double rotation() const;
        double scale() const;
    };

    // How long the hook flies out to a point this far, and how long a flung icon flies.
    static double lineFlightTime(double distance) { return std::min(0.55 + distance / 2600, 1.4); }
    static double throwTime(double distance) { return std::min(0.7 + distance / 3000, 1.5); }
    // The reel pulls that bring a line of this length down to about 240 points, and the length
    // each takes in: none for an excess of 40 points or less, at most three.
    struct Pulls {
        int count = 0;
        double share = 0;
    };
    static Pulls reelPulls(double line);

    // `queue` and `host` must outlive the runner. Every file and icon moves only when `mover`,
    // shared with the avatar's errands, may move one then; a run ends at the first refusal.
    FishingRunner(MainQueue& queue, DesktopHost& host, ErrandLog log, std::shared_ptr<DesktopMover> mover);
    ~FishingRunner() override;

    // The lake scenes of the wallpaper windows, in window order; empty when the lake is not shown.
    std::vector<std::shared_ptr<LakeScene>> scenes;
    std::shared_ptr<FishingOverlays> overlays;
    // Files whose icons were reported as not on screen; never cleared.
    std::set<std::string> reportedMissing;

    bool busy() const override { return m_busy; }
    bool hasScenes() const override { return !scenes.empty(); }
    void sortDesktop(bool quiet) override { fishDesktop(quiet); }

    // Fishes every loose file the sort rules place in a folder. Quiet leaves out the two early
    // refusals and skips files already reported as not on screen.
    void fishDesktop(bool quiet);
    // Fishes one file into one folder.
    void fishInto(const DesktopItem& item, const DesktopItem& folder);
    // Hooks the item's icon and lands it on the spot.
    void moveErrand(const DesktopItem& item, Point target);
    void moveTo(const DesktopItem& item, Point spot) override { moveErrand(item, spot); }
    void moveInto(const DesktopItem& item, const DesktopItem& folder) override { fishInto(item, folder); }
    // Called once when the errand under way ends; at once when none runs.
    void whenFree(std::function<void()> action);

    // The icon frame of a file or folder among the Desktop's icons: by its full name, else by its
    // name without extension.
    static std::optional<Rect> frame(const std::filesystem::path& url, std::span<const IconFrame> frames,
        const std::filesystem::path& desktop);

    // The gear, for tests and the benchmark.
    const FisherPose& pose() const { return m_pose; }
    const Rope& rope() const { return m_rope; }
    const Hooked& hook() const { return m_hook; }
    double line() const { return m_line; }
    bool showHook() const { return m_showHook; }
    const std::optional<Pendulum>& onHook() const { return m_onHook; }
    const std::optional<Flight>& thrown() const { return m_thrown; }

    // The engine, public so that tests and the benchmark can drive it. rigLine puts the gear in its
    // start state on a scene and a set of layers; simulate runs `duration` seconds of sub-steps
    // of at most 1/120 s, at most 0.05 s a frame, drawing each frame and sleeping 16 ms between;
    // `each(elapsed, dt)` runs first in every sub-step.
    void rigLine(const std::shared_ptr<LakeScene>& scene, const std::shared_ptr<FishingOverlays>& stage);
    Task<> simulate(double duration, std::function<void(double elapsed, double dt)> each = {});
    // A simulate that eases the rod's lean and raise to the targets along the curve; `step(dt, k)`
    // gets the eased progress.
    Task<> posePhase(double duration, double lean, double raise, double (*curve)(double),
        std::function<void(double dt, double k)> step = {});
    // The rod tip in global points; the origin when the scene is gone.
    Point currentTip() const;
    // Reels the empty line in and clears the layers.
    Task<> reelInEmpty();

private:
    struct Job {
        SortJob job;
        Rect file;
        Rect folder;
    };

    void launch(std::function<Task<>(std::shared_ptr<FishingRunner>)> body);
    static Task<> errand(std::shared_ptr<FishingRunner> self, std::function<Task<>(std::shared_ptr<FishingRunner>)> body);
    Task<> run(std::vector<SortJob> jobs);
    Task<> fish(Job job, std::shared_ptr<LakeScene> scene, std::shared_ptr<FishingOverlays> layers);
    Task<> carryTask(DesktopItem item, Point target, std::shared_ptr<LakeScene> scene, std::shared_ptr<FishingOverlays> layers);
    Task<> carry(DesktopItem item, Point target, std::shared_ptr<LakeScene> scene, std::shared_ptr<FishingOverlays> layers);
    // The phases both errands share: the cast out to the bite point up to the splash-down; the
    // strike, the reel and the lift to the hang; the aim; the throw of the hooked icon toward the
    // aim, which a carry's release and a cast's re-aim may move; the reel home.
    Task<> castOut(Point bite);
    Task<> strikeAndLift(Point bite);
    Task<> aim();
    Task<> throwAt(Point aim, double shrink);
    Task<> followThrough();
    // The ghost hanging under the hook; none without a pendulum.
    std::optional<Point> hangingGhost() const;
    // Waits without drawing; a cancelled wait is ignored.
    Task<> pause(double seconds);
    std::shared_ptr<LakeScene> chooseScene(Point first, std::optional<Point> second) const;
    void setGrid(FishingOverlays& layers, const LakeScene& scene) const;
    void subStep(LakeScene& scene, double h);
    void drawFrame(LakeScene& scene);
    TexturePtr capture(const LakeScene& scene, const Rect& rect) const;

    MainQueue& m_queue;
    DesktopHost& m_host;
    ErrandLog m_log;
    std::shared_ptr<DesktopMover> m_mover;
    bool m_busy = false;
    std::function<void()> m_whenFree;
    // The removal of the old place's patch, tied to the carry that scheduled it.
    SourceHandle m_patchRemoval;
    // Whether the missing icon pictures have been reported; once per process.
    static inline bool reportedNoPixels = false;

    std::weak_ptr<LakeScene> m_scene;
    std::shared_ptr<FishingOverlays> m_stage;
    FisherPose m_pose;
    Rope m_rope = Rope::straight({}, {}, 25, 0, 0.35);
    Hooked m_hook;
    double m_line = 0;
    std::optional<Point> m_pinned;
    double m_tension = 0;
    bool m_showHook = true;
    double m_shortest = 0;
    std::optional<Pendulum> m_onHook;
    std::optional<Flight> m_thrown;
};

}
