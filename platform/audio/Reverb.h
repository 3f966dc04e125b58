#pragma once

#include <array>
#include <vector>

namespace dioravel {

// A large-hall reverb: per side, eight damped feedback combs in parallel and four all-passes in
// series after a short pre-delay; `wet` of the output is the reverb, the rest the dry signal.
// Its buffers are made once; process() allocates nothing, and states too small to hear are
// flushed to zero so that a fading tail never turns into slow denormal arithmetic.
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
    struct Side {
        std::array<Comb, 8> combs;
        std::array<AllPass, 4> allPasses;
    };

    float tail(Side& side, float input);

    double m_wet;
    std::vector<float> m_preDelayLeft, m_preDelayRight;
    std::size_t m_preAt = 0;
    Side m_left, m_right;
};

}
