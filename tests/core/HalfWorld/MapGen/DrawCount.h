#pragma once

#include "core/Primitives/SeededRNG.h"

#include <cstdint>

namespace dioravel::testing {

// How many raw outputs a generator gave between two of its states: each output adds the golden
// gamma to the state, and the gamma is odd, so its inverse modulo 2^64 turns the difference back
// into a count. Lets a test see the draws a builder makes without changing the generator.
inline std::uint64_t drawsBetween(const SeededRNG& before, const SeededRNG& after)
{
    std::uint64_t inverse = SeededRNG::golden;
    for (int i = 0; i < 6; ++i)
        inverse *= 2 - SeededRNG::golden * inverse; // Newton: doubles the correct bits each step
    return (after.state - before.state) * inverse;
}

}
