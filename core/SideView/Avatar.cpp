/*
 * Moves a character over the walkable surfaces and turns its state into a sprite frame, anchor,
 * scale and shadow. step() settles speed, crouch and walls, then hands over to followSurface() or
 * moveAirborne(); apply() picks a frame, feeds it to the idle motion and places the sprites. The
 * surface pointer ties them together: set, it is the ground under the feet; null, the avatar is in
 * the air. The respawn, crouch and landing timers hold back or override parts of both.
 */
#include "core/SideView/Avatar.h"

#include "core/SideView/ArtMath.h"
#include "platform/runloop/RandomSource.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

namespace {

using ArtMath::column;
using ArtMath::rounded;

constexpr double speedScaleMin = 0.85;
constexpr double speedScaleMax = 1.15;
constexpr double jumpRisingSpeed = 20; // above it the rising jump frame shows
constexpr double standingSpeed = 2; // below it the avatar stands
constexpr double runningSpeed = 120; // above it the run animation shows
constexpr double walkRateSpeed = 80;
constexpr double runRateSpeed = 220;
constexpr double maxFrameRate = 30;
constexpr double shadowFade = 48; // height above the ground at which the shadow is faintest
constexpr double shadowAlpha = 0.3;
constexpr Color shadowColour { 42 / 255.0, 30 / 255.0, 26 / 255.0, 1 };

int sign(double value)
{
    return value > 0 ? 1 : value < 0 ? -1
                                     : 0;
}

}

// Crossed bounds collapse to minX, because the clamp in respawn() needs minX <= maxX. The node and
// shadow must exist before the closing apply(0), which places them without advancing time.
Avatar::Avatar(GroundProfile ground, double minX, double maxX, AvatarSet avatarSet, const MoodReaction& mood, RandomSource& random)
    : minX(minX)
    , maxX(std::max(minX, maxX))
    , speedScale(random.uniform(speedScaleMin, speedScaleMax))
    , motion(mood, random)
    , m_ground(std::move(ground))
    , m_avatarSet(std::move(avatarSet))
{
    const auto& idle = m_avatarSet.frames(AvatarAnim::idle);
    auto cell = m_avatarSet.cellSize;
    node = std::make_shared<SpriteNode>(idle.empty() ? nullptr : idle.front(), cell);
    // Feet are measured from the top of the cell, anchors from the bottom as fractions. In a 32 by
    // 32 cell, feet at (16, 30) give the anchor (0.5, 0.0625).
    if (cell.width > 0 && cell.height > 0)
        node->setAnchorPoint({ m_avatarSet.feet.x / cell.width, (cell.height - m_avatarSet.feet.y) / cell.height });
    m_frame = node->texture();
    m_anchor = node->anchorPoint();
    // Mirrored about feet on a whole pixel, a frame covers the same pixels whichever way it is
    // mirrored.
    if (cell.width > 0 && m_avatarSet.feet.x == std::round(m_avatarSet.feet.x)) {
        // Feet at column 12 of 32 give 0.375 facing east and 0.625 here. For feet between pixels
        // m_mirrored stays empty and apply() flips the node by a negative scale instead.
        m_westAnchor = { (cell.width - m_avatarSet.feet.x) / cell.width, m_anchor.y };
        m_mirrored = MirroredFrames(m_avatarSet);
    }
    // Kept even, so that a bar centred on a whole pixel has both edges on whole pixels: a body
    // width of 13 gives 14.
    m_shadowWidth = std::max(2.0, 2 * std::round(m_avatarSet.bodyWidth * 0.5));
    shadow = std::make_shared<SpriteNode>(shadowColour, Size { m_shadowWidth, 1 });
    shadow->setAnchorPoint({ 0.5, 0 });
    shadow->setAlpha(shadowAlpha);
    respawn();
    apply(0);
}

