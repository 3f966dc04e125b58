#pragma once

#include "core/SideView/AvatarMotion.h"
#include "core/SideView/GroundProfile.h"
#include "core/SideView/MirroredFrames.h"
#include "core/World/AvatarSet.h"
#include "platform/base/Log.h"
#include "platform/stage/SpriteNode.h"

#include <memory>
#include <optional>

namespace dioravel {

class RandomSource;

enum class AvatarPose { normal,
    sit };

// The side-view character: a sprite and a shadow bar moved along the walkable surfaces by a small
// platformer physics. Units are art pixels with y up, seconds and pixels per second. The behaviour
// writes wishes (targetVX, desiredFacing, pose, preferredSurface, a take-off); step() carries them
// out in fixed steps and apply() shows the result once per frame.
class Avatar {
public:
    static constexpr double stepLimit = 8;
    static constexpr double acceleration = 600;
    static constexpr double braking = 900;
    static constexpr double maxFallSpeed = 480;
    static constexpr double riseGravity = 703.125;
    static constexpr double fallGravity = 1265.625;
    static constexpr double jumpSpeed = 225; // climbs 36 px in 0.32 s
    static constexpr double hopSpeed = 129.9038105676658; // sqrt(2 * riseGravity * 12): climbs 12 px
    static constexpr double crouchTime = 0.08;
    static constexpr double landTime = 0.1;
    static constexpr double respawnDelay = 1;
    static constexpr double worldHeight = 512;

    Avatar(GroundProfile ground, double minX, double maxX, AvatarSet avatarSet, const MoodReaction& mood, RandomSource& random);

    // One physics step.
    void step(double dt);
    // Once per frame with the frame's time: picks the frame, runs the idle motion, places sprite and shadow.
    void apply(double dt);
    // A jump or hop: crouch first, launch with `speed` when the crouch ends.
    void takeOff(double speed)
    {
        launchSpeed = speed;
        crouchTimer = crouchTime;
    }

    bool isAirborne() const { return surface == nullptr; }
    // On its feet and not walking, jumping or landing: it moves at most by its idle motion.
    bool isStanding() const;
    const GroundProfile& ground() const { return m_ground; }
    const AvatarSet& avatarSet() const { return m_avatarSet; }

    std::shared_ptr<SpriteNode> node;
    std::shared_ptr<SpriteNode> shadow;
    double minX;
    double maxX;
    double speedScale;
    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0;
    int facing = 1;
    const GroundSurface* surface = nullptr;
    int blocked = 0; // the side a wall or bound stopped the avatar on in the last step
    double wallHeight = 0; // that wall's height above the feet
    double targetVX = 0;
    std::optional<int> desiredFacing;
    AvatarPose pose = AvatarPose::normal;
    const GroundSurface* preferredSurface = nullptr; // next surface on the behaviour's route
    Log::Sink log;
    double wind = 0;
    bool cursorNear = false;
    AvatarMotion motion;
    AvatarAnim shownAnim = AvatarAnim::idle;
    int shownFrame = 0;
    int shownFrameCount = 1;
    double launchSpeed = 0;
    double respawnTimer = 0;
    double crouchTimer = 0;
    double landTimer = 0;

private:
    void respawn();
    bool followSurface();
    void moveAirborne(double dt);
    TexturePtr pickFrame(double dt);
    bool isClimbing() const;
    void placeShadow();
    void say(const std::string& line) const;

    GroundProfile m_ground;
    AvatarSet m_avatarSet;
    // The frame picked last, and the node's anchor facing east and, for mirrored frames, west.
    TexturePtr m_frame;
    Point m_anchor;
    Point m_westAnchor;
    MirroredFrames m_mirrored;
    double m_animClock = 0;
    AvatarAnim m_lastAnim = AvatarAnim::idle;
    double m_shadowWidth = 2;
};

}
