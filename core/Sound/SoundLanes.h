#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

// Lanes are handed only between functions inlined into one another (a function built for AVX2
// must never call one built without it with lanes as arguments: the two pass them differently),
// so the compiler's note on how a wide vector would pass to an outside function does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace dioravel {

// N voices' values side by side in vector registers (the compiler's vector extension): 2 fill an
// SSE2 register, 4 an AVX2 one. Every lane does exactly the scalar operations, in the same order,
// so a lane's samples equal the scalar ones bit for bit; the width only decides how many voices
// one instruction serves. A mask lane is all ones (true) or zero.
template<int N>
struct LaneTypes;

template<>
struct LaneTypes<1> {
    typedef double Values __attribute__((vector_size(8)));
    typedef std::int64_t Mask __attribute__((vector_size(8)));
    typedef float Floats __attribute__((vector_size(4)));
};

template<>
struct LaneTypes<2> {
    typedef double Values __attribute__((vector_size(16)));
    typedef std::int64_t Mask __attribute__((vector_size(16)));
    typedef float Floats __attribute__((vector_size(8)));
};

template<>
struct LaneTypes<4> {
    typedef double Values __attribute__((vector_size(32)));
    typedef std::int64_t Mask __attribute__((vector_size(32)));
    typedef float Floats __attribute__((vector_size(16)));
};

template<int N>
using Lanes = typename LaneTypes<N>::Values;
template<int N>
using LaneMask = typename LaneTypes<N>::Mask;
template<int N>
using FloatLanes = typename LaneTypes<N>::Floats;

// Eight float samples, one AVX2 register.
typedef float EightFloats __attribute__((vector_size(32)));

template<int N>
[[gnu::always_inline]] inline bool anyLane(LaneMask<N> m)
{
    if constexpr (N == 4) { // halves joined first: one vector OR instead of two lanes taken out
        const LaneMask<2> half = __builtin_shufflevector(m, m, 0, 1) | __builtin_shufflevector(m, m, 2, 3);
        return (half[0] | half[1]) != 0;
    }
    std::int64_t any = 0;
    for (int k = 0; k < N; ++k)
        any |= m[k];
    return any != 0;
}

// Lanes of doubles (voices) or of floats (samples).
template<class V>
concept LaneVector = std::is_same_v<V, Lanes<1>> || std::is_same_v<V, Lanes<2>> || std::is_same_v<V, Lanes<4>> || std::is_same_v<V, FloatLanes<4>> || std::is_same_v<V, EightFloats>;

// A lane's number type: double or float.
template<class T>
struct LaneElement {
    using type = T;
};

template<LaneVector V>
struct LaneElement<V> {
    using type = std::remove_cvref_t<decltype(V {}[0])>;
};

// The same helpers for one double and for lanes, so that one formula serves both.
inline double select(bool m, double a, double b) { return m ? a : b; }
inline double magnitude(double x) { return std::fabs(x); }
inline double halfWithSignOf(double x) { return std::copysign(0.5, x); }

// The sign bit of each lane, as the lanes' bits.
template<LaneVector V>
[[gnu::always_inline]] inline auto signBits()
{
    using Bits = decltype(V {} < V {});
    using Bit = std::remove_cvref_t<decltype(Bits {}[0])>;
    return Bits {} + std::numeric_limits<Bit>::min();
}

template<LaneVector V, class M>
[[gnu::always_inline]] inline V select(M m, V a, V b)
{
    return m ? a : b;
}

template<LaneVector V>
[[gnu::always_inline]] inline V magnitude(V x)
{
    using Bits = decltype(x < x);
    return V(Bits(x) & ~signBits<V>());
}

template<LaneVector V>
[[gnu::always_inline]] inline V halfWithSignOf(V x)
{
    using Bits = decltype(x < x);
    return V((Bits(x) & signBits<V>()) | Bits(V {} + 0.5));
}

}
