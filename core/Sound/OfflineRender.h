#pragma once

#include "core/World/ChatMood.h"
#include "platform/base/Result.h"

#include <filesystem>

namespace dioravel {

class RandomSource;

// One mood's soundtrack rendered to an audio file, faster than real time and without a sound
// card: fresh synthesizers on a private control block, set once from the mood and its weather
// look, thunder queued at a fixed interval, the sum of music and weather at a fixed 0.8 (no
// reverb, no user volume), kept below full scale. The file appears whole or not at all.
struct OfflineRender {
    ChatMood mood = ChatMood::neutral;
    double intensity = 0.8;
    double seconds = 0;
    double thunderEvery = 0; // seconds between queued thunders; 0 or less for none
    bool snowyWorld = false; // the world whose weather look sets the weather sound
    std::filesystem::path output;

    // HAVRELLE_SOUND_ONLY ("music" or "weather") mutes the other half of the mix, and
    // HAVRELLE_SOUND_TIMING prints how long each synthesizer took. Returns the seconds of
    // synthesis, or why the file could not be written.
    Result<double> run(RandomSource& random) const;
};

}
