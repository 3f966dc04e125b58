#include "core/Lake/Pendulum.h"
#include "core/Lake/Rope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

using namespace dioravel;

namespace {

struct RopeCase {
    const char* name;
    Rope rope;
    Point anchor;
    std::optional<Point> end;
    double dt;
    int steps;
    std::vector<Point> expected;
};

TEST(RopeTest, StatesAfterFixedSteps)
{
    const RopeCase cases[] = {
        // A slack three-node rope: the middle node falls 1800 dt^2, then keeps 0.97 of its speed.
        { "slack middle, one step", Rope::straight({ 0, 0 }, { 10, 0 }, 3, 100, 0.35), { 0, 0 }, Point { 10, 0 }, 0.01, 1,
            { { 0, 0 }, { 5, -0.18 }, { 10, 0 } } },
        { "slack middle, two steps", Rope::straight({ 0, 0 }, { 10, 0 }, 3, 100, 0.35), { 0, 0 }, Point { 10, 0 }, 0.01, 2,
            { { 0, 0 }, { 5, -0.18 - 0.97 * 0.18 - 0.18 }, { 10, 0 } } },
        // Taut: laid out straight and even at once, whatever it looked like.
        { "taut pinned end", Rope { { { 0, 0 }, { 3, -40 }, { 7, 9 } }, { { 0, 0 }, { 3, -40 }, { 7, 9 } }, 10, 0.35 },
            { 0, 0 }, Point { 10, 0 }, 0.01, 1, { { 0, 0 }, { 5, 0 }, { 10, 0 } } },
        // A free end further than the rest length is pulled the whole excess back by segment 0-1.
        { "two nodes, free end", Rope { { { 0, 0 }, { 0, -10 } }, { { 0, 0 }, { 0, -10 } }, 5, 0.35 }, { 0, 0 }, std::nullopt, 0,
            1, { { 0, 0 }, { 0, -5 } } },
        // Two nodes and a pinned end: nothing is corrected, the end stays where it is held.
        { "two nodes, pinned end", Rope { { { 0, 0 }, { 0, -10 } }, { { 0, 0 }, { 0, -10 } }, 5, 0.35 }, { 0, 0 }, Point { 0, -10 },
            0, 1, { { 0, 0 }, { 0, -10 } } },
        // The anchor follows the rod tip.
        { "anchor moves", Rope::straight({ 0, 0 }, { 10, 0 }, 3, 100, 0.35), { 2, 3 }, Point { 10, 0 }, 0, 1,
            { { 2, 3 }, { 5, 0 }, { 10, 0 } } },
    };
    for (const RopeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rope rope = c.rope;
        for (int i = 0; i < c.steps; ++i)
            rope.step(c.dt, c.anchor, c.end);
        ASSERT_EQ(rope.nodes.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(rope.nodes[i].x, c.expected[i].x, 1e-9) << "node " << i;
            EXPECT_NEAR(rope.nodes[i].y, c.expected[i].y, 1e-9) << "node " << i;
        }
    }
}

TEST(RopeTest, SlackPinnedRopeSagsAndKeepsItsLength)
{
    Rope rope = Rope::straight({ 0, 0 }, { 200, 0 }, 25, 260, 0.35);
    for (int i = 0; i < 600; ++i)
        rope.step(1.0 / 120, { 0, 0 }, Point { 200, 0 });
    double stretched = 0;
    for (std::size_t i = 1; i < rope.nodes.size(); ++i)
        stretched += std::hypot(rope.nodes[i].x - rope.nodes[i - 1].x, rope.nodes[i].y - rope.nodes[i - 1].y);
    EXPECT_LT(rope.nodes[12].y, -40);
    EXPECT_LT(stretched, 260 * 1.02);
    EXPECT_EQ(rope.nodes.back().x, 200);
}

// The constraint passes one after another, each segment in order, as the rope's passes must come
// out: a model to hold the rope's own step to, bit for bit.
void passOneAfterAnother(Rope& rope, bool pinned)
{
    auto pull = [&](Point& moving, Point toward, double rest, double share) {
        double dx = toward.x - moving.x, dy = toward.y - moving.y;
        double d = std::sqrt(dx * dx + dy * dy);
        if (d <= rest || d == 0)
            return false;
        double e = (d - rest) / d * share;
        moving.x += (toward.x - moving.x) * e;
        moving.y += (toward.y - moving.y) * e;
        return true;
    };
    std::vector<Point>& nodes = rope.nodes;
    const std::size_t n = nodes.size();
    const double rest = std::max(rope.length / double(n - 1), 0.01);
    const double w = rope.endWeight;
    for (int pass = 0; pass < Rope::passes; ++pass) {
        bool moved = false;
        if (n > 2 || (!pinned && w > 0))
            moved |= pull(nodes[1], nodes[0], rest, 1);
        for (std::size_t k = 1; k + 1 < n; ++k) {
            Point& a = nodes[k];
            Point& b = nodes[k + 1];
            Point oldA = a;
            if (k + 2 < n) {
                moved |= pull(a, b, rest, 0.5);
                moved |= pull(b, oldA, rest, 0.5);
            } else if (pinned) {
                moved |= pull(a, b, rest, 1);
            } else if (1 + w > 0) {
                moved |= pull(a, b, rest, 1 / (1 + w));
                moved |= pull(b, oldA, rest, w / (1 + w));
            }
        }
        if (!moved)
            break;
    }
}

TEST(RopeTest, PassesComeOutAsOneAfterAnother)
{
    // Ropes of every length that matters, tangled at random, free and pinned, stretched and slack:
    // one step without time (no Verlet move) is the passes alone.
    std::mt19937_64 engine(48);
    std::uniform_real_distribution<double> place(-60, 60);
    for (std::size_t count : { 2u, 3u, 4u, 5u, 25u }) {
        for (bool pinned : { false, true }) {
            for (double length : { 5.0, 40.0, 400.0 }) {
                for (double endWeight : { 0.35, 0.0, -2.0 }) {
                    Rope rope;
                    for (std::size_t i = 0; i < count; ++i)
                        rope.nodes.push_back({ place(engine), place(engine) });
                    rope.previous = rope.nodes;
                    rope.length = length;
                    rope.endWeight = endWeight;
                    Rope expected = rope;
                    passOneAfterAnother(expected, pinned);
                    std::optional<Point> end = pinned ? std::optional(rope.nodes.back()) : std::nullopt;
                    if (pinned && length <= 1.004 * std::hypot(rope.nodes.back().x - rope.nodes[0].x, rope.nodes.back().y - rope.nodes[0].y) + 0.5)
                        continue; // taut: laid straight, no passes
                    rope.step(0, rope.nodes[0], end);
                    for (std::size_t i = 0; i < count; ++i) {
                        EXPECT_EQ(rope.nodes[i].x, expected.nodes[i].x) << count << " nodes, node " << i;
                        EXPECT_EQ(rope.nodes[i].y, expected.nodes[i].y) << count << " nodes, node " << i;
                    }
                }
            }
        }
    }
}

TEST(PendulumTest, StepsAndLimits)
{
    // A pivot that jumps 100 points in one 1/120 s step after standing still feels 5400, no more.
    Pendulum jerked = Pendulum::hanging(10);
    jerked.step(1.0 / 120, { 0, 0 });
    jerked.step(1.0 / 120, { 100, 0 });
    EXPECT_NEAR(jerked.spin, (1.0 / 120) * (-5400.0 / 10) * 0.97, 1e-12);
    EXPECT_NEAR(jerked.angle, jerked.spin / 120, 1e-12);

    // The first step feels no pivot acceleration: it only falls back toward straight down.
    Pendulum swung = Pendulum::hanging(10);
    swung.angle = 0.5;
    swung.step(0.01, { 50, 50 });
    EXPECT_NEAR(swung.spin, (0.01 * std::sin(0.5) * -1800 / 10) * 0.97, 1e-12);

    // Past 1.1 the angle is held there and the spin stops.
    Pendulum flung = Pendulum::hanging(10);
    flung.angle = 1.2;
    flung.step(0.001, { 0, 0 });
    EXPECT_EQ(flung.angle, 1.1);
    EXPECT_EQ(flung.spin, 0);

    // Spin is held within 6 radians a second.
    Pendulum spun = Pendulum::hanging(1);
    spun.angle = 1;
    spun.step(0.1, { 0, 0 });
    EXPECT_EQ(spun.spin, -6);

    // No step for a time that is not positive.
    Pendulum still = Pendulum::hanging(10);
    still.step(0, { 5, 5 });
    still.step(-1, { 5, 5 });
    EXPECT_FALSE(still.lastPivot.has_value());
}

TEST(PendulumTest, AnIconOfNoHeightSwingsOnAnArmOfOnePoint)
{
    for (double arm : { 0.0, -3.0, std::numeric_limits<double>::quiet_NaN(), 0.2 }) {
        Pendulum pendulum = Pendulum::hanging(arm);
        EXPECT_EQ(pendulum.arm, 1) << arm;
        pendulum.step(1.0 / 120, { 0, 0 });
        pendulum.step(1.0 / 120, { 30, -10 });
        Point bob = pendulum.bob({ 30, -10 });
        EXPECT_TRUE(std::isfinite(bob.x) && std::isfinite(bob.y)) << arm;
    }
}

}
