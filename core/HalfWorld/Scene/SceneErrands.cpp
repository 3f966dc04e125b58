/*
 * Runs errands, during which the scene hides its own avatar and reports what is needed to draw it
 * elsewhere: place, texture, side, tint and a mask of what stands in front. beginErrand() records
 * the home spot, errandWalk() and walkErrandHome() hand goals to the autopilot, and endErrand()
 * brings the avatar back. An incoming screen point is mapped through the camera after its frames
 * are refreshed from the host's screen.
 */
#include "core/HalfWorld/Baked/LoadedBakedWorld.h"
#include "core/HalfWorld/Scene/HalfWorldScene.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

void HalfWorldScene::walkErrandHome(bool run, std::function<void()> done)
{
    // Without a recorded home the goal is where the avatar already stands; done is still passed
    // on.
    Point target = m_autopilot.errandHome.value_or(m_avatar.pos);
    m_autopilot.walkErrand(target, false, run, std::move(done));
}

void HalfWorldScene::faceErrandSide(int side)
{
    m_avatar.face(side);
}

void HalfWorldScene::setErrand(bool on)
{
    if (on) {
        m_autopilot.errandHome = m_avatar.pos;
        m_errandActive = true;
        m_avatar.player->setAlpha(0);
        m_avatar.playerShadow->setHidden(true);
        return;
    }
    // Cleared first, so finishErrandWalk() runs with no callback left in errandDone.
    m_autopilot.errandDone = nullptr;
    m_autopilot.finishErrandWalk();
    m_autopilot.errandHome.reset();
    m_errandActive = false;
    m_avatar.player->setAlpha(1);
    m_avatar.playerShadow->setHidden(false);
    m_autopilot.path.clear();
    m_autopilot.restTime = 1;
}

void HalfWorldScene::syncHostScreen()
{
    if (!currentScreen)
        return;
    // With no screen reported, the frames last known stay in use.
    if (auto screen = currentScreen()) {
        m_camera.screenFrame = screen->frame;
        m_camera.visibleFrame = screen->visibleFrame;
    }
}

Point HalfWorldScene::screenToMap(Point p)
{
    syncHostScreen();
    return m_camera.toWorld(p, sceneHeight());
}

Point HalfWorldScene::mapToScreen(Point m)
{
    syncHostScreen();
    return m_camera.toScreen(m, sceneHeight());
}

Point HalfWorldScene::avatarScreenPoint() const
{
    // The node's y runs up and toScreen() takes y down, hence the flip. The frames are those of
    // the last syncHostScreen(), as this const method does not refresh them.
    const Point feet = m_avatar.player->position();
    return m_camera.toScreen({ feet.x, sceneHeight() - feet.y }, sceneHeight());
}

void HalfWorldScene::beginErrand()
{
    // The state changes before updatePause runs, so the hook finds the errand already on.
    setErrand(true);
    if (updatePause)
        updatePause();
}

void HalfWorldScene::endErrand()
{
    setErrand(false);
    if (updatePause)
        updatePause();
}

ErrandSnapshot HalfWorldScene::snapshot(const Rect& screenRect) const
{
    return lastFrameOr(screenRect, backgroundColor);
}

void HalfWorldScene::errandWalk(Point screenPoint, bool carrying, bool run, std::function<void()> done)
{
    Point mapPoint = screenToMap(screenPoint);
    Autopilot::ErrandTarget target = m_autopilot.errandTarget(mapPoint);
    Point goalScreen = mapToScreen(target.goal);
    // Where each walk aims is for finding a fault, not for every run's log.
    if (Log::debugEnabled()) {
        Log::line(Autopilot::errandWalkLine(screenPoint, mapPoint, target, goalScreen));
        if (target.note)
            Log::line("[havrelle] errand: " + *target.note);
    }
    m_autopilot.walkErrand(target.goal, carrying, run, std::move(done));
}

ErrandPose HalfWorldScene::errandPose() const
{
    const AvatarControl& avatar = m_avatar;
    return { avatarScreenPoint(), avatar.player->texture(), avatar.player->xScale() < 0, avatar.lastSide == Facing::left ? -1 : 1,
        errandCover(), errandTint() };
}

Tint HalfWorldScene::errandTint() const
{
    const Color light = m_avatar.player->color();
    return { light.red, light.green, light.blue, m_avatar.player->colorBlendFactor() };
}

std::optional<ErrandCover> HalfWorldScene::errandCover() const
{
    // The avatar's frame and as much again on every side, for the overlay's own drawing of it.
    const Rect body = m_avatar.player->calculateAccumulatedFrame();
    if (body.isEmpty() || !std::isfinite(body.minX()) || !std::isfinite(body.maxY()))
        return std::nullopt;
    // Rounded outwards to whole units: a body from x 100 to 120 gives an area from 80 to 140, 60
    // wide.
    const double left = std::floor(body.minX() - body.width);
    const double bottom = std::floor(body.minY() - body.height);
    const Rect area { left, bottom, std::ceil(body.maxX() + body.width) - left, std::ceil(body.maxY() + body.height) - bottom };
    ErrandCover cover { {}, int(area.width), int(area.height), m_errandCovers.propsInFront(*this, *m_avatar.player, area, elapsedTime()) };
    // A pre-rendered world stands in front where its picture does, as its occlusion overlay shows.
    if (auto world = dynamic_cast<const LoadedBakedWorld*>(map->baked.get())) {
        // The key takes y down, so the area's upper edge, maxY, gives its first row.
        const BakedOcclusion::Key cut { int(area.minX()), int(sceneHeight() - area.maxY()), cover.width, cover.height,
            BakedOcclusion::footRow(m_avatar.pos, world->margin()) };
        BakedOcclusion::raiseInFront(*world, cut, cover.alpha);
    }
    // Tested only after both the props and the pre-rendered world have had their chance to fill
    // the mask.
    if (cover.alpha.empty())
        return std::nullopt;
    // Low is the lower left corner and high the upper right, so width and height come out positive
    // on a y-up screen.
    const Point low = m_camera.toScreen({ area.minX(), sceneHeight() - area.minY() }, sceneHeight());
    const Point high = m_camera.toScreen({ area.maxX(), sceneHeight() - area.maxY() }, sceneHeight());
    cover.frame = { low.x, low.y, high.x - low.x, high.y - low.y };
    return cover;
}

}
