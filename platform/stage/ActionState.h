#pragma once

#include <utility>

namespace dioravel {

class Node;

// A run's first step comes in the frame the run starts in and takes none of that frame's time.
struct FirstStep {
    bool taken = false;

    // Whether this is the first step; dt is 0 then.
    bool take(double& dt)
    {
        if (std::exchange(taken, true))
            return false;
        dt = 0;
        return true;
    }
};

// The time a timed run has had of its duration.
struct ActionClock {
    double elapsed = 0;
    double duration = 0;

    // Adds dt, up to the duration. Returns whether the duration is reached, with the time it
    // did not use left in dt.
    bool advance(double& dt)
    {
        double end = elapsed + dt;
        bool done = end >= duration;
        elapsed = done ? duration : end;
        dt = done ? end - duration : 0;
        return done;
    }
};

// The value a timed change from start to end takes at a progress (0...1, after the timing mode):
// exactly end from 1 on.
inline double timedValue(double start, double end, double progress)
{
    return progress >= 1 ? end : start + (end - start) * progress;
}

// One run of an action on one node.
class ActionState {
public:
    virtual ~ActionState() = default;
    // Advances by up to dt seconds. Returns true when the run is over, with the time it did not
    // use left in dt. `cancelled` turns true when the run is removed from its node meanwhile
    // (by a block it calls); nothing more may start then.
    virtual bool step(Node& node, double& dt, const bool& cancelled) = 0;
    // While the run does nothing but wait, the clock of that wait: until a step would bring its
    // elapsed time to its duration, a step only adds dt to the elapsed time. Whoever steps the
    // run may count such steps on a copy instead, without reaching the states on the way, and
    // give the clock its elapsed time back before the next step. Null when the run does more.
    virtual ActionClock* waiting() { return nullptr; }
};

}
