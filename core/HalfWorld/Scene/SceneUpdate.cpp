#include "core/HalfWorld/Scene/HalfWorldScene.h"

#include "core/HalfWorld/PostEffect/PostFXShader.h"
#include "core/HalfWorld/Scene/ScenePlugins.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

namespace {

constexpr double firstStep = 1.0 / 60;
constexpr double maxStep = 0.05;
constexpr double blockedLimit = 0.3;
constexpr double stuckLimit = 0.8;
constexpr double stuckDistance = 0.2;
constexpr double facingHysteresis = 1.25;
constexpr double runAnimation = 1.6;
constexpr double deadZone = 0.1;

template<std::size_t N>
bool anyHeld(const std::set<std::uint16_t>& keys, const std::uint16_t (&codes)[N])
{
    return std::ranges::any_of(codes, [&](std::uint16_t code) { return keys.contains(code); });
}

Facing horizontalFacing(double dx) { return dx < 0 ? Facing::left : Facing::right; }
Facing verticalFacing(double dy) { return dy < 0 ? Facing::up : Facing::down; }

// Rounded half away from zero to a multiple of 1/q.
double toGrid(double value, double q) { return std::round(value * q) / q; }

}

double HalfWorldScene::characterScale() const
{
    if (characters.empty())
        return 1;
    return mapScale() * characters[current].scale;
}

Size HalfWorldScene::bodyBox() const
{
    if (characters.empty())
        return m_grid.isBaked() ? Size { 4, 6 } : Size { 8 * mapScale(), 12 * mapScale() };
    const Hero& hero = characters[current];
    double s = characterScale();
    return { std::max(hero.size.width * s * 0.5, 4.0), std::max(hero.size.height * s * 0.6, 6.0) };
}

void HalfWorldScene::update(double time)
{
    // 1-2: the time step.
    if (lastTime > 0 && frameLog)
        frameLog->push_back(time - lastTime);
    double dt = lastTime == 0 ? firstStep : std::min(time - lastTime, maxStep);
    lastTime = time;

    // 3: the keys.
    double dx = (anyHeld(keys, HalfWorldKeys::left) ? -1 : 0) + (anyHeld(keys, HalfWorldKeys::right) ? 1 : 0);
    double dy = (anyHeld(keys, HalfWorldKeys::up) ? -1 : 0) + (anyHeld(keys, HalfWorldKeys::down) ? 1 : 0);
    bool run = keys.contains(HalfWorldKeys::run);

    // 4: the source of movement.
    bool autoMode = false;
    bool standingErrand = m_errandActive && !errandGoal;
    if (autopilot && dx == 0 && dy == 0 && !standingErrand) {
        Point move = steer(dt);
        dx = move.x;
        dy = move.y;
        run = autoRun;
        if (dx != 0 || dy != 0 || turnLeft > 0) {
            Point gated = turnGate(dx, dy, dt);
            dx = gated.x;
            dy = gated.y;
        }
        autoMode = true;
    } else if (standingErrand) {
        dx = 0;
        dy = 0;
    }

    // 5: the move.
    Point old = pos;
    const bool moving = dx != 0 || dy != 0;
    if (moving) {
        if (autoMode)
            moveByAutopilot(dx, dy, run, dt);
        else
            moveByKeyboard(dx, dy, run, dt);
        if (autopilot) {
            if (std::hypot(pos.x - old.x, pos.y - old.y) < stuckDistance) {
                stuckTime += dt;
                if (stuckTime > stuckLimit) {
                    path.clear();
                    restTime = 0.4;
                    stuckTime = 0;
                }
            } else {
                stuckTime = 0;
            }
        }
    }
    double moved = std::hypot(pos.x - old.x, pos.y - old.y);

    // 6-7: pose motion and the animation clock.
    bool turning = autoMode && turnShow.has_value();
    bool animMoving = moving || turning;
    if (animMoving != wasMoving) {
        animTime = 0;
        wasMoving = animMoving;
    }
    bool running = run && animMoving;
    if (!turning)
        advanceAnimation(autoMode && moving, running, moved, dt);
    // 8: the level.
    if (auto standing = m_grid.levelAt(pos))
        level = *standing;
    // 9: the pose.
    updatePose(animMoving, running);
    // 10: snow or leaves.
    m_particles.stepFalling(time, dt, size);
    // 11: the world's plug-ins and a pre-rendered world's overlay.
    for (const auto& plugin : m_plugins)
        plugin->update(*this, dt);
    if (theme.spec.layout == WorldSpec::Layout::baked)
        updateBaked();
    // 12: own clouds exist only with the sky off.
    m_particles.stepClouds(dt);
    // 13: the avatar and the camera.
    syncNodes(false);
    if (foregroundLayer)
        foregroundLayer->update(cam->position, size, sceneHeight());
    // 14-15: ambient life and weather are not there yet.
    // 16: the post effect's view corner, so that its light patterns stay on the ground.
    if (postEffect)
        postEffect->uniforms.set(PostFX::camUniform, Vec2 { float(cam->position.x - size.width / 2), float(cam->position.y - size.height / 2) });
}

