#pragma once

namespace dioravel {

class Node;

// One run of an action on one node.
class ActionState {
public:
    virtual ~ActionState() = default;
    // Advances by up to dt seconds. Returns true when the run is over, with the time it did not
    // use left in dt. `cancelled` turns true when the run is removed from its node meanwhile
    // (by a block it calls); nothing more may start then.
    virtual bool step(Node& node, double& dt, const bool& cancelled) = 0;
};

}
