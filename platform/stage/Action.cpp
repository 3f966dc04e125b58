#include "platform/stage/Action.h"

#include "platform/runloop/RandomSource.h"
#include "platform/stage/ActionState.h"
#include "platform/stage/Node.h"
#include "platform/stage/SpriteNode.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>

namespace dioravel {

struct Action::Description {
    virtual ~Description() = default;
    virtual std::unique_ptr<ActionState> start(TimingMode timing) const = 0;
};

namespace {

double timed(TimingMode mode, double t)
{
    switch (mode) {
    case TimingMode::linear:
        return t;
    case TimingMode::easeOut:
        return 1 - (1 - t) * (1 - t);
    }
    return t;
}

// A change spread over a duration. Subclasses set the node from the progress (0...1 after the
// timing mode) and the elapsed time.
class TimedState : public ActionState {
public:
    TimedState(double duration, TimingMode timing)
        : m_clock { 0, std::max(0.0, duration) }
        , m_timing(timing)
    {
    }

    bool step(Node& node, double& dt, const bool&) override
    {
        if (!m_begun) {
            m_begun = true;
            begin(node);
        }
        bool done = m_clock.advance(dt);
        double progress = done ? 1 : timed(m_timing, m_clock.elapsed / m_clock.duration);
        apply(node, progress, m_clock.elapsed);
        m_progress = progress;
        return done;
    }

protected:
    virtual void begin(Node&) { }
    virtual void apply(Node& node, double progress, double elapsed) = 0;
    // The progress reached at the previous step.
    double previousProgress() const { return m_progress; }
    void setDuration(double duration) { m_clock.duration = std::max(0.0, duration); }
    // The clock once the run has begun.
    ActionClock* begunClock() { return m_begun ? &m_clock : nullptr; }

private:
    ActionClock m_clock;
    TimingMode m_timing;
    double m_progress = 0;
    bool m_begun = false;
};

template<typename State, typename... Arguments>
struct DescriptionOf final : Action::Description {
    explicit DescriptionOf(Arguments... arguments)
        : arguments(std::move(arguments)...)
    {
    }
    std::unique_ptr<ActionState> start(TimingMode timing) const override
    {
        return std::apply([timing](const auto&... held) { return std::make_unique<State>(timing, held...); }, arguments);
    }
    std::tuple<Arguments...> arguments;
};

class WaitState final : public TimedState {
public:
    WaitState(TimingMode timing, double low, double high, RandomSource* random)
        : TimedState(low, timing)
        , m_low(low)
        , m_high(high)
        , m_random(random)
    {
    }

    // A wait changes nothing whatever its progress.
    ActionClock* waiting() override { return begunClock(); }

private:
    void begin(Node&) override
    {
        if (m_random)
            setDuration(m_random->uniform(m_low, m_high));
    }
    void apply(Node&, double, double) override { }

    double m_low;
    double m_high;
    RandomSource* m_random;
};

class FadeToState final : public TimedState {
public:
    FadeToState(TimingMode timing, double target, double duration)
        : TimedState(duration, timing)
        , m_target(target)
    {
    }

private:
    void begin(Node& node) override { m_start = node.alpha(); }
    void apply(Node& node, double progress, double) override { node.setAlpha(timedValue(m_start, m_target, progress)); }

    double m_target;
    double m_start = 0;
};

class FadeByState final : public TimedState {
public:
    FadeByState(TimingMode timing, double delta, double duration)
        : TimedState(duration, timing)
        , m_delta(delta)
    {
    }

private:
    void apply(Node& node, double progress, double) override { node.setAlpha(node.alpha() + (m_delta * (progress - previousProgress()))); }

    double m_delta;
};

// A fade in equal steps. Its clock is counted on a copy that runs up to the first elapsed time of
// the next step, so that whoever steps the run may count the frames between steps apart.
class SteppedFadeState final : public ActionState {
public:
    SteppedFadeState(TimingMode, double from, double to, int steps, double duration)
        : m_from(from)
        , m_to(to)
        , m_steps(std::max(1, steps))
        , m_clock { 0, std::max(0.0, duration) }
    {
    }

    bool step(Node& node, double& dt, const bool&) override
    {
        m_clock.elapsed = m_held.elapsed;
        const bool done = m_clock.advance(dt);
        const double reached = stepAt(m_clock.elapsed);
        node.setAlpha(m_from + (m_to - m_from) * reached / m_steps);
        m_held = { m_clock.elapsed, done ? m_clock.duration : nextStepFrom(reached) };
        return done;
    }

