#include "core/HalfWorld/Scene/HalfWorldScene.h"

#include "core/HalfWorld/PostEffect/PostFXShader.h"
#include "core/HalfWorld/Scene/ScenePlugins.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

namespace {

constexpr double firstStep = 1.0 / 60;
// The room around the view in which things move already: more than the rounding of the view to
// pixels and than a small thing's size, so that one coming in shows as it is from its first pixel.
constexpr double nearMargin = 64;
constexpr double maxStep = 0.05;

// The keys walk the avatar wherever the world lets it, but not off the shown screen: a step that
// would take it further out of the bounds is not taken along that axis.
void keepKeyWalkWithin(Point& pos, Point old, const std::optional<Rect>& bounds)
{
    if (!bounds)
        return;
    auto outside = [](double v, double low, double high) { return std::max({ low - v, v - high, 0.0 }); };
    if (outside(pos.x, bounds->minX(), bounds->maxX()) > outside(old.x, bounds->minX(), bounds->maxX()))
        pos.x = old.x;
    if (outside(pos.y, bounds->minY(), bounds->maxY()) > outside(old.y, bounds->minY(), bounds->maxY()))
        pos.y = old.y;
}

}

void HalfWorldScene::update(double time)
{
    // 1-2: the time step.
    if (lastTime > 0 && frameLog)
        frameLog->push_back(time - lastTime);
    double dt = lastTime == 0 ? firstStep : std::min(time - lastTime, maxStep);
    lastTime = time;

    // 3: the keys.
    AvatarControl& avatar = m_avatar;
    Point held = avatar.heldDirection();
    double dx = held.x;
    double dy = held.y;
    bool run = avatar.runHeld();

    // 4: the source of movement.
    bool autoMode = false;
    bool standingErrand = m_errandActive && !m_autopilot.errandGoal;
    if (m_autopilot.on && dx == 0 && dy == 0 && !standingErrand) {
        Point move = m_autopilot.steer(dt);
        dx = move.x;
        dy = move.y;
        run = m_autopilot.run;
        if (dx != 0 || dy != 0 || avatar.turnLeft > 0) {
            Point gated = avatar.turnGate(dx, dy, dt);
            dx = gated.x;
            dy = gated.y;
        }
        autoMode = true;
    } else if (standingErrand) {
        dx = 0;
        dy = 0;
    }

    // 5: the move.
    Point old = avatar.pos;
    const bool moving = dx != 0 || dy != 0;
    if (moving) {
        if (autoMode)
            m_autopilot.noteBlocked(avatar.moveByAutopilot(dx, dy, run, dt, m_grid), dt);
        else {
            avatar.moveByKeyboard(dx, dy, run, dt, m_grid);
            keepKeyWalkWithin(avatar.pos, old, m_autopilot.walkBounds(false));
        }
        if (m_autopilot.on)
            m_autopilot.noteProgress(std::hypot(avatar.pos.x - old.x, avatar.pos.y - old.y), dt);
    }
    double moved = std::hypot(avatar.pos.x - old.x, avatar.pos.y - old.y);

    // 6-7: pose motion and the animation clock.
    bool turning = autoMode && avatar.turnShow.has_value();
    bool animMoving = moving || turning;
    if (animMoving != avatar.wasMoving) {
        avatar.animTime = 0;
        avatar.wasMoving = animMoving;
    }
    bool running = run && animMoving;
    if (!turning)
        avatar.advanceAnimation(autoMode && moving, running, moved, dt);
    // 8: the level.
    if (auto standing = m_grid.levelAt(avatar.pos))
        avatar.level = *standing;
    // 9: the pose.
    avatar.updatePose(animMoving, running);
    // 10: snow or leaves.
    m_particles.stepFalling(time, dt, size);
    // 11: the world's plug-ins (the village, ambient life) and a pre-rendered world's overlay.
    for (const auto& plugin : m_plugins)
        plugin->update(*this, dt);
    if (theme.spec.layout == WorldSpec::Layout::baked)
        updateBaked();
    // 12: own clouds exist only with the sky off.
    m_particles.stepClouds(dt);
    // 13: the avatar and the camera.
    syncNodes(false);
    const Point camera = m_camera.node->position();
    if (foregroundLayer)
        foregroundLayer->update(camera, size, sceneHeight());
    // 14: ambient life stepped with the plug-ins above. 15: the weather.
    updateWeather(dt);
    // 16: the post effect's view corner, so that its light patterns stay on the ground, and its
    // light shafts as strong as the sun now lets them be.
    if (postEffect) {
        postEffect->uniforms.set(PostFX::camUniform, Vec2 { float(camera.x - size.width / 2), float(camera.y - size.height / 2) });
        postEffect->uniforms.set(PostFX::shaftsUniform, PostFX::shaftsIn(judgement.look, sunlight()));
    }
}

void HalfWorldScene::syncNodes(bool snapCamera)
{
    const double H = sceneHeight();
    m_avatar.placeSprites(H);
    SceneCamera::Aim aim;
    aim.feet = m_avatar.pos;
    aim.lead = m_grid.isBaked() ? 5 : 10.0 * map->tile / 16;
    aim.extra = theme.spec.layout == WorldSpec::Layout::baked ? 100 : 0;
    aim.autopilot = m_autopilot.on;
    aim.snap = snapCamera;
    aim.hold = m_errandActive;
    m_camera.aim(aim, size, { sceneWidth(), H });
    const Point camera = m_camera.node->position();
    m_nearView = { camera.x - size.width / 2 - nearMargin, camera.y - size.height / 2 - nearMargin, size.width + 2 * nearMargin,
        size.height + 2 * nearMargin };
    m_props.swayNear(m_nearView);
    m_particles.showNear(m_nearView);
}

void HalfWorldScene::keyDown(const KeyEvent& event)
{
    bool next = std::ranges::find(HalfWorldKeys::nextAvatar, event.keyCode) != std::end(HalfWorldKeys::nextAvatar);
    if (next && !event.isRepeat) {
        m_avatar.switchCharacter();
        return;
    }
    m_avatar.keys.insert(event.keyCode);
}

void HalfWorldScene::keyUp(const KeyEvent& event)
{
    m_avatar.keys.erase(event.keyCode);
}

void HalfWorldScene::flagsChanged(const KeyEvent& event)
{
    if (event.modifierFlags & KeyEvent::shiftFlag)
        m_avatar.keys.insert(HalfWorldKeys::run);
    else
        m_avatar.keys.erase(HalfWorldKeys::run);
}

void HalfWorldScene::focusLost()
{
    m_avatar.keys.clear();
}

void HalfWorldScene::showIn(SceneWindow* window)
{
    if (!window) {
        updatePause = nullptr;
        currentScreen = nullptr;
        return;
    }
    updatePause = [window] { window->updatePause(); };
    currentScreen = [window] { return window->currentScreen(); };
}

}
