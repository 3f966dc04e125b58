// The generator's jumps ahead: the sequencer's draws stay the same when drums whose noise is no
// longer heard skip theirs, and the drums' noise is drawn in chains side by side.
#include "core/Sound/SoundControls.h"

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

void SoundRNG::noises(double* out, int count)
{
    constexpr int chainLevel = 3, chains = 1 << chainLevel;
    std::array<std::uint32_t, chains> chain;
    int t = 0;
    for (; t < count && t < chains; ++t) {
        out[t] = noise();
        chain[std::size_t(t)] = s;
    }
    if (t == count)
        return;
    for (; t < count; ++t) {
        std::uint32_t& state = chain[std::size_t(t % chains)];
        state = jump(chainLevel, state);
        out[t] = 2 * drawOf(state) - 1;
    }
    s = chain[std::size_t((count - 1) % chains)];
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
