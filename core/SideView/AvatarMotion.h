#pragma once

#include "core/SideView/MoodReaction.h"
#include "core/World/AvatarAnim.h"

namespace dioravel {

class RandomSource;

// Small signs of life on top of the avatar's frame animation: breathing, wind lean, shivers,
// looks back, fidgets, walk dips, run bounce, seated sway, landing squash and take-off stretch.
class AvatarMotion {
public:
    // What is shown this frame.
    struct Input {
        AvatarAnim anim = AvatarAnim::idle;
        int frame = 0;
        int frameCount = 1;
        int facing = 1; // +1 east, -1 west
        double wind = 0;
        bool cursorNear = false;
        bool landing = false;
    };
    struct Output {
        int offsetX = 0;
        int offsetY = 0;
        double scaleX = 1;
        double scaleY = 1;
        int facing = 1; // a look back flips it
    };

    static constexpr double takeOffStretch = 0.06;

    AvatarMotion(const MoodReaction& mood, RandomSource& random);

    Output update(double dt, const Input& input);
    // A bounce of 0 to 2 pixels that peaks twice per cycle.
    static int runBob(int frame, int count);

    bool hopRequested = false; // a fidget asks for a small hop; the reader clears it
    double stretchTimer = 0; // seconds of take-off stretch left

private:
    void updateGlance(double dt, bool cursorNear, Output& out, int facing);
    void updateFidgets(double dt, double rate);

    MoodReaction m_mood;
    RandomSource& m_random;
    double m_t = 0;
    double m_idleTime = 0;
    double m_glanceWait = 0;
    double m_glanceLeft = 0;
    double m_fidgetWait = 0;
    double m_shuffleLeft = 0;
    int m_shuffleDir = 1;
};

}