    ActionClock* waiting() override { return &m_held; }

private:
    double stepAt(double elapsed) const { return std::round(elapsed / m_clock.duration * m_steps); }
    // The least elapsed time past `reached`'s step, found to the bit around where it should lie:
    // the steps never turn back as the time goes on. The end when no step is left.
    double nextStepFrom(double reached) const
    {
        const double end = m_clock.duration;
        if (!(end > 0) || !(reached < m_steps))
            return end;
        double at = std::clamp(end * (reached + 0.5) / m_steps, 0.0, end);
        while (at > 0 && stepAt(std::nextafter(at, 0.0)) > reached)
            at = std::nextafter(at, 0.0);
        while (at < end && !(stepAt(at) > reached))
            at = std::nextafter(at, end);
        return at;
    }

    double m_from;
    double m_to;
    double m_steps;
    ActionClock m_clock;
    ActionClock m_held {};
};

class MoveByState final : public TimedState {
public:
    MoveByState(TimingMode timing, Point delta, double duration)
        : TimedState(duration, timing)
        , m_delta(delta)
    {
    }

private:
    void apply(Node& node, double progress, double) override
    {
        double share = progress - previousProgress();
        node.setPosition(node.position() + Point { m_delta.x * share, m_delta.y * share });
    }

    Point m_delta;
};

class MoveToState final : public TimedState {
public:
    MoveToState(TimingMode timing, Point target, double duration)
        : TimedState(duration, timing)
        , m_target(target)
    {
    }

private:
    void begin(Node& node) override { m_start = node.position(); }
    void apply(Node& node, double progress, double) override
    {
        node.setPosition({ timedValue(m_start.x, m_target.x, progress), timedValue(m_start.y, m_target.y, progress) });
    }

    Point m_target;
    Point m_start;
};

class ScaleState final : public TimedState {
public:
    // Either to a value or by a factor of the scales at the start.
    ScaleState(TimingMode timing, double value, bool relative, double duration)
        : TimedState(duration, timing)
        , m_value(value)
        , m_relative(relative)
    {
    }

private:
    void begin(Node& node) override
    {
        m_start = { node.xScale(), node.yScale() };
        m_end = m_relative ? Point { node.xScale() * m_value, node.yScale() * m_value } : Point { m_value, m_value };
    }
    void apply(Node& node, double progress, double) override
    {
        node.setXScale(timedValue(m_start.x, m_end.x, progress));
        node.setYScale(timedValue(m_start.y, m_end.y, progress));
    }

    double m_value;
    bool m_relative;
    Point m_start;
    Point m_end;
};

class AnimateState final : public TimedState {
public:
    AnimateState(TimingMode timing, const std::vector<TexturePtr>& textures, double timePerFrame)
        : TimedState(timePerFrame * double(textures.size()), timing)
        , m_textures(textures)
        , m_timePerFrame(timePerFrame)
    {
    }

private:
    void apply(Node& node, double, double elapsed) override
    {
        auto* sprite = dynamic_cast<SpriteNode*>(&node);
        if (!sprite || m_textures.empty())
            return;
        // Truncation: the frame whose time slot holds the elapsed time.
        std::size_t index = m_timePerFrame > 0 ? std::size_t(elapsed / m_timePerFrame) : m_textures.size() - 1;
        index = std::min(index, m_textures.size() - 1);
        if (index != m_shown) {
            m_shown = index;
            sprite->setTexture(m_textures[index]);
        }
    }

    std::vector<TexturePtr> m_textures;
    double m_timePerFrame;
    std::size_t m_shown = std::numeric_limits<std::size_t>::max();
};

class CustomState final : public TimedState {
public:
    using Block = std::function<void(Node&, double)>;
    CustomState(TimingMode, double duration, const Block& block)
        : TimedState(duration, TimingMode::linear)
        , m_block(block)
    {
    }

private:
    void apply(Node& node, double, double elapsed) override
    {
        if (m_block)
            m_block(node, elapsed);
    }

    Block m_block;
};

class EveryFrameState final : public ActionState {
public:
    using Block = std::function<void(Node&, double)>;
    EveryFrameState(TimingMode, const Block& block)
        : m_block(block)
    {
    }
    bool step(Node& node, double& dt, const bool&) override
    {
        if (m_block)
            m_block(node, dt);
        return false;
    }

private:
    Block m_block;
};

class RunState final : public ActionState {
public:
    RunState(TimingMode, const std::function<void()>& block)
        : m_block(block)
    {
    }
    bool step(Node&, double&, const bool&) override
    {
        if (m_block)
            m_block();
        return true;
    }

private:
    std::function<void()> m_block;
};

class RemoveState final : public ActionState {
public:
    explicit RemoveState(TimingMode) { }
    bool step(Node& node, double&, const bool&) override
    {
        node.removeFromParent();
        return true;
    }
};

// Runs the actions one after another, each `count` times (forever when count is absent).
class SeriesState final : public ActionState {
public:
    SeriesState(TimingMode, const std::vector<Action>& actions, std::optional<int> count)
        : m_actions(actions)
        , m_count(count)
    {
    }

