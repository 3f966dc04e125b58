#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace dioravel {

// A large-hall reverb: per side, eight damped feedback combs in parallel and four all-passes in
// series after a short pre-delay; `wet` of the output is the reverb, the rest the dry signal.
// Its buffers are made once; process() allocates nothing, and states too small to hear are
// flushed to zero so that a fading tail never turns into slow denormal arithmetic.
// It works a block at a time, no longer than its pre-delay or any comb's line, and each all-pass
// goes through the block in pieces no longer than its own line: within such a piece every line's
// reads are of samples written before it, so each filter runs over it in one loop four samples at
// a time, and a comb's damping, a one-pole filter that must go sample by sample, runs four or
// eight combs side by side. The samples are those of the same filters run one sample at a time.
class Reverb {
public:
    explicit Reverb(double sampleRate, double wet = 0.3);

    // In place, `frames` samples of each side.
    void process(float* left, float* right, int frames);

private:
    struct Comb {
        std::vector<float> line;
        std::size_t at = 0;
        float store = 0;
    };
    struct AllPass {
        std::vector<float> line;
        std::size_t at = 0;
    };
    static constexpr std::size_t combsPerSide = 8;
    struct Side {
        std::array<Comb, combsPerSide> combs;
        std::array<AllPass, 4> allPasses;
    };

    void processBlock(float* left, float* right, std::size_t frames);
    // Runs the side's combs' damping over `frames` samples of what they gave, in `samples`, and
    // turns each into what its line takes back: eight combs side by side where the processor has
    // AVX2, else four.
    static void damp(Side& side, float* const* samples, const float* input, std::size_t frames);
    // The hall's answer to `input` in `out`; both hold `frames` samples.
    void tail(Side& side, const float* input, float* out, std::size_t frames);

    double m_wet;
    std::vector<float> m_preDelayLeft, m_preDelayRight;
    std::size_t m_preAt = 0;
    Side m_left, m_right;
    std::size_t m_block;
    std::vector<float> m_inLeft, m_inRight, m_feedLeft, m_feedRight, m_outLeft, m_outRight, m_combOut;
};

}
