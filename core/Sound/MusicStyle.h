#pragma once

#include "core/Sound/Instrument.h"

#include <array>
#include <map>
#include <optional>
#include <vector>

namespace dioravel {

// The steps of a bar, each a sixteenth note.
inline constexpr int stepsPerBar = 16;

// One mood's music: tempo, key, chords and the 16-step parts a track's sequencer plays.
struct MusicStyle {
    using Steps = std::vector<double>; // per step of the bar; empty = the part is absent

    double bpm = 60; // a step is a sixteenth note, a bar 16 steps
    int root = 48; // MIDI note (69 = 440 Hz)
    std::vector<std::vector<int>> chords {}; // one per bar, semitones from root
    std::vector<int> scale {}; // melody scale, semitones from root
    double gain = 0;
    double swing = 0; // even steps last 1 + swing, odd steps 1 - swing of a sixteenth

    std::optional<Inst> pad {};
    double padLevel = 0;
    int padOctave = 1;

    std::optional<Inst> arp {};
    std::vector<int> arpPattern {}; // chord-tone index per step (may exceed the chord), -1 rest
    double arpLevel = 0;
    int arpOctave = 1;
    double arpLength = 1;

    std::optional<Inst> comp {};
    Steps compPattern {}; // velocity factor per step, 0 rest
    double compLevel = 0;
    int compOctave = 1;
    double compLength = 2;

    std::optional<Inst> bass {};
    std::vector<int> bassPattern {}; // 0 chord root, 1 fifth, 2 octave, -1 rest
    double bassLevel = 0;
    int bassOctave = -1;
    double bassLength = 1;

    std::optional<Inst> melody {};
    int melodyEvery = 4;
    double melodyChance = 0; // at intensity 0
    double melodyLevel = 0;
    int melodyOctave = 2;
    double melodyLength = 2;

    Steps kick {}, snare {}, clap {}, hat {}, openHat {}, shaker {}, tick {}, toms {};
    double drumLevel = 1;

    // 16 values: the map's entries at their steps, 0 elsewhere.
    static Steps pattern(const std::map<int, double>& values);
    // 16 values: v at steps k, k + n, k + 2n, ..., 0 elsewhere.
    static Steps every(int n, int k, double v);

    static const MusicStyle neutral, calm, happy, excited, love, sad, anxious, angry;
    // In track order, which is also the order of the style weights in the sound controls.
    static const std::array<const MusicStyle*, 8>& all();
};

}
