/*
 * Defines the eight mood styles as constant tables, along with the helpers that build their
 * 16-step rows. The synthesizer reads these tables one step at a time: a pattern entry decides
 * whether a part sounds on that step, and the levels, octaves and lengths beside it shape the
 * note. Pitches add up from the style's root, the part's octave and the current bar's chord. all()
 * lists the tables so that a track number finds its style.
 */
#include "core/Sound/MusicStyle.h"

namespace dioravel {

namespace {

// Builds a bass row from the few steps that play. Steps left out stay at -1, the rest mark,
// because 0 already means the chord root. Keys must lie in 0 ... 15, as they index the row
// directly.
std::vector<int> rootThenRests(std::map<int, int> notes)
{
    std::vector<int> steps(stepsPerBar, -1);
    for (auto [step, value] : notes)
        steps[std::size_t(step)] = value;
    return steps;
}

}

// Starts from a row of zeros, which are rests for velocity rows, so only the named steps sound.
MusicStyle::Steps MusicStyle::pattern(const std::map<int, double>& values)
{
    Steps steps(stepsPerBar, 0);
    for (auto [step, value] : values) {
        // Entries outside the bar are dropped; step 16 would lie one past the end of the row.
        if (step >= 0 && step < stepsPerBar)
            steps[std::size_t(step)] = value;
    }
    return steps;
}

// Walks up from k in strides of n: every(4, 2, 0.32) fills steps 2, 6, 10 and 14.
MusicStyle::Steps MusicStyle::every(int n, int k, double v)
{
    Steps steps(stepsPerBar, 0);
    // A stride of 0 or less would never reach the end of the bar, so n > 0 is part of the
    // condition and such a call gives an empty bar of zeros.
    for (int step = k; n > 0 && step < stepsPerBar; step += n) {
        // A negative k is allowed: the walk passes silently over the steps before the bar and
        // keeps its phase, so k = -2 with n = 4 starts at 2.
        if (step >= 0)
            steps[std::size_t(step)] = v;
    }
    return steps;
}

// One row per mood; a field not named keeps the default of MusicStyle.
const MusicStyle MusicStyle::neutral {
    .bpm = 68,
    .root = 48,
    .chords = { { 0, 4, 7, 11 }, { -3, 0, 4, 7 }, { -7, -3, 0, 4 }, { -5, -1, 2, 4 } },
    .scale = { 0, 2, 4, 7, 9 },
    .gain = 0.55,
    .pad = Inst::pad,
    .padLevel = 0.3,
    .arpLength = 1,
    .bass = Inst::bassSoft,
    .bassPattern = rootThenRests({ { 0, 0 } }),
    .bassLevel = 0.18,
    .bassLength = 14,
    .melody = Inst::musicBox,
    .melodyEvery = 4,
    .melodyChance = 0.22,
    .melodyLevel = 0.16,
    .melodyLength = 2,
};

// The arpeggio uses index 4, which is the fifth note of the first two chords. The last two have
// four notes, so there it wraps to the first note an octave up: -7 becomes 5, and 53 + 12 + 5
// gives note 70. The bass plays the root at step 0 and the fifth at step 8, each 7 steps long, so
// one ends before the next begins.
const MusicStyle MusicStyle::calm {
    .bpm = 64,
    .root = 53,
    .chords = { { 0, 4, 7, 11, 14 }, { -3, 0, 4, 7, 11 }, { -7, -3, 0, 4 }, { -5, 0, 2, 7 } },
    .scale = { 0, 2, 4, 7, 9 },
    .gain = 0.6,
    .pad = Inst::pad,
    .padLevel = 0.28,
    .arp = Inst::pluck,
    .arpPattern = { 0, -1, 2, -1, 1, -1, 3, -1, 2, -1, 4, -1, 3, -1, 1, -1 },
    .arpLevel = 0.12,
    .arpLength = 2,
    .bass = Inst::bassSoft,
    .bassPattern = rootThenRests({ { 0, 0 }, { 8, 1 } }),
    .bassLevel = 0.2,
    .bassLength = 7,
    .melody = Inst::bell,
    .melodyEvery = 4,
    .melodyChance = 0.25,
    .melodyLevel = 0.13,
    .melodyLength = 2,
};

// With three-note chords, arpeggio indexes 3 and 4 are the first and second chord notes an octave
// up. Swing 0.08 makes even steps 1.08 and odd steps 0.92 of a sixteenth, so each pair still lasts
// two sixteenths and the tempo holds.
const MusicStyle MusicStyle::happy {
    .bpm = 112,
    .root = 50,
    .chords = { { 0, 4, 7 }, { -5, -1, 2 }, { -3, 0, 4 }, { -7, -3, 0 } },
    .scale = { 0, 2, 4, 7, 9 },
    .gain = 0.62,
    .swing = 0.08,
    .pad = Inst::pad,
    .padLevel = 0.12,
    .arp = Inst::pluck,
    .arpPattern = { 0, 1, 2, 3, 2, 1, 0, 1, 0, 1, 2, 3, 4, 3, 2, 1 },
    .arpLevel = 0.17,
    .arpLength = 1,
    .bass = Inst::bassSoft,
    .bassPattern = { 0, -1, -1, 0, -1, -1, 0, -1, 0, -1, -1, 0, -1, -1, 1, -1 },
    .bassLevel = 0.34,
    .bassLength = 1.6,
    .melody = Inst::bell,
    .melodyEvery = 2,
    .melodyChance = 0.32,
    .melodyLevel = 0.12,
    .melodyLength = 2,
    .kick = pattern({ { 0, 1 }, { 8, 1 }, { 10, 0.55 } }),
    .clap = pattern({ { 4, 0.6 }, { 12, 0.6 } }),
    .hat = every(4, 2, 0.32),
    .shaker = every(1, 0, 0.1),
    .drumLevel = 0.8,
};

// The bass rests on the kick's steps 0, 4, 8 and 12 and plays on 2, 6, 10 and 14, together with
// the stabs and the open hat. Arpeggio index 6 on a three-note chord is its first note two octaves
// up.
const MusicStyle MusicStyle::excited {
    .bpm = 126,
    .root = 52,
    .chords = { { 0, 4, 7 }, { -3, 0, 4 }, { -7, -3, 0 }, { -5, -1, 2 } },
    .scale = { 0, 2, 4, 7, 9 },
    .gain = 0.58,
    .pad = Inst::strings,
    .padLevel = 0.1,
    .arp = Inst::bell,
    .arpPattern = { 0, 1, 2, 3, 4, 5, 4, 3, 0, 1, 2, 3, 4, 5, 6, 5 },
    .arpLevel = 0.1,
    .arpLength = 1,
    .comp = Inst::pluck,
    .compPattern = every(4, 2, 0.7),
    .compLevel = 0.1,
    .compLength = 1,
    .bass = Inst::bassSoft,
    .bassPattern = { -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 2, -1 },
    .bassLevel = 0.36,
    .bassLength = 1.5,
    .melody = Inst::pluck,
    .melodyEvery = 2,
    .melodyChance = 0.3,
    .melodyLevel = 0.12,
    .melodyLength = 2,
    .kick = every(4, 0, 1),
    .clap = pattern({ { 4, 0.55 }, { 12, 0.55 } }),
    .hat = every(1, 0, 0.16),
    .openHat = every(4, 2, 0.26),
    .drumLevel = 0.8,
};

// These chords are spelled from the key's root and reach 16 semitones above it, so the stabs use
// octave 0: the highest is 53 + 16 = 69. The bass follows the first note of each chord, not the
// key's root.
const MusicStyle MusicStyle::love {
    .bpm = 72,
    .root = 53,
    .chords = { { 5, 9, 12, 16 }, { 4, 7, 11, 14 }, { 2, 5, 9, 12 }, { 0, 4, 7, 11 } },
    .scale = { 0, 2, 4, 5, 7, 9, 11 },
    .gain = 0.62,
    .swing = 0.12,
    .pad = Inst::pad,
    .padLevel = 0.1,
    .comp = Inst::epiano,
    .compPattern = pattern({ { 0, 1 }, { 6, 0.7 }, { 11, 0.5 } }),
    .compLevel = 0.15,
    .compOctave = 0,
    .compLength = 2,
    .bass = Inst::bassSoft,
    .bassPattern = rootThenRests({ { 0, 0 }, { 10, 1 } }),
    .bassLevel = 0.32,
    .bassLength = 7,
    .melody = Inst::epiano,
    .melodyEvery = 2,
    .melodyChance = 0.28,
    .melodyLevel = 0.13,
    .melodyOctave = 1,
    .melodyLength = 3,
    .kick = pattern({ { 0, 0.45 }, { 10, 0.35 } }),
    .shaker = every(4, 2, 0.12),
    .tick = pattern({ { 8, 0.25 } }),
    .drumLevel = 0.7,
};

// Arpeggio notes start every second step but last 3 steps, so each rings into the next. The single
// bass note of 15 steps leaves one step free before the next bar.
const MusicStyle MusicStyle::sad {
    .bpm = 60,
    .root = 45,
    .chords = { { 0, 3, 7 }, { -4, 0, 3 }, { 3, 7, 10 }, { -2, 2, 5 } },
    .scale = { 0, 2, 3, 5, 7, 8, 10 },
    .gain = 0.7,
    .pad = Inst::strings,
    .padLevel = 0.16,
    .arp = Inst::piano,
    .arpPattern = { 0, -1, 1, -1, 2, -1, 3, -1, 4, -1, 2, -1, 3, -1, 1, -1 },
    .arpLevel = 0.2,
    .arpLength = 3,
    .bass = Inst::bassSoft,
    .bassPattern = rootThenRests({ { 0, 0 } }),
    .bassLevel = 0.26,
    .bassLength = 15,
    .melody = Inst::piano,
    .melodyEvery = 4,
    .melodyChance = 0.38,
    .melodyLevel = 0.15,
    .melodyLength = 4,
};

// The bass repeats the chord root on every even step and ends on the fifth at step 14. A length of
// 0.9 step leaves a gap before each repeat, so the notes stay separate.
const MusicStyle MusicStyle::anxious {
    .bpm = 96,
    .root = 49,
    .chords = { { 0, 3, 6 }, { 0, 3, 7 }, { -1, 3, 6 }, { 0, 1, 6 } },
    .scale = { 0, 1, 3, 6, 7, 10 },
    .gain = 0.6,
    .pad = Inst::tremolo,
    .padLevel = 0.09,
    .padOctave = 2,
    .bass = Inst::bassSaw,
    .bassPattern = { 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 1, -1 },
    .bassLevel = 0.22,
    .bassLength = 0.9,
    .melody = Inst::bell,
    .melodyEvery = 4,
    .melodyChance = 0.2,
    .melodyLevel = 0.08,
    .melodyLength = 2,
    .kick = pattern({ { 0, 0.8 }, { 2, 0.5 }, { 8, 0.8 }, { 10, 0.5 } }),
    .tick = every(2, 0, 0.16),
    .drumLevel = 0.8,
};

// No melody instrument is set, so this style plays no melody. The toms fill steps 12 ... 15, but
// the sequencer plays them in every fourth bar only.
const MusicStyle MusicStyle::angry {
    .bpm = 140,
    .root = 38,
    .chords = { { 0, 3, 7 }, { 1, 5, 8 }, { 0, 3, 7 }, { -2, 2, 5 } },
    .scale = { 0, 1, 3, 5, 7, 8, 10 },
    .gain = 0.42,
    .pad = Inst::strings,
    .padLevel = 0.1,
    .padOctave = 2,
    .comp = Inst::brass,
    .compPattern = pattern({ { 0, 1 }, { 6, 0.8 }, { 12, 0.9 } }),
    .compLevel = 0.17,
    .compLength = 2,
    .bass = Inst::bassSaw,
    .bassPattern = { 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 2, 0, 2 },
    .bassLevel = 0.3,
    .bassLength = 0.8,
    .melodyEvery = 4,
    .kick = pattern({ { 0, 1 }, { 3, 0.7 }, { 6, 0.8 }, { 8, 1 }, { 10, 0.7 }, { 14, 0.8 } }),
    .snare = pattern({ { 4, 0.9 }, { 12, 0.9 } }),
    .hat = every(2, 0, 0.28),
    .toms = pattern({ { 12, 0.9 }, { 13, 0.8 }, { 14, 0.85 }, { 15, 0.9 } }),
    .drumLevel = 0.9,
};

// Index i here is track i, whose weight sits in slot firstStyle + i, so a change of order must be
// made in the controls' style order as well.
const std::array<const MusicStyle*, 8>& MusicStyle::all()
{
    static const std::array<const MusicStyle*, 8> styles { &neutral, &calm, &happy, &excited, &love, &sad,
        &anxious, &angry };
    return styles;
}

}
