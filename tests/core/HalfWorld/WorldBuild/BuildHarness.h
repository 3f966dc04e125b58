/*
 * Lets a test run world builds by hand, with no real clock or model behind them. The harness hands
 * each job a set of services whose callbacks record what was asked and keep the means to answer;
 * the test then answers through line, end or the prop store, and moves time with at. What the job
 * reports gathers in a Run. The service callbacks point back at the harness, so it must stay in
 * place and outlive the jobs it makes.
 */
#pragma once

#include "core/HalfWorld/WorldBuild/WorldBuildJob.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/runloop/WorkerPool.h"
#include "tests/support/SeededRandom.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace dioravel::test {

// A custom-prop store that lets the test say when art arrives.
class ScriptedPropStore final : public WorldBuild::PropStore {
public:
    std::vector<std::string> requested; // store keys, in order
    std::vector<std::string> early; // names of props guessed before any plan
    std::vector<LayoutPlan::CustomProp> earlyProps;
    // Followed one step only: an alias that leads to another alias is not resolved further.
    std::map<std::string, std::string> aliases;
    // Looked up by resolved key. With an alias from a to b, a becomes ready when b arrives, not
    // when a itself does.
    std::set<std::string> finished;
    std::vector<std::set<std::string>> finalized;

    void prefetch(const LayoutPlan::CustomProp& prop, const std::string& world, const Palette&) override
    {
        requested.push_back(world + "|" + prop.key());
    }
    void prefetchEarly(const LayoutPlan::CustomProp& prop, const std::string&, const Palette&) override
    {
        early.push_back(prop.name);
        earlyProps.push_back(prop);
    }
    std::string resolved(const std::string& key) const override
    {
        auto alias = aliases.find(key);
        return alias == aliases.end() ? key : alias->second;
    }
    bool ready(const std::string& key) const override { return finished.contains(resolved(key)); }
    // Only notes the request; the props do not become ready until the test calls arrive.
    void finalizeNow(const std::set<std::string>& keys) override { finalized.push_back(keys); }
    // Observers add up and are not removed, so builds that share this store all hear of each
    // arrival.
    void observe(Observer onArrive, Observer onPartial) override
    {
        m_arrive.push_back(std::move(onArrive));
        m_partial.push_back(std::move(onPartial));
    }

    void arrive(const std::string& key)
    {
        // Marked finished before anyone is told, so an observer that asks ready for this key
        // already gets true, unless an alias leads elsewhere.
        finished.insert(key);
        for (const Observer& observer : m_arrive)
            observer(key);
    }
    // Tells the observers but leaves the key unfinished, so ready does not change.
    void partial(const std::string& key)
    {
        for (const Observer& observer : m_partial)
            observer(key);
    }

private:
    std::vector<Observer> m_arrive;
    std::vector<Observer> m_partial;
};

// A build on a virtual clock, with a pool that draws at once, scripted model streams, a scripted
// on-device idea and caption, and a library that records what it is asked to save.
struct BuildHarness {
    // One recorded request. The texts are copied because the views passed in need not outlive the
    // call; of the images only the number is kept.
    struct Stream {
        std::string model;
        std::string system;
        std::string user;
        std::size_t images = 0;
        int maxTokens = 0;
        LayoutPlanner::OnLine onLine;
        LayoutPlanner::OnFinish onFinish;
    };

    // The order of these three matters: members are built in the order declared, and the queue
    // takes the clock, the pool the queue.
    VirtualClock clock;
    MainQueue queue { clock };
    WorkerPool workers { queue, 0 };
    std::vector<Stream> streams; // lane 0, lane 1, dressing
    // Filled only while ideaAtOnce is false; the test then calls an entry to deliver the idea when
    // it chooses.
    std::vector<std::function<void(WorldSpec)>> ideas;
    std::vector<std::string> ideaPrompts;
    bool ideaAtOnce = true;
    // Empty until a caption is asked for; a later request replaces an earlier one.
    std::optional<WorldBuild::Services::CaptionDone> captionDone;
    std::shared_ptr<ScriptedPropStore> store = std::make_shared<ScriptedPropStore>();
    std::vector<WorldSpec> saved;
    // While set, every save fails with this text and nothing is added to saved.
    std::optional<std::string> saveFailure;

