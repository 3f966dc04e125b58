#pragma once

#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Scene/Facing.h"
#include "core/HalfWorld/Scene/Hero.h"
#include "platform/base/Log.h"
#include "platform/stage/LabelNode.h"
#include "platform/stage/SpriteNode.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace dioravel {

class WalkGrid;

// The key codes the scene reads (the display maps its keyboard onto them).
namespace HalfWorldKeys {
inline constexpr std::uint16_t left[] { 123, 0 };
inline constexpr std::uint16_t right[] { 124, 2 };
inline constexpr std::uint16_t up[] { 126, 13 };
inline constexpr std::uint16_t down[] { 125, 1 };
inline constexpr std::uint16_t run = 56;
inline constexpr std::uint16_t nextAvatar[] { 48, 8 };
}

// Walking and running speeds in world pixels a second, before the map scale.
namespace HalfWorldSpeeds {
inline constexpr double keyboardWalk = 62;
inline constexpr double keyboardRun = 105;
inline constexpr double autoWalk = 46.5;
inline constexpr double autoRun = 79;
}

// The avatar of a top-down scene: its heroes, where its feet stand (world pixels, y down) and on
// which level, the keys held, its facing and turns, its pose and animation clock, and its sprite,
// shadow and name label. It moves by keyboard or by the steps the autopilot gives it. Main thread
// only, like the scene.
class AvatarControl {
public:
    // For a map drawn at this scale, its shadow painted with the world's paint context.
    AvatarControl(double mapScale, const PaintContext& paint);

    // The preset heroes, else the one in the avatar folder, then always the wanderer.
    void chooseCharacters(const std::optional<std::filesystem::path>& avatarFolder, const Log::Sink& debugLog);
    // Dresses the sprite and shadow as the current hero.
    void applyCharacter();
    // Shows the next hero (with two or more) and its name for a moment.
    void switchCharacter();
    void updatePose(bool moving, bool running);
    // Holds the move back while the avatar turns to a new facing; returns the move to make.
    Point turnGate(double dx, double dy, double dt);
    // Looks to one side (negative: left) at once, ending any turn.
    void face(int side);

    // The direction the held keys point in, each axis -1, 0 or 1, and whether run is held.
    Point heldDirection() const;
    bool runHeld() const;

    void moveByKeyboard(double dx, double dy, bool run, double dt, const WalkGrid& grid);
    // One autopilot step towards (dx, dy); whether the avatar moved.
    bool moveByAutopilot(double dx, double dy, bool run, double dt, const WalkGrid& grid);
    // The animation clock: paced by the distance walked on autopilot, else by time.
    void advanceAnimation(bool distancePaced, bool running, double moved, double dt);
    // Puts the sprite and shadow at the feet in a world this high.
    void placeSprites(double worldHeight);

    // The draw scale: the map scale times the hero's.
    double characterScale() const;
    // The body the hiding test uses, full width and height.
    Size bodyBox(bool baked) const;

    const std::shared_ptr<SpriteNode> player = std::make_shared<SpriteNode>();
    const std::shared_ptr<SpriteNode> playerShadow = std::make_shared<SpriteNode>();
    const std::shared_ptr<LabelNode> nameLabel = std::make_shared<LabelNode>();
    std::vector<Hero> characters;
    std::size_t current = 0;
    // Heroes given before the scene is presented; none looks for the avatar folder.
    std::optional<std::vector<Hero>> presetCharacters;
    Point pos;
    int level = 0;
    Facing facing = Facing::down;
    Facing lastSide = Facing::right;
    bool wasMoving = false;
    double animTime = 0;
    // Carries a file on an errand: walks with the carry pose.
    bool carrying = false;
    std::set<std::uint16_t> keys;
    // The turn under way: time left, the facing shown meanwhile, the one it ends in, its clock,
    // and whether the hero has turn frames for it.
    double turnLeft = 0;
    std::optional<Facing> turnShow;
    std::optional<Facing> turnTo;
    double turnClock = 0;
    bool turnAnimated = false;

private:
    const double m_mapScale;
    const PaintContext m_paint;
};

}
