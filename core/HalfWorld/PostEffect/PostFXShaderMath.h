#pragma once

#include <algorithm>
#include <cmath>

// The shading language's helpers, shared by both versions of the post effect so that they agree
// where they must.
namespace dioravel::PostFX::ShaderMath {

inline float mix(float a, float b, float t)
{
    return a * (1 - t) + b * t;
}

inline float smoothstep(float edge0, float edge1, float x)
{
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

inline float lum(float r, float g, float b)
{
    return r * 0.299f + g * 0.587f + b * 0.114f;
}

inline float fract(float x)
{
    return x - std::floor(x);
}

// The lattice hash of the value noise, at whole lattice points.
inline float hash2(float x, float y)
{
    return fract(std::sin(x * 127.1f + y * 311.7f) * 43758.5453f);
}

inline float smoothFraction(float f)
{
    return f * f * (3 - 2 * f);
}

inline float vnoise(float x, float y)
{
    float ix = std::floor(x);
    float iy = std::floor(y);
    float fx = smoothFraction(x - ix);
    float fy = smoothFraction(y - iy);
    return mix(mix(hash2(ix, iy), hash2(ix + 1, iy), fx), mix(hash2(ix, iy + 1), hash2(ix + 1, iy + 1), fx), fy);
}

// Tilt-shift: how far a row at height v (0 bottom, 1 top) is outside the sharp band, 0...1.
inline float blurBand(float v, float focusY, float focusBand)
{
    float off = std::abs(v - focusY) - focusBand;
    return std::clamp(off / (0.5f - focusBand), 0.0f, 1.0f);
}

inline constexpr float blurStart = 0.02f;
inline constexpr int spiralSamples = 12;
inline constexpr float goldenAngle = 2.39996f;
inline constexpr int ringSamples = 16;

// Sample offsets in art pixels, rounded to the nearest pixel the way a sample point is.
inline int nearestOffset(float d)
{
    return int(std::floor(0.5f + d));
}

inline void spiralOffset(int i, float radius, int& dx, int& dy)
{
    float distance = radius * std::sqrt((float(i) + 0.5f) / float(spiralSamples));
    float angle = float(i) * goldenAngle;
    dx = nearestOffset(std::cos(angle) * distance);
    dy = nearestOffset(std::sin(angle) * distance);
}

inline constexpr float innerRingWeight = 1.0f;
inline constexpr float outerRingWeight = 0.6f;

// Bloom rings: 8 samples at 2 pixels, 8 at 5 pixels turned by half a step.
inline void ringOffset(int i, int& dx, int& dy, float& weight)
{
    bool outer = i >= 8;
    float angle = float(i) * 0.785398f + (outer ? 0.3927f : 0.0f);
    float distance = outer ? 5.0f : 2.0f;
    weight = outer ? outerRingWeight : innerRingWeight;
    dx = nearestOffset(std::cos(angle) * distance);
    dy = nearestOffset(std::sin(angle) * distance);
}

inline float vignetteAmount(float u, float v, float aspect)
{
    float qx = (u - 0.5f) * aspect * 0.62f;
    float qy = v - 0.5f;
    return smoothstep(0.35f, 1.05f, std::sqrt(qx * qx + qy * qy) * 1.25f);
}

inline float sunFalloff(float u, float v, float falloff, float side)
{
    float x = side < 0 ? 1 - u : u;
    return 1 + falloff * (0.5f - (x * 0.55f + (1 - v) * 0.45f));
}

}