void HalfWorldScene::advanceAnimation(bool autoWalking, bool running, double moved, double dt)
{
    bool directional = !characters.empty() && characters[current].isDirectional();
    if (autoWalking) {
        double v = moved / std::max(dt, 1e-6);
        double r = v / ((running ? HalfWorldSpeeds::keyboardRun : HalfWorldSpeeds::keyboardWalk) * mapScale());
        double f = std::clamp(r, 0.3, 1.5);
        animTime += (directional && running ? runAnimation : 1) * f * dt;
        return;
    }
    animTime += directional && running ? runAnimation * dt : dt;
}

void HalfWorldScene::moveByKeyboard(double dx, double dy, bool run, double dt)
{
    double len = std::hypot(dx, dy);
    double v = (run ? HalfWorldSpeeds::keyboardRun : HalfWorldSpeeds::keyboardWalk) * mapScale() * dt;
    Point m { dx / len * v, dy / len * v };
    if (m_grid.free({ pos.x + m.x, pos.y }, level))
        pos.x += m.x;
    if (m_grid.free({ pos.x, pos.y + m.y }, level))
        pos.y += m.y;
    facing = std::abs(dx) > std::abs(dy) ? horizontalFacing(dx) : verticalFacing(dy);
    if (std::abs(dx) > 0.2)
        lastSide = horizontalFacing(dx);
}

void HalfWorldScene::moveByAutopilot(double dx, double dy, bool run, double dt)
{
    double len = std::hypot(dx, dy);
    double step = std::min(len, (run ? HalfWorldSpeeds::autoRun : HalfWorldSpeeds::autoWalk) * mapScale() * dt);
    if (m_grid.slide(pos, level, { dx / len * step, dy / len * step })) {
        blockedTime = 0;
    } else {
        blockedTime += dt;
        if (blockedTime > blockedLimit) {
            path.clear();
            restTime = 0;
            blockedTime = 0;
            autoVel = {};
        }
    }
    bool horizontal = isHorizontal(facing) ? std::abs(dy) <= facingHysteresis * std::abs(dx)
                                           : facingHysteresis * std::abs(dy) < std::abs(dx);
    facing = horizontal ? horizontalFacing(dx) : verticalFacing(dy);
    if (std::abs(dx) > 0.2 * dt)
        lastSide = horizontalFacing(dx);
}

