#pragma once

#include "core/Primitives/RGBA.h"

namespace dioravel {

class Canvas;
class Sculpt;

namespace PropLibrary {

struct Draw;

// A statue's eye: its body colour darkened by this.
inline constexpr double statueEyeShade = 0.5;

// The paint steps that six recipes hand to Sculpt::render, with the values each recipe binds.
// Recipe coordinates are unmirrored: animals are modelled facing left.

// The eye of every bird, and the peacock's tail eyes.
struct BirdPaint {
    bool mirrored = false;
    int width = 0;
    double eyeX = 0;
    double eyeY = 0;
    bool statue = false;
    RGBA bodyColor {};
    bool fanTail = false;
    double bodyX = 0;
    double bodyY = 0;

    void operator()(Canvas& canvas) const;
};

// The eye, eye shine and nose of every four-legged animal.
struct QuadrupedPaint {
    bool mirrored = false;
    int width = 0;
    double eyeX = 0;
    double eyeY = 0;
    RGBA eyeColor {};
    double snoutLength = 0;
    bool trunk = false;
    bool statue = false;
    RGBA bodyColor {};
    double noseX = 0;
    double noseY = 0;
    RGBA noseColor {};

    void operator()(Canvas& canvas) const;
};

// The apple cart's wheel.
struct AppleCartPaint {
    const Draw& draw;
    bool mirrored = false;

    void operator()(Canvas& canvas) const;
};

// The wagon's two wheels.
struct WagonPaint {
    const Draw& draw;
    bool mirrored = false;

    void operator()(Canvas& canvas) const;
};

// The windmill's door and window.
struct WindmillPaint {
    const Draw& draw;

    void operator()(Canvas& canvas) const;
};

// Three marks at one end of the log; reads the model's mirror when it runs.
struct LogPaint {
    const Sculpt& model;
    const Draw& draw;

    void operator()(Canvas& canvas) const;
};

}

}
