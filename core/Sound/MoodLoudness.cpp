#include "core/Sound/MoodLoudness.h"

#include <cmath>

namespace dioravel::MoodLoudness {

namespace {

// Measured once on the played mix (the music through the reverb, the mood's weather sound, the
// storm's thunder every 3 s) at intensity 0.8 over a minute after the fades: the difference from
// -23 dBFS, in decibels.
struct Trim {
    ChatMood mood;
    double decibels;
};

constexpr Trim trims[] = {
    { ChatMood::happy, -0.3 },
    { ChatMood::excited, -0.7 },
    { ChatMood::love, 3.7 },
    { ChatMood::calm, 2.0 },
    { ChatMood::neutral, 2.75 },
    { ChatMood::sad, -2.0 },
    { ChatMood::anxious, -0.3 },
    { ChatMood::angry, -8.9 },
};

}

double trim(ChatMood mood)
{
    double decibels = 0;
    for (const Trim& t : trims) {
        if (t.mood == mood)
            decibels = t.decibels;
    }
    return std::pow(10.0, decibels / 20);
}

}
