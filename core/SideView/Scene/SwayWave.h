#pragma once

#include <cmath>
#include <cstdint>

// The wave that sways the foliage: a cell's place in it, its sines at a time, and the whole pixels
// it moves a cell.
namespace dioravel::FoliageSway {

// Where a pixel (its centre, in pixels from the bottom-left) is in the wave across the picture.
inline float phaseAt(float px, float py)
{
    return std::sin(px * 0.021f + py * 0.013f) * 2.2f + px * 0.006f + py * 0.004f;
}

// The wave is two sines of time plus a phase: sin(a + p) = sin a cos p + cos a sin p, so a cell
// keeps the sines of its phase and a frame takes the sines of its time once. Sine and cosine of
// the first angle of the wave and of the second.
struct WaveTerms {
    float sine = 0;
    float cosine = 0;
    float sine2 = 0;
    float cosine2 = 0;
};

inline WaveTerms phaseTerms(float phase)
{
    return { std::sin(phase), std::cos(phase), std::sin(phase * 1.7f), std::cos(phase * 1.7f) };
}

inline WaveTerms timeTerms(double time)
{
    return { float(std::sin(time * 1.05)), float(std::cos(time * 1.05)), float(std::sin(time * 2.3)),
        float(std::cos(time * 2.3)) };
}

// sin(1.05 t + p) * 0.75 + sin(2.3 t + 1.7 p) * 0.25.
inline float waveAt(const WaveTerms& time, const WaveTerms& phase)
{
    return (time.sine * phase.cosine + time.cosine * phase.sine) * 0.75f
        + (time.sine2 * phase.cosine2 + time.cosine2 * phase.sine2) * 0.25f;
}

// std::floor for the small values of a shift, in steps the compiler can run side by side.
inline int floorToInt(float value)
{
    // Truncation toward zero, then one down where that rounded up.
    auto truncated = int(value);
    return truncated - int(float(truncated) > value);
}

// Whole pixels a cell with mask byte s moves left. The wave stays within 1, so a cell whose
// greatest move is under half a pixel never moves.
inline int shiftOf(float wave, std::uint8_t s, float amplitude)
{
    if (float(s) * std::fabs(amplitude) < 127.5f)
        return 0;
    return floorToInt(wave * (float(s) / 255.0f) * amplitude + 0.5f);
}

}
