// A town square of brick paving seen from above at a slant, with a dark rim, two inlaid rings and
// a six-armed star.

#include "core/HalfWorld/Ground/GroundRenderer.h"

#include "core/HalfWorld/Ground/GroundPaint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dioravel {

namespace {

constexpr double slant = 1.25; // the oval is squashed vertically by this much
constexpr double pavedReach = 46;
constexpr double rim = 44;
constexpr int reach = 50;
constexpr int courseRows = 7;
constexpr int plazaBrickWidth = 11;
constexpr double ringRadii[] = { 40, 37 };
constexpr int ringPoints = 220;
constexpr double armLength = 30;
struct Branch {
    double along;
    double length;
};
constexpr Branch branches[] = { { 0.55, 8 }, { 0.8, 6 } };
constexpr double branchAngle = 0.7;
// How far past the paving a detail's spot must lie to keep the detail off it, and how far a
// detail's picture reaches from its spot at most.
constexpr double detailReach = 7;
constexpr int detailPatch = 12;

double plazaDistance(int x, int y, int cx, int cy)
{
    return std::sqrt(double(x - cx) * (x - cx) + (slant * (y - cy)) * (slant * (y - cy)));
}

}

void GroundRenderer::offPlaza(Canvas& canvas, int x, int y, const std::function<void()>& detail) const
{
    if (!map.plazaCentre || plazaDistance(x, y, map.plazaCentre->x, map.plazaCentre->y) > pavedReach + detailReach) {
        detail();
        return;
    }
    // Painted and then taken back, so that it makes its draws like any other detail and the
    // plaza moves none of the others.
    const int left = std::max(x - detailPatch, 0), right = std::min(x + detailPatch, canvas.width() - 1);
    const int top = std::max(y - detailPatch, 0), bottom = std::min(y + detailPatch, canvas.height() - 1);
    std::vector<RGBA> kept;
    for (int py = top; py <= bottom; ++py)
        for (int px = left; px <= right; ++px)
            kept.push_back(canvas.get(px, py));
    detail();
    auto next = kept.begin();
    for (int py = top; py <= bottom; ++py)
        for (int px = left; px <= right; ++px)
            canvas.px[std::size_t(py) * std::size_t(canvas.width()) + std::size_t(px)] = *next++;
}

void GroundRenderer::plaza(Canvas& canvas, int cx, int cy) const
{
    const Palette& p = paint.palette;
    const RGBA inlay = p.edge.mix(p.stoneDark, 0.4);
    for (int y = cy - reach; y <= cy + reach; ++y) {
        for (int x = cx - reach; x <= cx + reach; ++x) {
            double dist = plazaDistance(x, y, cx, cy);
            if (dist > pavedReach)
                continue;
            int course = y / courseRows;
            int row = y % courseRows;
            int offset = course % 2 != 0 ? 5 : 0;
            RGBA colour;
            if (row == courseRows - 1 || (x + offset) % plazaBrickWidth == plazaBrickWidth - 1)
                colour = p.stoneDark; // mortar
            else if (row == 0)
                colour = p.stoneLight;
            else
                colour = p.stone.scaled(0.95 + 0.1 * GroundPaint::hash((x + offset) / plazaBrickWidth, course, 131));
            if (dist > rim)
                colour = p.stoneDark;
            else if (snowy() && Noise::value(x / 7.0, y / 5.0, 132) > 0.7)
                colour = p.grassLight;
            canvas.set(x, y, colour);
        }
    }
    for (double radius : ringRadii) {
        for (int i = 0; i < ringPoints; ++i) {
            double theta = double(i) / ringPoints * 2 * std::numbers::pi;
            canvas.set(cx + int(std::round(radius * std::cos(theta))), cy + int(std::round(radius * std::sin(theta) / slant)), inlay);
        }
    }
    auto line = [&](double x0, double y0, double x1, double y1) {
        int steps = int(std::round(std::max(std::abs(x1 - x0), std::abs(y1 - y0)))) + 1;
        for (int i = 0; i <= steps; ++i) {
            double t = double(i) / steps;
            canvas.set(int(std::round(x0 + (x1 - x0) * t)), int(std::round(y0 + (y1 - y0) * t)), inlay);
        }
    };
    for (int k = 0; k < 6; ++k) {
        double theta = k / 6.0 * 2 * std::numbers::pi;
        line(cx, cy, cx + armLength * std::cos(theta), cy + armLength * std::sin(theta) / slant);
        for (Branch branch : branches) {
            double sx = cx + armLength * branch.along * std::cos(theta);
            double sy = cy + armLength * branch.along * std::sin(theta) / slant;
            for (double side : { -branchAngle, branchAngle })
                line(sx, sy, sx + branch.length * std::cos(theta + side), sy + branch.length * std::sin(theta + side) / slant);
        }
    }
}

}