void Avatar::respawn()
{
    x = std::clamp(double(m_ground.spawnX()), minX, maxX);
    vx = 0;
    vy = 0;
    int c = column(x);
    const auto* spawn = m_ground.spawnSurface();
    // The spawn surface may not reach the clamped column; then the highest surface there is taken,
    // and without one the avatar starts in the air at worldHeight and falls.
    if (spawn && spawn->covers(c)) {
        surface = spawn;
        y = spawn->height(c);
    } else if (auto highest = m_ground.surfaceBelow(c, int(worldHeight))) {
        surface = highest->surface;
        y = highest->height;
    } else {
        surface = nullptr;
        y = worldHeight;
    }
}

void Avatar::step(double dt)
{
    blocked = 0;
    wallHeight = 0;
    if (respawnTimer > 0) {
        respawnTimer -= dt;
        if (respawnTimer <= 0)
            respawn();
        return;
    }

    // Turning round counts as braking until vx reaches 0. The clamp below stops the change at the
    // target, so the speed never overshoots it.
    bool speedingUp = targetVX != 0 && (vx == 0 || sign(vx) == sign(targetVX)) && std::abs(targetVX) > std::abs(vx);
    double change = (speedingUp ? acceleration : braking) * dt;
    vx += std::clamp(targetVX - vx, -change, change);

    if (std::abs(vx) > 0.5)
        facing = sign(vx);
    else if (desiredFacing)
        facing = *desiredFacing;

    // During the crouch the speed still changes but the position does not.
    if (crouchTimer > 0) {
        crouchTimer -= dt;
        if (crouchTimer > 0)
            return;
        crouchTimer = 0;
        if (surface) {
            vy = launchSpeed;
            // From here on this step takes the airborne path, so the launch already moves the
            // avatar. A crouch that ends without ground under the feet does not launch.
            surface = nullptr;
            motion.stretchTimer = AvatarMotion::takeOffStretch;
        }
    }

    double newX = x + vx * dt;
    if (newX < minX) {
        newX = minX;
        if (vx < 0) {
            blocked = -1;
            vx = 0;
        }
    }
    if (newX > maxX) {
        newX = maxX;
        if (vx > 0) {
            blocked = 1;
            vx = 0;
        }
    }

    bool wall = false;
    int upperRow = 0;
    int c = column(newX);
    // Walls are tested only on entering another column, so moves within one are never stopped by
    // them.
    if (column(x) != c) {
        if (surface) {
            int r = rounded(y);
            // On the ground a wall must be solid both at the feet and 8 rows higher: at y = 100,
            // rows 100 and 108. Anything lower is left to followSurface(). In the air the row at
            // the feet alone decides.
            upperRow = r + int(stepLimit);
            wall = m_ground.isSolid(c, r) && m_ground.isSolid(c, upperRow);
        } else {
            upperRow = column(y);
            wall = m_ground.isSolid(c, upperRow);
        }
    }
    if (wall) {
        if (vx != 0)
            blocked = sign(vx);
        // Climbs to the first free row. With the feet at 100 and solid rows up to 129, wallHeight
        // is 30.
        int top = upperRow;
        while (top < m_ground.height() && m_ground.isSolid(c, top))
            ++top;
        wallHeight = top - y;
        vx = 0;
    } else {
        x = newX;
    }

    if (surface && followSurface())
        return;
    moveAirborne(dt);
    // Fallen out of the world: step() counts this delay down and then calls respawn().
    if (y < 0)
        respawnTimer = respawnDelay;
}

