#pragma once

namespace dioravel {

// A direction or point of a prop model: x to the right, y downward, z toward the viewer.
struct Vec3 {
    double x = 0;
    double y = 0;
    double z = 0;

    friend bool operator==(const Vec3&, const Vec3&) = default;
};

}
