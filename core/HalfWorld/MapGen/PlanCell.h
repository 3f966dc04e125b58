#pragma once

namespace dioravel {

// A cell of a layout plan: column c, 0...23 from the west, and row r, 0...15 from the north.
struct PlanCell {
    int c = 0;
    int r = 0;
    friend bool operator==(PlanCell, PlanCell) = default;
};

}
