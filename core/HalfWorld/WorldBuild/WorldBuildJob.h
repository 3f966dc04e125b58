#pragma once

#include "core/HalfWorld/MapGen/Skeletons.h"
#include "core/HalfWorld/Planning/ReferenceImage.h"
#include "core/HalfWorld/WorldBuild/BuildServices.h"
#include "core/HalfWorld/WorldBuild/BuildState.h"
#include "core/HalfWorld/WorldBuild/PreviewRenderer.h"
#include "platform/image/Image.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel::WorldBuild {

enum class Stage { sketch,
    layout,
    ground,
    world,
    done };
std::string_view rawValue(Stage stage);
std::optional<Stage> stageFromRawValue(std::string_view text);

// Seconds from the start of a build to each of its milestones.
struct Marks {
    std::optional<double> correct;
    std::optional<double> dressed;
    std::optional<double> sketch;
    std::optional<double> firstRow;
    std::optional<double> mapDone;
    std::optional<double> ground;
    std::optional<double> props;
    std::optional<double> customs;
    std::optional<double> done;
};

// What the maker of a build is shown after each step: the stage, its caption and the preview
// picture drawn for it, in the order the steps happened.
struct Frame {
    Stage stage;
    std::string caption;
    std::shared_ptr<const Image> image;
    double seconds; // since the build's start
};

// The end of a build: the world as made, and why it is missing from the library when it is.
struct Finished {
    WorldSpec spec;
    std::string source;
    std::optional<std::string> saveError; // "could not be saved: ..." when writing failed
    // Why the world service's layout was not used, when it was asked and failed or was too slow.
    std::optional<std::string> serviceFailure;
};

// One build of a new world from a description and photos: an instant draft, two racing layout
// streams and a dressing stream with deadlines, a keyword or skeleton fallback, the finished world
// saved to the library, and a bounded wait for drawn custom props. Lives on the main queue;
// previews are drawn on the worker pool, one at a time, and reach onFrame in step order. Every
// timer and callback holds the build weakly, so a released build stops reacting.
class Job : public std::enable_shared_from_this<Job> {
public:
    // The description is trimmed; started is a time on the services' queue clock.
    static std::shared_ptr<Job> make(std::string_view description, std::vector<ReferenceImage> images, double started, Services services);

    // Set before start().
    std::function<void(const Frame&)> onFrame;
    std::function<void(const Finished&)> onDone;
    double planWait = 4.5;
    double customWait = 12.0;
    double planDeadline = 9.0;
    bool save = true;
    std::function<void(const std::string&)> log;
    std::function<void(const std::string&, const LayoutPlan&)> onStage;

    // Once; a second call does nothing.
    void start();

    Stage stage() const { return m_stage; }
    const std::string& caption() const { return m_caption; }
    const std::shared_ptr<const Image>& image() const { return m_image; }
    const WorldSpec& spec() const { return m_spec; }
    const std::string& source() const { return m_state.source; }
    const State& state() const { return m_state; }
    const Marks& marks() const { return m_marks; }
    double started() const { return m_started; }
    const std::set<std::string>& pendingCustoms() const { return m_pendingCustoms; }
    const std::optional<std::vector<std::string>>& draftGrid() const { return m_draftGrid; }
    std::optional<Skeletons::Kind> draftSkeleton() const { return m_draftSkeleton; }
    bool finalized() const { return m_finalized; }
    bool planFailed() const { return m_planFailed; }
    std::optional<int> layoutLane() const { return m_layoutLane; }
    const std::optional<std::string>& saveError() const { return m_saveError; }
    const std::optional<std::string>& serviceFailure() const { return m_serviceFailure; }
    // Grounds painted for this build's previews (the rest were reused).
    int groundsPainted() const;

    // The request texts of the layout and dressing streams.
    static const std::string_view layoutSystem;
    static const std::string_view dressingSystem;
    static const std::string_view photoNote;

private:
    Job(std::string_view description, std::vector<ReferenceImage> images, double started, Services services);