// Keeps the feet on the ground after a horizontal move; false when the avatar is now airborne.
bool Avatar::followSurface()
{
    int c = column(x);
    int left = m_ground.index(surface);
    auto columnText = std::to_string(c);
    // Tested before the current surface, so that at a fork the route wins as long as its height is
    // within stepLimit.
    if (preferredSurface && preferredSurface != surface && preferredSurface->covers(c)
        && std::abs(preferredSurface->height(c) - y) <= stepLimit) {
        surface = preferredSurface;
        y = surface->height(c);
        say("fork x=" + columnText + ": left surface " + std::to_string(left) + " for " + std::to_string(m_ground.index(surface))
            + " (next on route)");
        return true;
    }
    if (surface->covers(c)) {
        int h = surface->height(c);
        // Only drops are limited here: from y = 100 a height of 92 is followed, while 91 makes the
        // avatar fall.
        if (h - y >= -stepLimit) {
            y = h;
            return true;
        }
        surface = nullptr;
        vy = 0;
        say("drop x=" + columnText + ": ground fell away on surface " + std::to_string(left));
        return false;
    }
    int near = rounded(y);
    auto next = m_ground.surfaceAt(c, near, int(stepLimit));
    // Also looks one column ahead in the walking direction, so a gap of a single column between
    // surfaces does not cause a fall.
    if (!next)
        next = m_ground.surfaceAt(c + (vx >= 0 ? 1 : -1), near, int(stepLimit));
    if (next) {
        surface = next->surface;
        y = next->height;
        say("fork x=" + columnText + ": surface " + std::to_string(left) + " ended, took " + std::to_string(m_ground.index(surface))
            + " (nearest height)");
        return true;
    }
    surface = nullptr;
    vy = 0;
    say("drop x=" + columnText + ": walked off the end of surface " + std::to_string(left));
    return false;
}

void Avatar::moveAirborne(double dt)
{
    vy -= (vy > 0 ? riseGravity : fallGravity) * dt;
    vy = std::max(vy, -maxFallSpeed);
    // The search for ground starts from the height before the move, so a fast fall cannot skip a
    // surface: from 103 to 95 it still lands on one at 100.
    double before = y;
    y += vy * dt;
    if (vy > 0)
        return;
    // Surfaces are passed through from below while rising; falling lands on the first one met.
    auto below = m_ground.surfaceBelow(column(x), column(before));
    if (below && y <= below->height) {
        y = below->height;
        vy = 0;
        surface = below->surface;
        landTimer = landTime;
    }
}

void Avatar::apply(double dt)
{
    node->setHidden(respawnTimer > 0);
    landTimer = std::max(0.0, landTimer - dt);
    // An animation without frames gives null, and the last frame stays on show.
    if (auto texture = pickFrame(dt))
        m_frame = std::move(texture);

    AvatarMotion::Input input { shownAnim, shownFrame, shownFrameCount, facing, wind, cursorNear, landTimer > 0 };
    auto out = motion.update(dt, input);

    if (motion.hopRequested) {
        // Cleared whether or not the hop is possible, so a refused request is dropped, not saved
        // for later.
        motion.hopRequested = false;
        bool standsFlat = surface && surface->isFlat(column(x), 8, 2);
        if (standsFlat && std::abs(vx) < standingSpeed && respawnTimer <= 0 && crouchTimer <= 0)
            takeOff(hopSpeed);
    }

    // Facing west at its own width, the avatar shows its frame mirrored rather than drawn mirrored.
    bool facesWest = out.facing < 0 && out.scaleX == 1 && m_frame && double(m_frame->width()) == node->size().width;
    // Null when no mirrored copy applies; the anchor and scale below must follow the same choice,
    // or the frame would be flipped twice or about the wrong column.
    const TexturePtr* mirrored = facesWest ? m_mirrored.of(m_frame) : nullptr;
    node->setTexture(mirrored ? *mirrored : m_frame);
    node->setAnchorPoint(mirrored ? m_westAnchor : m_anchor);
    node->setXScale(mirrored ? 1 : out.facing * out.scaleX);
    node->setYScale(out.scaleY);
    node->setPosition({ double(rounded(x) + out.offsetX), double(rounded(y) + out.offsetY) });
    placeShadow();
}

bool Avatar::isStanding() const
{
    return surface && std::abs(vx) < standingSpeed && crouchTimer <= 0 && landTimer <= 0 && respawnTimer <= 0;
}

