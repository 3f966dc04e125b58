/*
 * Turns each drawing request of an errand into calls on the per-screen overlays. A global point
 * picks one overlay to show the avatar or the ghost, and the same call hides it on the others. The
 * ghost's picture, scale and alpha go to every overlay instead, so the ghost can cross to another
 * screen without being set up again. The last world cover and the tint are kept between calls and
 * used for later frames, so raise() has to come before an errand's first pose.
 */
#include "core/Errands/ErrandOverlays.h"

#include "platform/stage/SpriteNode.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dioravel {

namespace {

std::optional<AvatarActionClip> clipOf(const AvatarSet& set, AvatarAction action)
{
    // The clip is copied, so the overlays hold their own and not a pointer into the set.
    const AvatarActionClip* clip = set.action(action);
    return clip ? std::optional(*clip) : std::nullopt;
}

const AvatarFrames& eastFrames(const AvatarActionClip& clip) { return clip.frames.at(AvatarDirection::east); }

}

ErrandOverlays::ErrandOverlays(const std::vector<ScreenScale>& screens, const AvatarSet& avatarSet)
    : m_runFrames(avatarSet.frames(AvatarAnim::run))
    , m_runFps(avatarSet.fps(AvatarAnim::run))
    , m_bodyWidth(avatarSet.bodyWidth)
    , m_bodyHeight(avatarSet.bodyHeight)
    , m_grab(clipOf(avatarSet, AvatarAction::grab))
    , m_carry(clipOf(avatarSet, AvatarAction::carry))
    , m_drop(clipOf(avatarSet, AvatarAction::drop))
{
    for (const ScreenScale& pair : screens)
        m_overlays.push_back(std::make_unique<ErrandOverlay>(pair.screen, pair.artScale, avatarSet));
}

int ErrandOverlays::runBob(int frame, int count)
{
    // The absolute value gives two lifts in one loop: with a count of 8, frames 0 to 7 give 0, 1,
    // 2, 1, 0, 1, 2, 1. The count must not be zero.
    return int(std::round(2 * std::abs(std::sin(2 * std::numbers::pi * frame / count))));
}

ErrandOverlay* ErrandOverlays::overlayAt(Point at) const
{
    if (m_overlays.empty())
        return nullptr;
    for (const auto& overlay : m_overlays) {
        if (screenHolds(overlay->screenFrame(), at))
            return overlay.get();
    }
    return m_overlays.front().get();
}

void ErrandOverlays::raise()
{
    // Without this, a pose at the point where the last errand's world walk ended would be hidden
    // by that errand's cover.
    m_worldCover.reset();
    for (const auto& overlay : m_overlays)
        overlay->ghost().removeAllChildren();
    for (const auto& overlay : m_overlays)
        overlay->ghost().setHidden(true);
    for (const auto& overlay : m_overlays)
        overlay->show();
}

void ErrandOverlays::hide()
{
    for (const auto& overlay : m_overlays)
        overlay->hide();
}

double ErrandOverlays::artScale(Point at) const
{
    ErrandOverlay* overlay = overlayAt(at);
    return overlay ? overlay->artScale() : 1;
}

void ErrandOverlays::showAvatar(ErrandOverlay& on, Point drawn, int facing, const TexturePtr& texture,
    const std::optional<ErrandCover>& cover)
{
    for (const auto& overlay : m_overlays) {
        // Only an overlay that was showing the avatar is marked as changed, so the other screens
        // are not drawn again for each frame.
        if (overlay.get() != &on && !overlay->avatar().isHidden()) {
            overlay->avatar().setHidden(true);
            overlay->avatarChanged();
        }
    }
    SpriteNode& avatar = on.avatar();
    const double s = on.artScale();
    avatar.setHidden(false);
    avatar.setTexture(texture);
    // A facing of -1 makes the x scale negative and mirrors the frame, so one set of frames serves
    // both directions.
    avatar.setXScale(s * facing);
    avatar.setYScale(s);
    avatar.setPosition(on.snapped(drawn));
    m_avatarTint.apply(avatar);
    on.setAvatarCover(cover);
}

