/*
 * Moves the camera node once per aim() call and turns screen points into world points and back.
 * World y runs down and the node's y runs up, so crossing over subtracts y from the world's
 * height. shownView() and both conversions read the node's position, so their answers change
 * whenever it moves.
 */
#include "core/HalfWorld/Scene/SceneCamera.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

namespace {

constexpr double deadZone = 0.1;
// Share of the remaining distance covered per call, whatever the frame time: 100 units away
// becomes 88, then 77.44.
constexpr double ease = 0.12;

// Rounded half away from zero to a multiple of 1/q.
double toGrid(double value, double q) { return std::round(value * q) / q; }

}

void SceneCamera::aim(const Aim& aim, Size view, Size world)
{
    const double W = world.width;
    const double H = world.height;
    const double w = view.width;
    const double h = view.height;
    const double rx = std::round(aim.feet.x);
    const double ry = std::round(aim.feet.y);
    // A view at least as large as the world is centred, since std::clamp needs a lower bound that
    // is not above the upper one.
    const double tx = w >= W ? W / 2 : std::clamp(rx, w / 2, W - w / 2);
    const double ty = h >= H ? H / 2 : std::clamp(H - ry + aim.lead + aim.extra, h / 2, H - h / 2);

    if (aim.autopilot) {
        if (aim.snap) {
            node->setPosition({ tx, ty });
        } else if (!aim.hold && follow) {
            Point c = node->position();
            double ay = H - aim.feet.y;
            // The camera moves only when the feet leave the dead zone: in a view 400 units high
            // they may stray 40 units up or down first.
            c.y = std::clamp(c.y, ay - deadZone * h, ay + deadZone * h);
            if (w < W)
                c.x = std::clamp(std::clamp(c.x, aim.feet.x - deadZone * w, aim.feet.x + deadZone * w), w / 2, W - w / 2);
            else
                c.x = W / 2;
            c.y = h >= H ? H / 2 : std::clamp(c.y, h / 2, H - h / 2);
            // One grid step is 1/q unit: backing scale 2 at 1 point per unit gives steps of 0.5.
            // The floor of 1 keeps the divisor above zero.
            double q = std::max(backingScale * pointsPerPixel, 1.0);
            node->setPosition({ toGrid(c.x, q), toGrid(c.y, q) });
        }
        // Easing later starts from where autopilot left the camera, without a jump.
        floatPosition = node->position();
        return;
    }
    if (aim.snap) {
        node->setPosition({ tx, ty });
        floatPosition = { tx, ty };
    } else if (exact) {
        node->setPosition({ tx, ty });
    } else {
        floatPosition = { floatPosition.x + (tx - floatPosition.x) * ease, floatPosition.y + (ty - floatPosition.y) * ease };
        node->setPosition({ std::round(floatPosition.x), std::round(floatPosition.y) });
    }
}

Rect SceneCamera::shownView(Size view) const
{
    const double w = view.width;
    const double h = view.height;
    Rect shown { node->position().x - w / 2, node->position().y - h / 2, w, h };
    if (!(visibleFrame.width > 0 && screenFrame.width > 0 && pointsPerPixel > 0))
        return shown;
    // The middle of the screen frame stands for the camera's position, so offsets from it, divided
    // by points per unit, are scene offsets.
    Rect visible { node->position().x + (visibleFrame.minX() - screenFrame.midX()) / pointsPerPixel,
        node->position().y + (visibleFrame.minY() - screenFrame.midY()) / pointsPerPixel,
        visibleFrame.width / pointsPerPixel, visibleFrame.height / pointsPerPixel };
    double left = std::max(shown.minX(), visible.minX());
    double bottom = std::max(shown.minY(), visible.minY());
    double right = std::min(shown.maxX(), visible.maxX());
    double top = std::min(shown.maxY(), visible.maxY());
    return { left, bottom, std::max(right - left, 0.0), std::max(top - bottom, 0.0) };
}

Point SceneCamera::toWorld(Point p, double worldHeight) const
{
    Point c = node->position();
    return { c.x + (p.x - screenFrame.midX()) / pointsPerPixel, worldHeight - (c.y + (p.y - screenFrame.midY()) / pointsPerPixel) };
}

Point SceneCamera::toScreen(Point m, double worldHeight) const
{
    Point c = node->position();
    return { screenFrame.midX() + pointsPerPixel * (m.x - c.x), screenFrame.midY() + pointsPerPixel * ((worldHeight - m.y) - c.y) };
}

}
