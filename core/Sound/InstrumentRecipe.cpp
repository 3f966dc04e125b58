/*
 * Fixes how a note of each instrument starts and proves the table's order while compiling. The
 * rows form a compile-time table, which is checked against Inst and then copied into the exported
 * array that recipeOf() indexes by the enum's value, with no range check.
 */
#include "core/Sound/InstrumentRecipe.h"

namespace dioravel {

namespace {

// Fields left out keep the header's defaults: 0 or false, but 1 for plainSineLevel. Named fields
// must follow the struct's order of declaration. The pad's detune of 1.0045 puts its second
// oscillator at about 442 Hz for a 440 Hz note.
constexpr std::array<InstrumentRecipe, instCount> recipes { {
    { .inst = Inst::pad, .attack = 1.4, .release = 1.8, .detune = 1.0045, .freeSecondPhase = true, .cutoff = 1300 },
    { .inst = Inst::strings, .attack = 0.7, .release = 1.3, .detune = 0.997, .freeSecondPhase = true, .cutoff = 2200 },
    { .inst = Inst::tremolo, .attack = 0.4, .release = 0.9, .detune = 1.006, .cutoff = 2600 },
    { .inst = Inst::pluck, .attack = 0.002, .hold = 0.32, .brightness = 0.12 },
    { .inst = Inst::bell, .attack = 0.002, .hold = 1.5, .detune = 3.5, .brightness = 0.35, .fadedReach = 2.4 },
    { .inst = Inst::epiano, .attack = 0.004, .hold = 2.2, .detune = 1, .brightness = 0.5, .fadedReach = 1.6 + 0.2, .plainSineLevel = 0.8 },
    { .inst = Inst::piano, .attack = 0.003, .hold = 1.8, .brightness = 0.4 },
    { .inst = Inst::musicBox, .attack = 0.002, .hold = 1.1, .brightness = 0.15 },
    { .inst = Inst::bassSoft, .attack = 0.012, .hold = 1.6, .release = 0.15 },
    { .inst = Inst::bassSaw, .attack = 0.004, .release = 0.07, .detune = 1.008, .brightness = 0.12, .sawBend = true },
    { .inst = Inst::brass, .attack = 0.035, .release = 0.25, .detune = 1.005, .brightness = 0.25 },
    { .inst = Inst::kick, .attack = 0.001, .hold = 0.32, .brightness = 0.004, .fixedHz = 170, .pitchFall = 0.035, .floorHz = 46, .drawsNoise = true, .fadedReach = 0.4, .plainSineLevel = 1.3 },
    { .inst = Inst::snare, .attack = 0.001, .hold = 0.16, .brightness = 0.06, .cutoff = 1800, .fixedHz = 190, .drawsNoise = true },
    { .inst = Inst::clap, .attack = 0.001, .hold = 0.14, .brightness = 0.03, .drawsNoise = true },
    { .inst = Inst::hat, .attack = 0.0005, .hold = 0.04, .cutoff = 7000, .drawsNoise = true },
    { .inst = Inst::openHat, .attack = 0.0005, .hold = 0.22, .cutoff = 7000, .drawsNoise = true },
    { .inst = Inst::shaker, .attack = 0.012, .hold = 0.06, .cutoff = 6000, .drawsNoise = true },
    { .inst = Inst::tick, .attack = 0.0005, .hold = 0.014, .fixedHz = 2300, .plainSineLevel = 0.8 },
    { .inst = Inst::tom, .attack = 0.001, .hold = 0.45, .brightness = 0.01, .pitchFall = 0.12, .floorOfNote = 0.7, .drawsNoise = true, .fadedReach = 0.3 },
} };

constexpr bool inInstOrder()
{
    for (int i = 0; i < instCount; ++i) {
        // Catches a short table too: with 18 rows the last element is zero-filled, so index 18
        // reads as pad instead of tom.
        if (recipes[std::size_t(i)].inst != Inst(i))
            return false;
    }
    return true;
}

static_assert(inInstOrder(), "one recipe per instrument, in the order of Inst");

}

// Initialized from a constant, so static initializers in other files can already read it.
const std::array<InstrumentRecipe, instCount> instrumentRecipes = recipes;

}
