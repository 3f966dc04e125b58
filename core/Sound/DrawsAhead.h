#pragma once

#include "core/Sound/SoundControls.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace dioravel {

// One chain's draws made a sweep ahead and read back in the chain's order: a read is a load
// rather than a step of the generator.
class DrawsAhead {
public:
    // The most draws read between two ensure() calls.
    static constexpr int mostBetween = 80;

    // Reads go on from `rng`'s state.
    explicit DrawsAhead(SoundRNG rng)
        : m_gen(rng)
        , m_start(rng.s)
    {
    }
    void ensure()
    {
        if (m_end - m_pos < mostBetween)
            refill();
    }
    // Reads on from where the chain stands, from a pointer that a loop of many reads keeps in a
    // register; the chain stands where the last read left it once handed back by readTo().
    struct Reader {
        const double* at;
        const double* refillFrom; // where fewer than mostBetween draws are left

        double noise() { return *at++; }
        // The next `count` noise() draws in order, read in place.
        const double* noises(int count)
        {
            const double* from = at;
            at += count;
            return from;
        }
        // next() of the chain: noise is 2 draw - 1 to the last bit, so this is the draw exactly.
        double next() { return (noise() + 1) * 0.5; }
    };
    Reader reader() const { return { m_noise.data() + m_pos, m_noise.data() + std::max(m_end - mostBetween + 1, 0) }; }
    // ensure() for a reader held over many frames: it stays where it reads on.
    void ensure(Reader& reader)
    {
        if (reader.at >= reader.refillFrom) {
            readTo(reader);
            refill();
            reader = this->reader();
        }
    }
    // next() < chance exactly when noise() < noiseBelow(chance): a draw is a whole number of
    // 2^-24, so it is under `chance` when under `chance` rounded up to one, doubled exactly.
    static double noiseBelow(double chance) { return 2 * (std::ceil(chance * 0x1p24) * 0x1p-24) - 1; }
    void readTo(Reader reader) { m_pos = int(reader.at - m_noise.data()); }
    // The chain's state after the last read.
    std::uint32_t state() const { return m_pos > 0 ? m_state[std::size_t(m_pos - 1)] : m_start; }

private:
    void refill()
    {
        const int left = m_end - m_pos;
        if (m_pos > 0) {
            m_start = state();
            std::memmove(m_state.data(), m_state.data() + m_pos, sizeof(std::uint32_t) * std::size_t(left));
            std::memmove(m_noise.data(), m_noise.data() + m_pos, sizeof(double) * std::size_t(left));
        }
        m_gen.sweepAhead(m_state.data() + left, m_noise.data() + left);
        m_pos = 0;
        m_end = left + SoundRNG::sweep;
    }

    SoundRNG m_gen;
    std::uint32_t m_start;
    int m_pos = 0, m_end = 0;
    std::array<std::uint32_t, SoundRNG::sweep + mostBetween> m_state {};
    std::array<double, SoundRNG::sweep + mostBetween> m_noise {};
};

}
