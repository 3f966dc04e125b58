// The generator's jumps ahead, so that the sequencer's draws stay the same when drums whose noise
// is no longer heard skip theirs; and the drums' noise drawn eight states side by side.
#include "core/Sound/SoundControls.h"
#include "platform/base/CpuFeatures.h"
#include "platform/base/EightByEight.h"

#include <algorithm>
#include <array>

namespace dioravel {

namespace {

constexpr std::uint32_t xorshiftStep(std::uint32_t s)
{
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// A step is linear over the state's bits, so 2^level steps are one 32 × 32 bit matrix, kept as
// what each byte of the state turns into (four tables of 256).
constexpr int jumpLevels = 7; // up to 127 draws in one call of each level's matrix once
using ByteTables = std::array<std::array<std::uint32_t, 256>, 4>;

consteval std::array<ByteTables, jumpLevels> makeJumps()
{
    std::array<ByteTables, jumpLevels> jumps {};
    for (int level = 0; level < jumpLevels; ++level) {
        std::array<std::uint32_t, 32> column {};
        for (int bit = 0; bit < 32; ++bit) {
            std::uint32_t s = std::uint32_t(1) << bit;
            for (int n = 0; n < 1 << level; ++n)
                s = xorshiftStep(s);
            column[std::size_t(bit)] = s;
        }
        for (std::size_t byte = 0; byte < 4; ++byte) {
            for (std::size_t value = 0; value < 256; ++value) {
                std::uint32_t image = 0;
                for (std::size_t bit = 0; bit < 8; ++bit) {
                    if (value >> bit & 1)
                        image ^= column[8 * byte + bit];
                }
                jumps[std::size_t(level)][byte][value] = image;
            }
        }
    }
    return jumps;
}

constexpr std::array<ByteTables, jumpLevels> jumps = makeJumps();

std::uint32_t jump(int level, std::uint32_t s)
{
    const ByteTables& t = jumps[std::size_t(level)];
    return t[0][s & 0xff] ^ t[1][s >> 8 & 0xff] ^ t[2][s >> 16 & 0xff] ^ t[3][s >> 24];
}

}

namespace {

// Eight states side by side, one a lane; with AVX2 one register, else two.
typedef std::uint32_t EightStates __attribute__((vector_size(32)));
typedef std::uint64_t FourWide __attribute__((vector_size(32)));
typedef double FourNoises __attribute__((vector_size(32)));

// noise() of four states, by drawOf's very operations.
[[gnu::always_inline]] inline FourNoises noisesOf(FourWide shifted)
{
    constexpr std::uint64_t twoTo52 = 0x4330000000000000;
    const FourNoises draw = (FourNoises(shifted | twoTo52) - 0x1p52) / 16777216.0;
    return 2 * draw - 1;
}

// Lanes holding eight consecutive states turn into the next eight: each lane takes eight steps.
// Every lane's steps are a plain xorshift's, so the draws are those of one chain in turn.
[[gnu::always_inline]] inline void noisesIn(EightStates& states, double* out, int count)
{
    for (int t = 0; t < count; t += 8) {
#pragma GCC unroll 8
        for (int step = 0; step < 8; ++step) {
            states ^= states << 13;
            states ^= states >> 17;
            states ^= states << 5;
        }
        const EightStates shifted = states >> 8;
        const FourWide low = __builtin_convertvector(__builtin_shufflevector(shifted, shifted, 0, 1, 2, 3), FourWide);
        const FourWide high = __builtin_convertvector(__builtin_shufflevector(shifted, shifted, 4, 5, 6, 7), FourWide);
        const FourNoises first = noisesOf(low), second = noisesOf(high);
        if (count - t >= 8) {
            __builtin_memcpy(out + t, &first, sizeof first);
            __builtin_memcpy(out + t + 4, &second, sizeof second);
        } else {
            for (int k = 0; t + k < count; ++k)
                out[t + k] = k < 4 ? first[k] : second[k - 4];
        }
    }
}

[[gnu::target("avx2"), gnu::flatten]] void noisesEight(EightStates& states, double* out, int count)
{
    noisesIn(states, out, count);
}

// noiseOf() of eight states, by its very operations. The bits of two | (s >> 8) << 28 are built
// as their 32-bit halves, interleaved, rather than widened: the states first ordered so that
// one interleave of each 128-bit half yields four noises in order.
[[gnu::always_inline]] inline void storeNoises(EightStates states, double* out)
{
    const EightStates ordered = __builtin_shufflevector(states, states, 0, 1, 4, 5, 2, 3, 6, 7);
    const EightStates low = ordered >> 8 << 28, high = (ordered >> 12) | 0x40000000u;
    const FourNoises first = FourNoises(__builtin_shufflevector(low, high, 0, 8, 1, 9, 4, 12, 5, 13)) - 3;
    const FourNoises second = FourNoises(__builtin_shufflevector(low, high, 2, 10, 3, 11, 6, 14, 7, 15)) - 3;
    __builtin_memcpy(out, &first, sizeof first);
    __builtin_memcpy(out + 4, &second, sizeof second);
}

// The eight lanes' next eight states, each lane a row stepped eight times, turned so that each
// lane's eight lie in a row of their own; written with their noise at a lane's stride.
[[gnu::always_inline]] inline void stepAndTurn(EightStates& lanes, std::uint32_t* states, double* noises, int stride)
{
    std::array<EightStates, 8> r;
#pragma GCC unroll 8
    for (EightStates& row : r) {
        lanes ^= lanes << 13;
        lanes ^= lanes >> 17;
        lanes ^= lanes << 5;
        row = lanes;
    }
    transposeEightByEight(r);
#pragma GCC unroll 8
    for (std::size_t j = 0; j < 8; ++j) {
        const std::ptrdiff_t at = std::ptrdiff_t(j) * stride;
        __builtin_memcpy(states + at, &r[j], sizeof r[j]);
        storeNoises(r[j], noises + at);
    }
}

[[gnu::always_inline]] inline void sweepIn(EightStates& lanes, std::uint32_t* states, double* noises)
{
    constexpr int stride = SoundRNG::sweep / 8;
    for (int t = 0; t < stride; t += 8)
        stepAndTurn(lanes, states + t, noises + t, stride);
}

[[gnu::target("avx2"), gnu::flatten]] void sweepEight(EightStates& lanes, std::uint32_t* states, double* noises)
{
    sweepIn(lanes, states, noises);
}

// A block of draws: lanes a block's eighth apart, each stepped once per row, rows turned into
// each lane's run in order.
constexpr int blockDraws = 64;

[[gnu::target("avx2"), gnu::flatten]] void blockEight(EightStates& lanes, std::uint32_t* states, double* noises)
{
    stepAndTurn(lanes, states, noises, blockDraws / 8);
}

// Eight lanes each a jump of `level` (2^level draws) on from the one before, the first at `s`.
EightStates lanesApart(int level, std::uint32_t s)
{
    EightStates lanes;
    for (int j = 0; j < 8; ++j) {
        lanes[j] = s;
        s = jump(level, s);
    }
    return lanes;
}

}

void SoundRNG::sweepAhead(std::uint32_t* states, double* noises)
{
    static_assert(sweep == 8 << (jumpLevels - 1), "a lane starts one longest jump after the last");
    EightStates lanes = lanesApart(jumpLevels - 1, s);
    s = jump(jumpLevels - 1, lanes[7]); // the lanes' last state
    if (CpuFeatures::hasAvx2())
        sweepEight(lanes, states, noises);
    else
        sweepIn(lanes, states, noises);
}

void SoundRNG::noises(double* out, int count)
{
    // Runs of half a block or more as whole blocks, a short one's spare draws left unused: each
    // draw then costs a step of one lane rather than eight.
    static_assert(blockDraws == 8 << 3, "a lane starts a jump of level 3 after the last");
    while (count >= blockDraws / 2) {
        std::array<std::uint32_t, blockDraws> states;
        std::array<double, blockDraws> spare;
        const int drawn = std::min(count, blockDraws);
        double* to = drawn == blockDraws ? out : spare.data();
        EightStates lanes = lanesApart(3, s);
        if (CpuFeatures::hasAvx2())
            blockEight(lanes, states.data(), to);
        else
            stepAndTurn(lanes, states.data(), to, blockDraws / 8);
        if (to != out)
            std::copy_n(to, drawn, out);
        s = states[std::size_t(drawn - 1)];
        out += drawn;
        count -= drawn;
    }
    constexpr int width = 8;
    if (count <= width) {
        for (int t = 0; t < count; ++t)
            out[t] = noise();
        return;
    }
    // The first eight states one at a time; each vector step then gives the next eight.
    EightStates states;
    for (int t = 0; t < width; ++t) {
        out[t] = noise();
        states[t] = s;
    }
    const int rest = count - width;
    if (CpuFeatures::hasAvx2())
        noisesEight(states, out + width, rest);
    else
        noisesIn(states, out + width, rest);
    s = states[(rest - 1) % width];
}

void SoundRNG::skip(int draws)
{
    constexpr int longest = 1 << (jumpLevels - 1);
    for (; draws >= longest; draws -= longest)
        s = jump(jumpLevels - 1, s);
    for (int level = 0; draws > 0; ++level, draws >>= 1) {
        if (draws & 1)
            s = jump(level, s);
    }
}

}