void HalfWorldScene::syncNodes(bool snapCamera)
{
    const double W = sceneWidth();
    const double H = sceneHeight();
    const double w = size.width;
    const double h = size.height;
    const double rx = std::round(pos.x);
    const double ry = std::round(pos.y);
    player->position = { rx, H - ry };
    player->zPosition = pos.y;
    playerShadow->position = { rx + 1, H - ry };

    const bool baked = m_grid.isBaked();
    const double lead = baked ? 5 : 10.0 * map->tile / 16;
    const double extra = theme.spec.layout == WorldSpec::Layout::baked ? 100 : 0;
    const double tx = w >= W ? W / 2 : std::clamp(rx, w / 2, W - w / 2);
    const double ty = h >= H ? H / 2 : std::clamp(H - ry + lead + extra, h / 2, H - h / 2);

    if (autopilot) {
        if (snapCamera) {
            cam->position = { tx, ty };
        } else if (!m_errandActive && followCamera) {
            Point c = cam->position;
            double ay = H - pos.y;
            c.y = std::clamp(c.y, ay - deadZone * h, ay + deadZone * h);
            if (w < W)
                c.x = std::clamp(std::clamp(c.x, pos.x - deadZone * w, pos.x + deadZone * w), w / 2, W - w / 2);
            else
                c.x = W / 2;
            c.y = h >= H ? H / 2 : std::clamp(c.y, h / 2, H - h / 2);
            double q = std::max(backingScale * pointsPerPixel, 1.0);
            cam->position = { toGrid(c.x, q), toGrid(c.y, q) };
        }
        camFloat = cam->position;
        return;
    }
    if (snapCamera) {
        cam->position = { tx, ty };
        camFloat = { tx, ty };
    } else if (exactCamera) {
        cam->position = { tx, ty };
    } else {
        camFloat = { camFloat.x + (tx - camFloat.x) * 0.12, camFloat.y + (ty - camFloat.y) * 0.12 };
        cam->position = { std::round(camFloat.x), std::round(camFloat.y) };
    }
}

std::optional<Rect> HalfWorldScene::walkBounds(bool errand) const
{
    if (!autopilot || followCamera)
        return std::nullopt;
    const double w = size.width;
    const double h = size.height;
    const double H = sceneHeight();
    Rect view { cam->position.x - w / 2, cam->position.y - h / 2, w, h };
    if (hostVisibleFrame.width > 0 && hostScreenFrame.width > 0 && pointsPerPixel > 0) {
        Rect visible { cam->position.x + (hostVisibleFrame.minX() - hostScreenFrame.midX()) / pointsPerPixel,
            cam->position.y + (hostVisibleFrame.minY() - hostScreenFrame.midY()) / pointsPerPixel,
            hostVisibleFrame.width / pointsPerPixel, hostVisibleFrame.height / pointsPerPixel };
        double left = std::max(view.minX(), visible.minX());
        double bottom = std::max(view.minY(), visible.minY());
        double right = std::min(view.maxX(), visible.maxX());
        double top = std::min(view.maxY(), visible.maxY());
        view = { left, bottom, std::max(right - left, 0.0), std::max(top - bottom, 0.0) };
    }
    Rect world { view.minX(), H - view.maxY(), view.width, view.height };
    Size sprite = player->texture ? player->texture->size() : Size { 16, 24 };
    const double s = characterScale();
    const bool baked = m_grid.isBaked();
    const double m = baked ? 1 : map->tile / 8.0;
    const double bottomMargin = baked ? 1.5 : 3.0 * map->tile / 16;
    const double side = errand ? m : m + 0.5 * sprite.width * s;
    const double topMargin = errand ? 0.6 * sprite.height * s : m + sprite.height * s;
    Rect bounds { world.x + side, world.y + topMargin, world.width - 2 * side, world.height - topMargin - bottomMargin };
    if (!(bounds.width > 0) || !(bounds.height > 0))
        return std::nullopt;
    return bounds;
}

void HalfWorldScene::keyDown(const KeyEvent& event)
{
    bool next = std::ranges::find(HalfWorldKeys::nextAvatar, event.keyCode) != std::end(HalfWorldKeys::nextAvatar);
    if (next && !event.isRepeat) {
        switchCharacter();
        return;
    }
    keys.insert(event.keyCode);
}

void HalfWorldScene::keyUp(const KeyEvent& event)
{
    keys.erase(event.keyCode);
}

void HalfWorldScene::flagsChanged(const KeyEvent& event)
{
    if (event.modifierFlags & KeyEvent::shiftFlag)
        keys.insert(HalfWorldKeys::run);
    else
        keys.erase(HalfWorldKeys::run);
}

void HalfWorldScene::focusLost()
{
    keys.clear();
}

void HalfWorldScene::switchCharacter()
{
    if (characters.size() < 2)
        return;
    current = (current + 1) % characters.size();
    applyCharacter();
    nameLabel->text = characters[current].name;
    nameLabel->removeAllActions();
    nameLabel->alpha = 1;
    nameLabel->run(Action::sequence({ Action::wait(1.2), Action::fadeOut(0.4) }));
}

}
