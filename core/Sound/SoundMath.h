#pragma once

#include "core/Sound/SoundLanes.h"

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <numbers>

// The synthesizers' own sine, exponential, logarithm, power and tanh. The C library picks its
// code by processor (with or without fused multiply-add), and its results then differ in the last
// bit now and then from one machine to the next; these use only + - * / and bit moves, in a fixed
// order, so the same controls give the same samples everywhere.
namespace dioravel {

inline constexpr double twoPi = 2 * std::numbers::pi;

namespace soundMath {

// Adding and taking away 1.5 × 2^52 rounds to the nearest whole number (exact below 2^51), and the
// sum's low bits then hold that number.
inline constexpr double rounder = 0x1.8p52;

// How a double or a float is laid out, and its constants for e^y: the rounder above for its
// precision, ln 2 in two parts (the first with its low bits clear, so that k × it is exact for
// any whole k the exponent can take) and the factors 1 / n! of the series of e^r - 1.
template<class E>
struct Ieee;

template<>
struct Ieee<double> {
    using Bits = std::int64_t;
    static constexpr int fractionBits = 52;
    static constexpr Bits bias = 1023;
    static constexpr double rounder = soundMath::rounder;
    static constexpr double ln2High = 0x1.62e42fefa3800p-1, ln2Low = 0x1.ef35793c76730p-45;
};

template<>
struct Ieee<float> {
    using Bits = std::int32_t;
    static constexpr int fractionBits = 23;
    static constexpr Bits bias = 127;
    static constexpr float rounder = 0x1.8p23f;
    static constexpr float ln2High = 0x1.62e4p-1f, ln2Low = 0x1.7f7d1cp-20f;
};

inline constexpr std::array<double, 13> inverseFactorials { 1.0, 1.0 / 2, 1.0 / 6, 1.0 / 24, 1.0 / 120, 1.0 / 720,
    1.0 / 5040, 1.0 / 40320, 1.0 / 362880, 1.0 / 3628800, 1.0 / 39916800, 1.0 / 479001600, 1.0 / 6227020800 };

// 2^k from k + rounder (k whole, within the exponent's range), made from the bits.
inline double powerOfTwo(double shifted)
{
    using L = Ieee<double>;
    return std::bit_cast<double>(
        (std::bit_cast<L::Bits>(shifted) - std::bit_cast<L::Bits>(L::rounder) + L::bias) << L::fractionBits);
}

template<LaneVector V>
[[gnu::always_inline]] inline V powerOfTwo(V shifted)
{
    using L = Ieee<typename LaneElement<V>::type>;
    using Bits = decltype(shifted < shifted);
    return V((Bits(shifted) - std::bit_cast<typename L::Bits>(L::rounder) + L::bias) << L::fractionBits);
}

inline double withSignOf(double magnitude, double sign)
{
    return std::bit_cast<double>(std::bit_cast<std::int64_t>(magnitude) | (std::bit_cast<std::int64_t>(sign) & INT64_MIN));
}

template<LaneVector V>
[[gnu::always_inline]] inline V withSignOf(V magnitude, V sign)
{
    using Bits = decltype(magnitude < magnitude);
    return V(Bits(magnitude) | (Bits(sign) & signBits<V>()));
}

// y = k ln 2 + r with |r| <= ln 2 / 2: gives e^r - 1 from its series to r^terms / terms! (13
// terms leave less than 10^-17 of r, 9 terms 2 × 10^-11, 7 terms 1.5 × 10^-8) and k + rounder in
// `shifted`. In the precision of T's numbers, doubles or floats.
template<int terms, class T>
[[gnu::always_inline]] inline T expm1Reduced(T y, T& shifted)
{
    using E = typename LaneElement<T>::type;
    using L = Ieee<E>;
    static_assert(terms >= 2 && terms <= int(inverseFactorials.size()));
    shifted = y * E(std::numbers::log2e) + L::rounder;
    const T k = shifted - L::rounder;
    const T r = (y - k * L::ln2High) - k * L::ln2Low;
    T sum = T {} + E(inverseFactorials[std::size_t(terms - 1)]);
#pragma GCC unroll 13
    for (int n = terms - 2; n >= 0; --n)
        sum = E(inverseFactorials[std::size_t(n)]) + r * sum;
    return r * sum;
}

// tanh a for a >= 0 as n / (2 - n) with n = 1 - e^-2a, exact near 0 and +0 at 0; from 20 on it
// is 1 to the last bit (and a NaN, which compares false, is taken as 20).
template<int terms, class T>
[[gnu::always_inline]] inline T tanhOfMagnitude(T a)
{
    using E = typename LaneElement<T>::type;
    a = select(a < E(20), a, T {} + E(20));
    T shifted;
    const T q = expm1Reduced<terms>(E(-2) * a, shifted);
    const T two = powerOfTwo(shifted);
    const T n = (E(1) - two) - two * q;
    return n / (E(2) - n);
}

}

// sin(2π × turns) of several values at once by our own polynomial, several times faster than the
// library's sine too. Accurate to about 1e-11, far below what a 32-bit float sample can show. Each
// step is taken for all the values before the next, so that their long chains of dependent steps
// run side by side; every value gets the very operations it would get alone. Takes doubles or lanes
// of them (the same operations in each lane).
template<class T, std::size_t K>
[[gnu::always_inline]] inline std::array<T, K> sinTurnsEach(const std::array<T, K>& turns)
{
    constexpr double rounder = soundMath::rounder;
    // The odd series' factors (-1)^n / (2n + 1)! from x^19 down to x^3; x^21's comes first. Carried
    // this far, a quarter turn gives 1 exactly, so a hard pan leaves one side whole and the other silent.
    constexpr double first = 1.0 / 51090942171709440000.0;
    constexpr std::array<double, 9> factor { -1.0 / 121645100408832000.0, 1.0 / 355687428096000, -1.0 / 1307674368000,
        1.0 / 6227020800, -1.0 / 39916800, 1.0 / 362880, -1.0 / 5040, 1.0 / 120, -1.0 / 6 };
    std::array<T, K> x, x2, sum;
#pragma GCC unroll 8
    for (std::size_t k = 0; k < K; ++k) {
        const T t = turns[k] - ((turns[k] + rounder) - rounder); // -0.5 ... 0.5
        const T folded = halfWithSignOf(t) - t; // the same sine, mirrored about ±1/4
        x[k] = select(magnitude(t) > 0.25, folded, t) * (2 * std::numbers::pi); // -π/2 ... π/2
        x2[k] = x[k] * x[k];
        sum[k] = x2[k] * first;
    }
#pragma GCC unroll 8
    for (double f : factor) {
#pragma GCC unroll 8
        for (std::size_t k = 0; k < K; ++k)
            sum[k] = x2[k] * (f + sum[k]);
    }
#pragma GCC unroll 8
    for (std::size_t k = 0; k < K; ++k)
        sum[k] = x[k] * (1 + sum[k]);
    return sum;
}

template<class T>
[[gnu::always_inline]] inline T sinTurns(T turns)
{
    return sinTurnsEach<T, 1>({ turns })[0];
}

inline double cosTurns(double turns) { return sinTurns(turns + 0.25); }

// e^y within 3 × 10^-16 of it, relative. Below e^-708 (next to the smallest normal double) it gives
// 0; past the largest double, infinity; a NaN stays NaN.
inline double expOf(double y)
{
    constexpr double lowest = -708, highest = 709.782712893384; // ln of the largest double
    if (!(y >= lowest))
        return y != y ? y : 0;
    if (y > highest)
        return std::numeric_limits<double>::infinity();
    double shifted;
    const double q = soundMath::expm1Reduced<13>(y, shifted);
    // 2^(k-1) and a doubling, so that k = 1024 near the top still has an exponent.
    const double half = soundMath::powerOfTwo(shifted - 1);
    return (half + half * q) * 2;
}

// ln x within 5 × 10^-16 of it, relative: 0 gives -infinity, a negative x or NaN gives NaN.
inline double logOf(double x)
{
    if (!(x > 0))
        return x == 0 ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
    if (x == std::numeric_limits<double>::infinity())
        return x;
    std::int64_t bits = std::bit_cast<std::int64_t>(x);
    std::int64_t exponent = 0;
    if (x < std::numeric_limits<double>::min()) { // subnormal: scale by 2^54 first
        bits = std::bit_cast<std::int64_t>(x * 0x1p54);
        exponent = -54;
    }
    exponent += (bits >> 52) - 1023;
    double m = std::bit_cast<double>((bits & ((std::int64_t(1) << 52) - 1)) | (std::int64_t(1023) << 52)); // 1 ... 2
    if (m > std::numbers::sqrt2) {
        m *= 0.5;
        ++exponent;
    }
    // ln m = 2 atanh s with s = (m - 1) / (m + 1), |s| <= 0.172: the odd series to s^23.
    const double s = (m - 1) / (m + 1);
    const double s2 = s * s;
    double sum = 1.0 / 23;
    for (int n = 21; n >= 3; n -= 2)
        sum = 1.0 / n + s2 * sum;
    const double k = double(exponent);
    using L = soundMath::Ieee<double>;
    return k * L::ln2High + (k * L::ln2Low + (2 * s + 2 * s * s2 * sum));
}

// x^y for x >= 0 as e^(y ln x): within about 2^-52 × |y ln x| of it, relative, plus a few units
// in the last place. x^0 is 1; 0^y is 0 for y > 0 and infinity for y < 0; a negative x gives NaN.
inline double powOf(double x, double y)
{
    if (y == 0)
        return 1;
    if (x == 0)
        return y > 0 ? 0 : std::numeric_limits<double>::infinity();
    return expOf(y * logOf(x));
}

// Bends each sample through tanh in place, within 2.5 × 10^-7 of it, relative: eight floats at a
// time where the processor has AVX2, else four, a short end padded with zeros, so that a sample
// comes out the same wherever it stands.
void saturate(float* samples, int count);

}