void ErrandOverlays::placeAvatar(Point feet, int facing, int frame)
{
    ErrandOverlay* on = overlayAt(feet);
    if (m_runFrames.empty() || !on)
        return;
    const int n = int(m_runFrames.size());
    // Callers may count frames up without end, but not below zero, as the result is used as an
    // index.
    const int i = frame % n;
    const double s = on->artScale();
    // At scale 2, facing -1, frame 2 of 8 with the feet at (100, 50) is drawn at (98, 54): one art
    // pixel ahead and two up.
    showAvatar(*on, { feet.x + s * facing, feet.y + runBob(i, n) * s }, facing, m_runFrames[std::size_t(i)]);
}

void ErrandOverlays::placeCarrying(Point feet, int facing, int frame)
{
    if (!m_carry) {
        placeAvatar(feet, facing, frame);
        return;
    }
    ErrandOverlay* on = overlayAt(feet);
    if (!on)
        return;
    const AvatarFrames& frames = eastFrames(*m_carry);
    const int n = int(frames.size());
    const int i = frame % n;
    // A clip of 8 frames gives 4, so frames 0 and 4 are lowered. Below four frames the divisor is
    // 1 and every frame is lowered.
    const int dip = n >= 4 ? n / 2 : 1;
    const double s = on->artScale();
    showAvatar(*on, { feet.x, i % dip == 0 ? feet.y - s : feet.y }, facing, frames[std::size_t(i)]);
}

void ErrandOverlays::placePose(Point feet, int facing, const TexturePtr& texture)
{
    // The points are compared exactly: a pose gets the cover only at the very point of the last
    // placeWorldPose().
    if (ErrandOverlay* on = overlayAt(feet))
        showAvatar(*on, feet, facing, texture, feet == m_worldFeet ? m_worldCover : std::nullopt);
}

void ErrandOverlays::placeWorldPose(Point feet, int facing, const TexturePtr& texture, std::optional<ErrandCover> cover)
{
    m_worldFeet = feet;
    m_worldCover = std::move(cover);
    if (ErrandOverlay* on = overlayAt(feet))
        showAvatar(*on, feet, facing, texture, m_worldCover);
}

void ErrandOverlays::setAvatarTint(Tint tint)
{
    // Only stored here: an avatar already on screen takes the tint with its next pose.
    m_avatarTint = tint;
}

void ErrandOverlays::placeGhost(std::optional<Point> centre)
{
    // Without a point this is null, so the loop below skips no overlay and hides the ghost on
    // each.
    ErrandOverlay* on = centre ? overlayAt(*centre) : nullptr;
    for (const auto& overlay : m_overlays) {
        if (overlay.get() == on)
            continue;
        if (!overlay->ghost().isHidden()) {
            overlay->ghost().setHidden(true);
            overlay->ghostChanged();
        }
    }
    if (!on)
        return;
    on->ghost().setHidden(false);
    on->ghost().setPosition(on->snapped(*centre));
    on->ghostChanged();
}

void ErrandOverlays::setGhost(const Image* image, const std::string& name)
{
    for (const auto& overlay : m_overlays)
        overlay->setGhost(image, name);
}

void ErrandOverlays::setExactGhost(const Image& image, Size size, Point offset)
{
    for (const auto& overlay : m_overlays)
        overlay->setExactGhost(image, size, offset);
}

void ErrandOverlays::setGhostScale(double scale, double alpha)
{
    for (const auto& overlay : m_overlays) {
        overlay->ghost().setScale(std::max(scale, 0.01));
        overlay->ghost().setAlpha(alpha);
        overlay->ghostChanged();
    }
}

void ErrandOverlays::clearGhost()
{
    for (const auto& overlay : m_overlays) {
        overlay->ghost().setHidden(true);
        overlay->setGhost(nullptr, "");
    }
}

void ErrandOverlays::setPatch(const TexturePtr& texture, Color color, const std::optional<Rect>& rect, const std::string& id)
{
    // overlayAt() would not do here, because it falls back to the first overlay: a centre on no
    // screen must leave the target null.
    ErrandOverlay* target = nullptr;
    if (rect) {
        Point centre { rect->midX(), rect->midY() };
        for (const auto& overlay : m_overlays) {
            if (screenHolds(overlay->screenFrame(), centre)) {
                target = overlay.get();
                break;
            }
        }
    }
    for (const auto& overlay : m_overlays) {
        if (overlay.get() != target)
            overlay->removePatch(id);
    }
    // A target is found only when there is a rectangle, so it can be read here.
    if (target)
        target->setPatch(texture, color, *rect, id);
}

}