    // A step whose inputs are not there yet looks again after retryStep; a timer whose time has
    // passed already still waits leastDelay.
    static constexpr double retryStep = 0.25;
    static constexpr double leastDelay = 0.1;

    double elapsed() const;
    void emit(Stage stage, std::string caption);
    void note(const std::string& line) const;
    // The line after the seconds since the start, as "  1.25s ".
    std::string stamped(const std::string& line) const;
    // Runs the action on the main queue after the delay, while the build lives.
    void later(double seconds, std::function<void(Job&)> action);
    std::string draftName(std::string_view fallback) const;
    std::string storeKey(const LayoutPlan::CustomProp& prop) const;
    // Asks the store for the prop's art and waits for it.
    void request(const LayoutPlan::CustomProp& prop, const Palette& palette);

    // Start and the planner's streams.
    void startStreams();
    void laneLine(int lane, const std::string& line);
    void laneEnd(int lane, std::optional<LayoutPlanner::Failure> failure);
    void handle(const std::string& line);
    void planEnded(std::optional<LayoutPlanner::Failure> failure);
    void handleDress(const std::string& line);
    void dressEnd(std::optional<LayoutPlanner::Failure> failure);
    void mapDone();
    void showLayout();
    void maybeFinalize();
    void planWaitCheck();
    void deadlineCheck();
    std::string requestText() const;

    // Without the planner.
    void onDeviceAndEarly();
    void captionArrived(std::optional<std::string> caption, std::vector<std::string> things);
    void captionLimit();
    void fallback();
    // The skeleton world the fallback composed, as its world description.
    void finalizeSkeleton();

    // Custom props and the finish.
    void startEarlyCustoms();
    void customArrived(const std::string& key);
    void customPartial(const std::string& key);
    void checkCustoms();
    void customCut();
    void finish();

    // Finalizing.
    void finalize(std::optional<LayoutPlan> given);
    LayoutPlan fidelity(LayoutPlan plan);
    void saveSpec();
    void scheduleCut();

    // Previews: each render is queued behind the ones before it, and every frame behind them.
    void render(bool props, std::function<void(const PreviewRenderer::Picture&, const std::vector<std::string>&)> then = {});
    void renderSpec(const WorldSpec& spec, bool props, bool grid,
        std::function<void(const PreviewRenderer::Picture&, const std::vector<std::string>&)> then);
    void drawDraft();
    void retintDraft();
    void showPartial();
    void refreshDressed();
    void pump();

    struct Output {
        enum class Kind { render,
            frame,
            done };
        Kind kind;
        WorldSpec spec; // render
        bool props = false;
        bool grid = false;
        std::function<void(const PreviewRenderer::Picture&, const std::vector<std::string>&)> then;
        Frame frame; // frame
    };

    Services m_services;
    State m_state;
    std::vector<ReferenceImage> m_images;
    double m_started;
    bool m_begun = false;
    Stage m_stage = Stage::sketch;
    Marks m_marks;
    std::shared_ptr<const Image> m_image;
    std::string m_caption;
    WorldSpec m_spec;
    bool m_layoutEnded = false;
    bool m_dressEnded = false;
    bool m_layoutShown = false;
    std::optional<int> m_layoutLane;
    bool m_planFailed = false;
    bool m_finalized = false;
    std::set<std::string> m_pendingCustoms;
    std::optional<Skeletons::Kind> m_draftSkeleton;
    bool m_retinted = false;
    std::optional<std::vector<std::string>> m_draftGrid;
    bool m_dressRefreshPending = false;
    bool m_partialRedrawPending = false;
    bool m_captionGuard = false;
    std::optional<std::string> m_saveError;
    std::optional<std::string> m_serviceFailure;

    std::shared_ptr<PreviewRenderer> m_renderer = std::make_shared<PreviewRenderer>();
    std::deque<Output> m_outputs;
    bool m_rendering = false;
};

}
