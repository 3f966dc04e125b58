#include "core/Lake/Rope.h"

#include "platform/base/CpuFeatures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

// Four-double vectors pass only between functions inlined into one another, so the note on how
// they would pass to an outside function built without AVX does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace dioravel {

namespace {

Point lerp(Point a, Point b, double t) { return { a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t }; }

// The nodes split by parity into rows of x and of y. The segments one time of the wave corrects are
// every other one, so their ends then lie side by side, two or four to a register.
class Strands {
public:
    // A row of ends: x and y of the first.
    struct Ends {
        double* x;
        double* y;
    };

    explicit Strands(const std::vector<Point>& nodes)
        : m_half((nodes.size() + 1) / 2)
        , m_values(4 * m_half + 3) // a register's last lanes may read three past a row
    {
        for (std::size_t parity : { 0, 1 })
            m_rows[parity] = { m_values.data() + parity * m_half, m_values.data() + (2 + parity) * m_half };
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            Ends node = at(i & 1, i >> 1);
            *node.x = nodes[i].x;
            *node.y = nodes[i].y;
        }
    }

    // The lower ends of segments k, k + 2, k + 4 ...: nodes of the parity of k.
    Ends lower(std::size_t k) { return at(k & 1, k >> 1); }
    // Their upper ends: for an even k the odd node of the same place, for an odd k the even node of
    // the next place.
    Ends upper(std::size_t k) { return at(~k & 1, (k >> 1) + (k & 1)); }

    void copyTo(std::vector<Point>& nodes)
    {
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            Ends node = at(i & 1, i >> 1);
            nodes[i] = { *node.x, *node.y };
        }
    }

private:
    Ends at(std::size_t parity, std::size_t place) { return { m_rows[parity].x + place, m_rows[parity].y + place }; }

    std::size_t m_half;
    std::vector<double> m_values;
    // The first ends of each parity.
    Ends m_rows[2];
};

// What each end of a segment takes of its excess; the upper end only when it moves.
struct Shares {
    double lower;
    double upper;
    bool upperMoves;
};

using Two = double __attribute__((vector_size(16)));
using Four = double __attribute__((vector_size(32)));

template<class V>
[[gnu::always_inline]] inline V all(double value)
{
    V v;
    for (std::size_t i = 0; i < sizeof(V) / sizeof(double); ++i)
        v[i] = value;
    return v;
}

