#include "core/Sound/MoodLoudness.h"

#include <cmath>

namespace dioravel::MoodLoudness {

double trim(ChatMood mood)
{
    // Measured once on the played mix (the music through the reverb, the mood's weather sound,
    // the storm's thunder every 3 s) at intensity 0.8 over a minute after the fades: the
    // difference from -23 dBFS, in decibels.
    double decibels = 0;
    switch (mood) {
    case ChatMood::happy: decibels = -0.3; break;
    case ChatMood::excited: decibels = -0.7; break;
    case ChatMood::love: decibels = 3.7; break;
    case ChatMood::calm: decibels = 2.0; break;
    case ChatMood::neutral: decibels = 2.75; break;
    case ChatMood::sad: decibels = -2.0; break;
    case ChatMood::anxious: decibels = -0.3; break;
    case ChatMood::angry: decibels = -8.9; break;
    }
    return std::pow(10.0, decibels / 20);
}

}
