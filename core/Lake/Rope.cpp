#include "core/Lake/Rope.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <emmintrin.h>

namespace dioravel {

namespace {

Point lerp(Point a, Point b, double t) { return { a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t }; }

// The nodes split by parity into rows of x and of y. The segments one time of the wave corrects are
// every other one, so their ends then lie side by side, two to a register.
class Strands {
public:
    // A row of ends: x and y of the first.
    struct Ends {
        double* x;
        double* y;
    };

    explicit Strands(const std::vector<Point>& nodes)
        : m_half((nodes.size() + 1) / 2)
        , m_values(4 * m_half + 1) // a register's second lane may read one past a row
    {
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
    Ends at(std::size_t parity, std::size_t place)
    {
        return { m_values.data() + parity * m_half + place, m_values.data() + (2 + parity) * m_half + place };
    }

    std::size_t m_half;
    std::vector<double> m_values;
};

// What each end of a segment takes of its excess; the upper end only when it moves.
struct Shares {
    __m128d lower;
    __m128d upper;
    bool upperMoves;
};

// Corrects `count` segments side by side, two at a time, lane by lane as a lone segment would be:
// the lower end moves by its share of the segment's excess over `rest` (> 0) toward the upper end,
// and the upper end by its share toward the lower; never apart. Both ends see the same distance,
// so it is taken once. Without a branch on the distance, which no predictor guesses: a segment
// not longer than `rest` moves by zero. Bit i of the result: segment i was stretched.
std::uint64_t pullSegments(Strands::Ends a, Strands::Ends b, std::size_t count, __m128d rest, const Shares& shares)
{
    std::uint64_t stretched = 0;
    for (std::size_t i = 0; i < count; i += 2) {
        __m128d ax = _mm_loadu_pd(a.x + i), ay = _mm_loadu_pd(a.y + i);
        __m128d bx = _mm_loadu_pd(b.x + i), by = _mm_loadu_pd(b.y + i);
        const __m128d dx = _mm_sub_pd(bx, ax), dy = _mm_sub_pd(by, ay);
        const __m128d d = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy)));
        const __m128d longer = _mm_cmpgt_pd(d, rest);
        // max(rest, d) keeps d when it is not a number, as the larger of d and rest would.
        const __m128d excess = _mm_div_pd(_mm_sub_pd(d, rest), _mm_max_pd(rest, d));
        const __m128d counted = _mm_and_pd(longer, _mm_set1_pd(1));
        const __m128d ea = _mm_mul_pd(_mm_mul_pd(excess, shares.lower), counted);
        const __m128d eb = _mm_mul_pd(_mm_mul_pd(excess, shares.upper), counted);
        ax = _mm_add_pd(ax, _mm_mul_pd(dx, ea));
        ay = _mm_add_pd(ay, _mm_mul_pd(dy, ea));
        bx = _mm_sub_pd(bx, _mm_mul_pd(dx, eb));
        by = _mm_sub_pd(by, _mm_mul_pd(dy, eb));
        int lanes = _mm_movemask_pd(longer);
        if (i + 1 < count) {
            _mm_storeu_pd(a.x + i, ax);
            _mm_storeu_pd(a.y + i, ay);
            if (shares.upperMoves) {
                _mm_storeu_pd(b.x + i, bx);
                _mm_storeu_pd(b.y + i, by);
            }
        } else {
            // The second lane read the next segment's ends, which this time leaves alone.
            lanes &= 1;
            _mm_store_sd(a.x + i, ax);
            _mm_store_sd(a.y + i, ay);
            if (shares.upperMoves) {
                _mm_store_sd(b.x + i, bx);
                _mm_store_sd(b.y + i, by);
            }
        }
        stretched |= std::uint64_t(lanes) << i;
    }
    return stretched;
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
    const __m128d rest = _mm_set1_pd(std::max(length / double(n - 1), 0.01));
    const double w = endWeight;
    const __m128d whole = _mm_set1_pd(1), none = _mm_setzero_pd();
    const Shares toward { whole, none, false }, even { _mm_set1_pd(0.5), _mm_set1_pd(0.5), true };
    const Shares freeEnd { _mm_set1_pd(1 / (1 + w)), _mm_set1_pd(w / (1 + w)), true };
    const bool firstMoves = n > 2 || (!end && w > 0);
    const bool freeEndMoves = !end && !(1 + w <= 0);
    const std::ptrdiff_t lastSegment = std::ptrdiff_t(n) - 2;
    Strands strands(nodes);
    // Bit passes - 1 - p: pass p corrected something. The segments of one time, from the lowest up,
    // belong to passes one after another downward, so their bits fill it upward.
    static_assert(passes <= 64, "a bit a pass");
    std::uint64_t corrected = 0;
    auto bitOf = [](std::ptrdiff_t pass) { return passes - 1 - pass; };
    for (std::ptrdiff_t time = 0, oldest = 0;; ++time) {
        // One pass corrects segment 0 (node 1 toward the anchor), then segments 1 ... n - 2 in
        // order. Segment k touches nodes k and k + 1 only, so it may run as soon as the pass before
        // has done segment k + 1: the passes run as a wave, segment k of pass p at time k + 2p, the
        // segments of one time on nodes of their own. Each still sees exactly what it sees pass
        // after pass, and the segments of one time go two at a time.
        const std::ptrdiff_t newest = std::min(time / 2, std::ptrdiff_t(passes - 1));
        std::ptrdiff_t low = time - 2 * newest, high = time - 2 * oldest;
        if (low == 0) {
            if (firstMoves)
                corrected |= pullSegments(strands.upper(0), strands.lower(0), 1, rest, toward) << bitOf(newest);
            low = 2;
        }
        if (high == lastSegment && low <= high) {
            const std::size_t k = std::size_t(high);
            if (end)
                corrected |= pullSegments(strands.lower(k), strands.upper(k), 1, rest, toward) << bitOf(oldest);
            else if (freeEndMoves)
                corrected |= pullSegments(strands.lower(k), strands.upper(k), 1, rest, freeEnd) << bitOf(oldest);
            high -= 2;
        }
        if (low <= high) {
            const std::size_t k = std::size_t(low);
            corrected |= pullSegments(strands.lower(k), strands.upper(k), std::size_t(high - low) / 2 + 1, rest, even)
                << bitOf((time - low) / 2);
        }
        if (time < 2 * oldest + lastSegment)
            continue;
        // The oldest pass is complete. One that corrected nothing leaves every later pass nothing
        // to correct, and what they did of their segments so far changed nothing either.
        if (!(corrected >> bitOf(oldest) & 1) || oldest + 1 == passes)
            break;
        ++oldest;
    }
    strands.copyTo(nodes);
}

}
