#pragma once

#include "platform/stage/Geometry.h"
#include "platform/stage/Texture.h"

#include <functional>
#include <memory>
#include <vector>

namespace dioravel {

class Node;
class RandomSource;
class ActionState;

// How the progress of a timed action follows its time t in 0...1.
enum class TimingMode {
    linear, // t
    easeOut, // 1 - (1 - t)^2: fast at first, slowing to a stop
};

// An immutable description of a change over time; running it on a node starts its own state,
// so one action may run on many nodes. Time is the node's frame time times the speeds of the
// node and its ancestors. Within a frame, time an action leaves over passes on to what follows
// it in a sequence or repeat, so the result depends only on the times of the frames.
// An action run by another action's block begins at that frame's time; any other begins at the
// next evaluation of actions (from the scene's update, that is the same frame).
class Action {
public:
    static Action sequence(std::vector<Action> actions);
    // Ends when the longest member ends.
    static Action group(std::vector<Action> actions);
    static Action repeat(Action action, int count);
    static Action repeatForever(Action action);

    static Action wait(double duration);
    // A duration drawn in [low, high) each time the wait starts.
    static Action wait(double low, double high, RandomSource& random);

    static Action fadeAlphaTo(double alpha, double duration);
    static Action fadeAlphaBy(double delta, double duration);
    // From one alpha to another in `steps` equal steps: at elapsed time t the alpha is
    // from + (to - from) * round(t / duration * steps) / steps. Between steps the run only waits.
    static Action fadeAlphaInSteps(double from, double to, int steps, double duration);
    static Action fadeIn(double duration);
    static Action fadeOut(double duration);
    // Adds to the position as it goes, so moves running together add up.
    static Action moveBy(double dx, double dy, double duration);
    static Action moveTo(Point target, double duration);
    // Both scales to the value, from what they are when the action starts.
    static Action scaleTo(double scale, double duration);
    // Both scales times the factor by the end.
    static Action scaleBy(double factor, double duration);
    // Sets the sprite's texture to each in turn, the first at once; the last one stays.
    static Action animate(std::vector<TexturePtr> textures, double timePerFrame);
    // Calls block with the node and the elapsed time (0 up to duration, which it always
    // reaches) on every frame of its run.
    static Action customAction(double duration, std::function<void(Node&, double elapsed)> block);
    // Calls block with the node and the time of each frame (as the node's actions see it) on
    // every frame, without end: one action that moves many things on by the same time.
    static Action everyFrame(std::function<void(Node&, double dt)> block);
    static Action run(std::function<void()> block);
    static Action removeFromParent();

    Action withTimingMode(TimingMode mode) const;

    // Not for callers: the state that runs on a node.
    std::unique_ptr<ActionState> start() const;

    struct Description;

private:
    Action(std::shared_ptr<const Description> description)
        : m_description(std::move(description))
    {
    }

    std::shared_ptr<const Description> m_description;
    TimingMode m_timing = TimingMode::linear;
};

}
