/*
 * Models a small reef group: a flat sea fan at the back, a branching coral and a round sponge. The
 * coral comes from branch, which calls itself for each fork and adds its limbs straight to the
 * shared sculpt.
 */
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/Nature.h"

#include <cmath>
#include <numbers>

namespace dioravel::PropLibrary {

namespace {

using Tex = PropMat::Tex;

constexpr RGBA coralRed { 240, 122, 106, 255 };
constexpr RGBA spongePink { 240, 160, 192, 255 };
constexpr RGBA fanPurple { 176, 112, 208, 255 };
constexpr Sculpt::Point seaFan[] = { { 4, 24 }, { 2, 10 }, { 8, 4 }, { 14, 8 }, { 14, 24 } };
constexpr double branchHeight = 2;
constexpr double taper = 0.75;
constexpr double shorten = 0.7;
constexpr double leftTurn = 0.5;
constexpr double rightTurn = 0.45;

// One capsule from (x, y) along the angle, then, while depth lasts, two shorter, thinner branches
// from its end, turned left and right.
void branch(Sculpt& model, int material, double x, double y, double angle, double length, double radius, int depth)
{
    double x1 = x + std::cos(angle) * length;
    double y1 = y + std::sin(angle) * length;
    model.limb(x, y, branchHeight, x1, y1, branchHeight, radius, taper * radius, material);
    // The limb is drawn before this test, so depth 0 still adds one. Starting from depth 2 gives 1
    // + 2 + 4 = 7 limbs, with lengths 8, 5.6 and 3.92.
    if (depth < 1)
        return;
    // The child starts with the radius its parent ended on, so the joint shows no step.
    branch(model, material, x1, y1, angle - leftTurn, shorten * length, taper * radius, depth - 1);
    branch(model, material, x1, y1, angle + rightTurn, shorten * length, taper * radius, depth - 1);
}

}

Sculpted coralModel(const Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(32, 28);
    Sculpt& m = *out.model;
    int coralMat = standardMat(m, pal, tint(pal, coralRed), Tex::smooth);
    int sponge = standardMat(m, pal, tint(pal, spongePink), Tex::wool);
    int fan = standardMat(m, pal, tint(pal, fanPurple), Tex::cloth);

    m.poly(seaFan, -4, -0.2, -0.2, 1, fan);
    // Rows count downwards, so -pi/2 points up: the trunk runs from (20,26) to (20,18).
    branch(m, coralMat, 20, 26, -std::numbers::pi / 2, 8, 1.6, 2);
    m.ball(10, 22, 4, 5, 4, 4, sponge);
    return out;
}

PropArt coral(Draw& draw)
{
    return finished(coralModel(draw), draw);
}

}
