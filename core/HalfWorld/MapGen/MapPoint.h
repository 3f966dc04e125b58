#pragma once

namespace dioravel {

// A point in world pixels, y growing downward.
struct MapPoint {
    double x = 0;
    double y = 0;

    friend bool operator==(MapPoint, MapPoint) = default;
};

}