template<class V>
[[gnu::always_inline]] inline V load(const double* p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The helpers below take their vectors by reference: a vector of four passed by value to or from a
// function built without AVX would change the calling convention, which clang refuses.

// The first `lanes` of v.
inline void store(double* p, const Two& v, std::size_t lanes)
{
    if (lanes > 1)
        _mm_storeu_pd(p, v);
    else
        _mm_store_sd(p, v);
}

[[gnu::target("avx2")]] inline void store(double* p, const Four& v, std::size_t lanes)
{
    if (lanes > 3) {
        _mm256_storeu_pd(p, v);
        return;
    }
    const __m256i lane = _mm256_setr_epi64x(0, 1, 2, 3);
    _mm256_maskstore_pd(p, _mm256_cmpgt_epi64(_mm256_set1_epi64x(std::int64_t(lanes)), lane), v);
}

inline void takeRoot(Two& v) { v = _mm_sqrt_pd(v); }
[[gnu::target("avx2")]] inline void takeRoot(Four& v) { v = _mm256_sqrt_pd(v); }
inline int signs(const Two& v) { return _mm_movemask_pd(v); }
[[gnu::target("avx2")]] inline int signs(const Four& v) { return _mm256_movemask_pd(v); }

// Corrects `count` segments side by side, V's width at a time, lane by lane as a lone segment
// would be: the lower end moves by its share of the segment's excess over `rest` (> 0) toward the
// upper end, and the upper end by its share toward the lower; never apart. Both ends see the same
// distance, so it is taken once. Without a branch on the distance, which no predictor guesses: a
// segment not longer than `rest` moves by zero. Bit i of the result: segment i was stretched.
template<class V>
[[gnu::always_inline]] inline std::uint64_t pullSegments(Strands::Ends a, Strands::Ends b, std::size_t count,
    double restLength, const Shares& shares)
{
    constexpr std::size_t width = sizeof(V) / sizeof(double);
    const V rest = all<V>(restLength), lower = all<V>(shares.lower), upper = all<V>(shares.upper);
    const V one = all<V>(1), zero = all<V>(0);
    std::uint64_t stretched = 0;
    // Segments i ... i + width - 1, of which the first `lanes` are stored.
    auto pull = [&](std::size_t i, std::size_t lanes) {
        V ax = load<V>(a.x + i), ay = load<V>(a.y + i), bx = load<V>(b.x + i), by = load<V>(b.y + i);
        const V dx = bx - ax, dy = by - ay;
        V d = dx * dx + dy * dy;
        takeRoot(d);
        const auto longer = d > rest;
        // The larger of d and rest, and d when it is not a number.
        const V excess = (d - rest) / (rest > d ? rest : d);
        const V counted = longer ? one : zero;
        const V ea = excess * lower * counted, eb = excess * upper * counted;
        ax += dx * ea;
        ay += dy * ea;
        bx -= dx * eb;
        by -= dy * eb;
        store(a.x + i, ax, lanes);
        store(a.y + i, ay, lanes);
        if (shares.upperMoves) {
            store(b.x + i, bx, lanes);
            store(b.y + i, by, lanes);
        }
        stretched |= std::uint64_t(signs(V(longer))) << i;
    };
    std::size_t i = 0;
    for (; i + width <= count; i += width)
        pull(i, width);
    // Past `count` the last lanes read the next segments' ends, which this time leaves alone, and
    // their bits are those segments'.
    if (i < count)
        pull(i, count - i);
    return stretched & ((std::uint64_t(1) << count) - 1);
}

// A segment's lower end pulled toward a fixed upper end, and the two ends of a middle segment
// pulled toward each other alike.
constexpr Shares toward { 1, 0, false }, even { 0.5, 0.5, true };

// What the passes of one step need to know besides the nodes.
struct Wave {
    std::ptrdiff_t lastSegment;
    double rest;
    bool firstMoves;
    bool lastMoves;
    Shares last;
};

// The passes of one step over the strands. One pass corrects segment 0 (node 1 toward the anchor),
// then segments 1 ... n - 2 in order. Segment k touches nodes k and k + 1 only, so it may run as
// soon as the pass before has done segment k + 1: the passes run as a wave, segment k of pass p at
// time k + 2p, the segments of one time on nodes of their own. Each still sees exactly what it
// sees pass after pass, and the segments of one time go V's width at a time.
template<class V>
[[gnu::always_inline]] inline void runPasses(Strands& strands, const Wave& wave)
{
    // Bit passes - 1 - p: pass p corrected something. The segments of one time, from the lowest up,
    // belong to passes one after another downward, so their bits fill it upward.
    static_assert(Rope::passes <= 64, "a bit a pass");
    std::uint64_t corrected = 0;
    auto bitOf = [](std::ptrdiff_t pass) { return Rope::passes - 1 - pass; };
    for (std::ptrdiff_t time = 0, oldest = 0;; ++time) {
        const std::ptrdiff_t newest = std::min(time / 2, std::ptrdiff_t(Rope::passes - 1));
        std::ptrdiff_t low = time - 2 * newest, high = time - 2 * oldest;
        // The first and last segments come one at a time.
        if (low == 0) {
            if (wave.firstMoves)
                corrected |= pullSegments<Two>(strands.upper(0), strands.lower(0), 1, wave.rest, toward) << bitOf(newest);
            low = 2;
        }
        if (high == wave.lastSegment && low <= high) {
            if (wave.lastMoves)
                corrected |= pullSegments<Two>(strands.lower(std::size_t(high)), strands.upper(std::size_t(high)), 1, wave.rest,
                                 wave.last)
                    << bitOf(oldest);
            high -= 2;
        }
        if (low <= high) {
            const std::size_t k = std::size_t(low);
            corrected |= pullSegments<V>(strands.lower(k), strands.upper(k), std::size_t(high - low) / 2 + 1, wave.rest, even)
                << bitOf((time - low) / 2);
        }
        if (time < 2 * oldest + wave.lastSegment)
            continue;
        // The oldest pass is complete. One that corrected nothing leaves every later pass nothing
        // to correct, and what they did of their segments so far changed nothing either.
        if (!(corrected >> bitOf(oldest) & 1) || oldest + 1 == Rope::passes)
            break;
        ++oldest;
    }
}

void runPassesTwo(Strands& strands, const Wave& wave) { runPasses<Two>(strands, wave); }

[[gnu::target("avx2"), gnu::flatten]] void runPassesFour(Strands& strands, const Wave& wave)
{
    runPasses<Four>(strands, wave);
}

}

Rope Rope::straight(Point from, Point to, int count, double length, double endWeight)
{
    Rope rope;
    for (int i = 0; i < count; ++i)
        rope.nodes.push_back(lerp(from, to, count > 1 ? double(i) / (count - 1) : 0));
    rope.previous = rope.nodes;
    rope.length = length;
    rope.endWeight = endWeight;
    return rope;
}

void Rope::step(double dt, Point anchor, std::optional<Point> end)
{
    const std::size_t n = nodes.size();
    if (n < 2 || previous.size() != n)
        return;
    const double fall = gravity * dt * dt;
    const std::size_t lastMoving = end ? n - 2 : n - 1;
    for (std::size_t i = 1; i <= lastMoving; ++i) {
        Point p = nodes[i];
        Point q = previous[i];
        previous[i] = p;
        nodes[i] = { p.x + damping * (p.x - q.x), p.y + damping * (p.y - q.y) - fall };
    }
    previous[0] = nodes[0];
    nodes[0] = anchor;
    if (end) {
        previous[n - 1] = nodes[n - 1];
        nodes[n - 1] = *end;
        if (length <= 1.004 * distance(anchor, *end) + 0.5) {
            for (std::size_t j = 0; j < n; ++j)
                nodes[j] = lerp(anchor, *end, double(j) / double(n - 1));
            previous = nodes;
            return;
        }
    }
    const double w = endWeight;
    const Wave wave { std::ptrdiff_t(n) - 2, std::max(length / double(n - 1), 0.01), n > 2 || (!end && w > 0),
        end || !(1 + w <= 0), end ? toward : Shares { 1 / (1 + w), w / (1 + w), true } };
    Strands strands(nodes);
    if (CpuFeatures::hasAvx2())
        runPassesFour(strands, wave);
    else
        runPassesTwo(strands, wave);
    strands.copyTo(nodes);
}

}