void Avatar::placeShadow()
{
    std::optional<int> groundHeight;
    if (surface)
        groundHeight = surface->height(column(x));
    else if (auto below = m_ground.surfaceBelow(column(x), column(y)))
        groundHeight = below->height;
    if (!groundHeight || respawnTimer > 0) {
        shadow->setHidden(true);
        return;
    }
    // Shrinks and fades with height: 24 px up gives half the width and alpha 0.15. From 38.4 px on
    // it stays at a fifth.
    double k = std::max(0.2, 1 - std::max(0.0, y - *groundHeight) / shadowFade);
    shadow->setHidden(false);
    shadow->setSize({ std::max(2.0, 2 * std::round(m_shadowWidth * k * 0.5)), 1 });
    shadow->setAlpha(shadowAlpha * k);
    shadow->setPosition({ double(rounded(x)), double(*groundHeight) });
}

TexturePtr Avatar::pickFrame(double dt)
{
    struct Choice {
        AvatarAnim anim;
        std::optional<int> fixedFrame;
        double rate = 0;
    };
    // The order of the tests is the priority: crouch, air and landing come before any ground
    // animation. The jump frames are 0 for the crouch, 1 rising, 2 falling and 3 landing.
    auto [anim, fixedFrame, rate] = [&]() -> Choice {
        double speed = std::abs(vx);
        auto moving = [&](AvatarAnim moved, double fullRateSpeed) {
            // Ties the steps to the ground covered: walking at 40 px per second plays at half the
            // set's rate.
            return Choice { moved, std::nullopt, m_avatarSet.fps(moved) * speed / fullRateSpeed };
        };
        if (crouchTimer > 0)
            return { AvatarAnim::jump, 0 };
        if (!surface)
            return { AvatarAnim::jump, vy >= jumpRisingSpeed ? 1 : 2 };
        if (landTimer > 0)
            return { AvatarAnim::jump, 3 };
        if (speed < standingSpeed) {
            if (pose == AvatarPose::sit)
                return { AvatarAnim::sit, std::nullopt, 0 };
            return { AvatarAnim::idle, std::nullopt, m_avatarSet.fps(AvatarAnim::idle) };
        }
        if (isClimbing())
            return moving(AvatarAnim::climb, walkRateSpeed);
        if (speed > runningSpeed)
            return moving(AvatarAnim::run, runRateSpeed);
        return moving(AvatarAnim::walk, walkRateSpeed);
    }();

    const auto& textures = m_avatarSet.frames(anim);
    if (textures.empty())
        return nullptr;
    // The clock restarts only when the animation changes, so a change of speed does not make the
    // steps jump.
    if (anim != m_lastAnim) {
        m_lastAnim = anim;
        m_animClock = 0;
    }
    int count = int(textures.size());
    int frame = 0;
    if (fixedFrame) {
        // Sets with fewer jump frames show their last one: with 2 frames, a request for 3 gives 1.
        frame = std::min(count - 1, *fixedFrame);
    } else {
        m_animClock += dt * std::clamp(rate, 0.0, maxFrameRate);
        frame = int(std::fmod(std::floor(m_animClock), count));
    }
    shownAnim = anim;
    shownFrame = frame;
    shownFrameCount = count;
    return textures[std::size_t(frame)];
}

bool Avatar::isClimbing() const
{
    if (!surface)
        return false;
    int c = column(x);
    if (!surface->isConnector(c))
        return false;
    // Compares heights over up to five columns, cut at the surface's ends so that height() is not
    // asked beyond them; more than 2 px of difference counts as a climb.
    int lo = std::max(c - 2, surface->startX);
    int hi = std::min(c + 2, surface->lastX());
    return std::abs(surface->height(hi) - surface->height(lo)) > 2;
}

void Avatar::say(const std::string& line) const
{
    if (log)
        log(line);
}

}