    struct Run {
        std::shared_ptr<WorldBuild::Job> job;
        std::vector<WorldBuild::Frame> frames;
        std::vector<std::string> log;
        std::optional<WorldBuild::Finished> finished;
        // Counts the reports, since finished keeps only the last one and would hide a second call.
        int doneCalls = 0;
    };

    // The ids and shore sides of every build made here: one seeded source, so that two builds
    // draw different ids as the program's do.
    std::shared_ptr<RandomSource> draws = std::make_shared<test::SeededRandom>(93);

    WorldBuild::Services services()
    {
        WorldBuild::Services made;
        made.queue = &queue;
        made.workers = &workers;
        made.stream = [this](std::string_view model, std::string_view system, std::string_view user, std::span<const ReferenceImage> images,
                          int maxTokens, LayoutPlanner::OnLine onLine, LayoutPlanner::OnFinish onFinish) {
            streams.push_back({ std::string(model), std::string(system), std::string(user), images.size(), maxTokens, std::move(onLine), std::move(onFinish) });
        };
        made.caption = [this](std::span<const ReferenceImage>, std::string_view, WorldBuild::Services::CaptionDone done) { captionDone = std::move(done); };
        made.idea = [this](const std::string& prompt, std::function<void(WorldSpec)> done) {
            ideaPrompts.push_back(prompt);
            if (!ideaAtOnce) {
                ideas.push_back(std::move(done));
                return;
            }
            WorldSpec spec;
            spec.name = "Idea";
            // Posted rather than called, so the answer comes from the queue after the request has
            // returned, not in the middle of it.
            queue.post([done = std::move(done), spec] { done(spec); });
        };
        made.props = store;
        made.random = draws;
        made.save = [this](const WorldSpec& spec) -> Result<void> {
            if (saveFailure)
                return Error { *saveFailure };
            saved.push_back(spec);
            return {};
        };
        return made;
    }

    std::shared_ptr<Run> make(std::string description, std::vector<ReferenceImage> images = {})
    {
        auto run = std::make_shared<Run>();
        run->job = WorldBuild::Job::make(description, std::move(images), clock.now(), services());
        // The callbacks hold a plain pointer because the Run owns the job and the job owns them; a
        // shared pointer here would form a cycle that is never freed. Keep the Run alive for as
        // long as its job may report.
        run->job->onFrame = [run = run.get()](const WorldBuild::Frame& frame) { run->frames.push_back(frame); };
        run->job->onDone = [run = run.get()](const WorldBuild::Finished& finished) {
            run->finished = finished;
            ++run->doneCalls;
        };
        run->job->log = [run = run.get()](const std::string& line) { run->log.push_back(line); };
        return run;
    }

    // Moves time to the given second, running everything due on the way.
    void at(double seconds)
    {
        // Work already posted runs before time moves. The target is absolute: at(5) with the clock
        // at 2 advances by 3.
        queue.drain();
        queue.advance(seconds - clock.now());
        queue.drain();
    }
    void line(std::size_t stream, const std::string& text)
    {
        // Throws std::out_of_range when the build has not opened that stream yet.
        streams.at(stream).onLine(text);
        queue.drain();
    }
    // Without a failure text the stream ends well; with one, the planner gets a Failure carrying
    // it.
    void end(std::size_t stream, std::optional<std::string> failure = std::nullopt)
    {
        std::optional<LayoutPlanner::Failure> failed;
        if (failure)
            failed = LayoutPlanner::Failure { "LayoutPlanner", 2, *failure };
        streams.at(stream).onFinish(failed);
        queue.drain();
    }
};

// A layout reply of a snowy coast: the header lines, 16 map rows with a landmark and PROPS.
std::vector<std::string> layoutReply();

}