    bool step(Node& node, double& dt, const bool& cancelled) override
    {
        if (m_actions.empty())
            return true;
        // The time left when a round began in this call, if one did.
        std::optional<double> roundStart;
        while (!m_count || m_round < *m_count) {
            if (!m_current) {
                if (cancelled)
                    return true;
                if (m_index == 0)
                    roundStart = dt;
                m_current = m_actions[m_index].start();
            }
            if (!m_current->step(node, dt, cancelled))
                return false;
            m_current.reset();
            if (++m_index < m_actions.size())
                continue;
            m_index = 0;
            ++m_round;
            // A round that takes no time runs once a frame rather than without end.
            if (!m_count && roundStart == dt)
                return false;
        }
        return true;
    }

    // A step that does not end the running member returns at once.
    ActionClock* waiting() override { return m_current ? m_current->waiting() : nullptr; }

private:
    std::vector<Action> m_actions;
    std::optional<int> m_count;
    std::unique_ptr<ActionState> m_current;
    std::size_t m_index = 0;
    int m_round = 0;
};

class GroupState final : public ActionState {
public:
    GroupState(TimingMode, const std::vector<Action>& actions)
    {
        for (const Action& action : actions)
            m_running.push_back(action.start());
    }

    bool step(Node& node, double& dt, const bool& cancelled) override
    {
        bool allDone = true;
        double leftover = dt;
        for (auto& running : m_running) {
            if (!running)
                continue;
            double time = dt;
            if (running->step(node, time, cancelled)) {
                running.reset();
                leftover = std::min(leftover, time);
            } else {
                allDone = false;
            }
        }
        if (allDone)
            dt = leftover;
        return allDone;
    }

private:
    std::vector<std::unique_ptr<ActionState>> m_running;
};

template<typename State, typename... Arguments>
std::shared_ptr<const Action::Description> describe(Arguments... arguments)
{
    return std::make_shared<const DescriptionOf<State, Arguments...>>(std::move(arguments)...);
}

}

Action Action::sequence(std::vector<Action> actions) { return describe<SeriesState>(std::move(actions), std::optional<int>(1)); }
Action Action::group(std::vector<Action> actions) { return describe<GroupState>(std::move(actions)); }
Action Action::repeat(Action action, int count)
{
    return describe<SeriesState>(std::vector<Action> { std::move(action) }, std::optional<int>(std::max(0, count)));
}
Action Action::repeatForever(Action action)
{
    return describe<SeriesState>(std::vector<Action> { std::move(action) }, std::optional<int>());
}

Action Action::wait(double duration) { return describe<WaitState>(duration, duration, static_cast<RandomSource*>(nullptr)); }
Action Action::wait(double low, double high, RandomSource& random) { return describe<WaitState>(low, high, &random); }

Action Action::fadeAlphaTo(double alpha, double duration) { return describe<FadeToState>(alpha, duration); }
Action Action::fadeAlphaBy(double delta, double duration) { return describe<FadeByState>(delta, duration); }
Action Action::fadeAlphaInSteps(double from, double to, int steps, double duration)
{
    return describe<SteppedFadeState>(from, to, steps, duration);
}
Action Action::fadeIn(double duration) { return fadeAlphaTo(1, duration); }
Action Action::fadeOut(double duration) { return fadeAlphaTo(0, duration); }
Action Action::moveBy(double dx, double dy, double duration) { return describe<MoveByState>(Point { dx, dy }, duration); }
Action Action::moveTo(Point target, double duration) { return describe<MoveToState>(target, duration); }
Action Action::scaleTo(double scale, double duration) { return describe<ScaleState>(scale, false, duration); }
Action Action::scaleBy(double factor, double duration) { return describe<ScaleState>(factor, true, duration); }
Action Action::animate(std::vector<TexturePtr> textures, double timePerFrame)
{
    return describe<AnimateState>(std::move(textures), timePerFrame);
}
Action Action::customAction(double duration, std::function<void(Node&, double)> block)
{
    return describe<CustomState>(duration, std::move(block));
}
Action Action::everyFrame(std::function<void(Node&, double)> block) { return describe<EveryFrameState>(std::move(block)); }
Action Action::run(std::function<void()> block) { return describe<RunState>(std::move(block)); }
Action Action::removeFromParent() { return describe<RemoveState>(); }

Action Action::withTimingMode(TimingMode mode) const
{
    Action copy = *this;
    copy.m_timing = mode;
    return copy;
}

std::unique_ptr<ActionState> Action::start() const { return m_description->start(m_timing); }

}
