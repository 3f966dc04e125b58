#pragma once

#include <cstddef>
#include <vector>

typedef struct soxr* soxr_t;

namespace dioravel {

// Streams mono float samples from one rate to another through libsoxr, keeping its filter state
// between blocks; equal rates pass through untouched.
class Resampler {
public:
    Resampler(double fromRate, double toRate);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // Appends the resampled block to `out` (which keeps what it held).
    void process(const float* in, std::size_t count, std::vector<float>& out);

private:
    double m_ratio;
    soxr_t m_soxr = nullptr;
};

}
