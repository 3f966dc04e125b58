#pragma once

#include "core/Sound/Instrument.h"

#include <array>

namespace dioravel {

// How a note of one instrument starts, as the voice pool sets up its voice, and how the voice is
// rendered once parts of it have faded. Times are the time constants of exponential decays in
// seconds; a 0 leaves the part out.
struct InstrumentRecipe {
    Inst inst;
    double attack = 0; // seconds of the linear rise to the top
    double hold = 0; // decay while the note holds; 0: stays at the top
    double release = 0; // gated: released after the note's length, with this decay
    double detune = 0; // the second oscillator's pitch as a multiple of the note's
    bool freeSecondPhase = false; // the second oscillator starts at a random phase
    double brightness = 0; // decay of the second envelope from 1; 0: that envelope is 0
    double cutoff = 0; // the low-pass filter's corner (Hz)
    double fixedHz = 0; // the pitch whatever the note (drums)
    double pitchFall = 0; // decay of the pitch towards its floor
    double floorHz = 0; // the floor the pitch falls to ...
    double floorOfNote = 0; // ... or that floor as a multiple of the note's pitch
    bool sawBend = false; // the saw bass's soft clip follows its saws (see Voice::bend)
    bool drawsNoise = false; // a drum that takes draws of the shared noise
    // How far the part that fades reaches, times the second envelope: the bell's and electric
    // piano's modulation (radians, the piano's plus its second partial), the kick's and tom's noise.
    double fadedReach = 0;
    double plainSineLevel = 1; // the level of the lone sine once the rest has faded
};

// One row per instrument, in the order of Inst.
extern const std::array<InstrumentRecipe, instCount> instrumentRecipes;

inline const InstrumentRecipe& recipeOf(Inst inst)
{
    return instrumentRecipes[std::size_t(inst)];
}

}
