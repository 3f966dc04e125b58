/*
 * Holds the playable characters and turns wished moves into position, facing and sprite pose. A
 * wished move goes through turnGate, which holds it back while a turn is shown; what it lets
 * through is applied by the keyboard or the autopilot mover against the walk grid.
 * advanceAnimation then drives the clock that updatePose reads to choose a frame, and placeSprites
 * puts the result on the stage. Most methods index the current character directly, so
 * chooseCharacters has to run before them.
 */
#include "core/HalfWorld/Scene/AvatarControl.h"

#include "core/HalfWorld/Foundation/Props.h"
#include "core/HalfWorld/Scene/SceneNodes.h"
#include "core/HalfWorld/Scene/WalkGrid.h"
#include "platform/stage/Action.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

namespace {

constexpr double facingHysteresis = 1.25;
constexpr double runAnimation = 1.6;
constexpr double quarterTurn = 0.06;
constexpr double halfTurn = 0.1;
// A quick turn draws the avatar this much shorter.
constexpr double quickTurnSquash = 0.94;

template<std::size_t N>
bool anyHeld(const std::set<std::uint16_t>& keys, const std::uint16_t (&codes)[N])
{
    return std::ranges::any_of(codes, [&](std::uint16_t code) { return keys.contains(code); });
}

Facing horizontalFacing(double dx) { return dx < 0 ? Facing::left : Facing::right; }
Facing verticalFacing(double dy) { return dy < 0 ? Facing::up : Facing::down; }

// The facing of a move, keeping the current axis until the other one clearly leads.
Facing facingOf(Facing current, double dx, double dy)
{
    // Facing right with dx 10, a dy of 12 keeps the side view, as 12 is within 12.5, while 13
    // turns the avatar. Without this margin a nearly diagonal walk would flicker between two
    // facings.
    bool horizontal = isHorizontal(current) ? std::abs(dy) <= facingHysteresis * std::abs(dx)
                                            : facingHysteresis * std::abs(dy) < std::abs(dx);
    return horizontal ? horizontalFacing(dx) : verticalFacing(dy);
}

bool opposite(Facing a, Facing b)
{
    return (a == Facing::left && b == Facing::right) || (a == Facing::right && b == Facing::left)
        || (a == Facing::up && b == Facing::down) || (a == Facing::down && b == Facing::up);
}

}

AvatarControl::AvatarControl(double mapScale, const PaintContext& paint)
    : m_mapScale(mapScale)
    , m_paint(paint)
{
}

// Presets replace everything else. Otherwise the wanderer is added last in every case, so the list
// is not empty afterwards and a loaded avatar comes first.
void AvatarControl::chooseCharacters(const std::optional<std::filesystem::path>& avatarFolder, const Log::Sink& debugLog)
{
    if (presetCharacters && !presetCharacters->empty()) {
        characters = *presetCharacters;
        return;
    }
    std::optional<std::string> failure;
    if (!avatarFolder) {
        failure = "no avatar folder";
    } else if (auto hero = Hero::avatar(*avatarFolder)) {
        characters.push_back(std::move(hero).value());
    } else {
        failure = hero.error().message;
    }
    if (failure) {
        if (debugLog)
            debugLog("top-down scene: " + *failure);
        Log::line("No avatar found (pass --avatar <folder>); playing as the wanderer only.");
    }
    characters.push_back(Hero::wanderer());
}

double AvatarControl::characterScale() const
{
    if (characters.empty())
        return 1;
    return m_mapScale * characters[current].scale;
}

Size AvatarControl::bodyBox(bool baked) const
{
    if (characters.empty())
        return baked ? Size { 4, 6 } : Size { 8 * m_mapScale, 12 * m_mapScale };
    const Hero& hero = characters[current];
    double s = characterScale();
    // The body is narrower and lower than the sprite: a 16 by 24 sprite at scale 1 gives 8 by
    // 14.4. The minimums keep tiny characters from getting a box of almost nothing.
    return { std::max(hero.size.width * s * 0.5, 4.0), std::max(hero.size.height * s * 0.6, 6.0) };
}

void AvatarControl::applyCharacter()
{
    const Hero& hero = characters[current];
    const double k = m_mapScale;
    player->setScale(1);
    player->setSize(hero.size);
    player->setAnchorPoint(hero.anchor);
    player->setScale(hero.scale * k);
    TexturePtr shadow = SceneNodes::texture(Props::shadow(hero.shadow.width * k, hero.shadow.height * k, m_paint));
    playerShadow->setTexture(shadow);
    playerShadow->setSize(shadow->size());
    // The clock restarts so that the new character does not begin in the middle of its animation.
    animTime = 0;
    updatePose(false, false);
}

void AvatarControl::switchCharacter()
{
    if (characters.size() < 2)
        return;
    current = (current + 1) % characters.size();
    applyCharacter();
    nameLabel->setText(characters[current].name);
    // An earlier fade may still be running; it has to be removed and the alpha restored, or the
    // new name would vanish early.
    nameLabel->removeAllActions();
    nameLabel->setAlpha(1);
    nameLabel->run(Action::sequence({ Action::wait(1.2), Action::fadeOut(0.4) }));
}

// Tries the most special pose first: turn, then carrying at a walk, then the ordinary one. A pose
// the character lacks comes back empty and falls through to the next.
void AvatarControl::updatePose(bool moving, bool running)
{
    const Hero& hero = characters[current];
    const Facing f = turnShow.value_or(facing);
    std::optional<HeroFrame> frame;
    if (turnAnimated)
        frame = hero.turnPose(f, turnClock);
    if (!frame && carrying && moving && !running)
        frame = hero.carryPose(f, lastSide, animTime);
    if (!frame)
        frame = hero.pose(f, lastSide, moving, running, animTime);
    player->setTexture(frame->texture);
    const double s = hero.scale * m_mapScale;
    // Mirroring is a negative horizontal scale, so both scales are written anew on each call.
    player->setXScale(frame->mirrored ? -s : s);
    player->setYScale(turnShow && !turnAnimated ? quickTurnSquash * s : s);
}

Point AvatarControl::turnGate(double dx, double dy, double dt)
{
    // During a turn the wished move is swallowed. The frame in which the time runs out commits the
    // new facing and lets that frame's move through.
    if (turnLeft > 0) {
        turnLeft -= dt;
        turnClock += dt;
        if (turnLeft > 0)
            return {};
        if (turnTo) {
            facing = *turnTo;
            if (isHorizontal(*turnTo))
                lastSide = *turnTo;
        }
        turnShow.reset();
        turnTo.reset();
        turnAnimated = false;
        return { dx, dy };
    }
    if (dx == 0 && dy == 0)
        return {};
    Facing wished = facingOf(facing, dx, dy);
    if (wished == facing)
        return { dx, dy };
    turnTo = wished;
    turnClock = 0;
    const Hero& hero = characters[current];
    // An animated turn lasts as long as its frames: 4 frames at 10 per second take 0.4 s. The
    // checks also keep the division from meeting a rate of zero.
    if (hero.turn && !hero.turn->frames.empty() && hero.turn->fps > 0) {
        turnAnimated = true;
        turnShow = wished;
        turnLeft = double(hero.turn->frames.size()) / hero.turn->fps;
    } else if (!opposite(wished, facing)) {
        turnShow = wished;
        turnLeft = quarterTurn;
    } else {
        // A half turn shows a facing in between: down when turning between left and right, the
        // last side when turning between up and down.
        turnShow = isHorizontal(wished) ? Facing::down : lastSide;
        turnLeft = halfTurn;
    }
    return {};
}

void AvatarControl::face(int side)
{
    facing = side < 0 ? Facing::left : Facing::right;
    lastSide = facing;
    // Cancels a turn under way, which would otherwise overwrite this facing when it ended.
    turnLeft = 0;
    turnShow.reset();
    turnTo.reset();
    turnAnimated = false;
    updatePose(false, false);
}

Point AvatarControl::heldDirection() const
{
    // Opposite keys cancel out. A diagonal comes back as (1, 1), longer than 1, and moveByKeyboard
    // brings it to unit length.
    return { (anyHeld(keys, HalfWorldKeys::left) ? -1.0 : 0.0) + (anyHeld(keys, HalfWorldKeys::right) ? 1 : 0),
        (anyHeld(keys, HalfWorldKeys::up) ? -1.0 : 0.0) + (anyHeld(keys, HalfWorldKeys::down) ? 1 : 0) };
}

bool AvatarControl::runHeld() const
{
    return keys.contains(HalfWorldKeys::run);
}

void AvatarControl::advanceAnimation(bool autoWalking, bool running, double moved, double dt)
{
    bool directional = !characters.empty() && characters[current].isDirectional();
    if (autoWalking) {
        // The legs follow the speed really reached: half the keyboard speed plays at half rate,
        // within 0.3 to 1.5. The floor under dt avoids dividing by zero.
        double v = moved / std::max(dt, 1e-6);
        double r = v / ((running ? HalfWorldSpeeds::keyboardRun : HalfWorldSpeeds::keyboardWalk) * m_mapScale);
        double f = std::clamp(r, 0.3, 1.5);
        animTime += (directional && running ? runAnimation : 1) * f * dt;
        return;
    }
    animTime += directional && running ? runAnimation * dt : dt;
}

// The direction must not be zero, as it is divided by its length.
void AvatarControl::moveByKeyboard(double dx, double dy, bool run, double dt, const WalkGrid& grid)
{
    double len = std::hypot(dx, dy);
    double v = (run ? HalfWorldSpeeds::keyboardRun : HalfWorldSpeeds::keyboardWalk) * m_mapScale * dt;
    Point m { dx / len * v, dy / len * v };
    // Each axis is tested by itself, so a diagonal into a wall still slides along it; the second
    // test starts from the x already moved.
    if (grid.free({ pos.x + m.x, pos.y }, level))
        pos.x += m.x;
    if (grid.free({ pos.x, pos.y + m.y }, level))
        pos.y += m.y;
    facing = std::abs(dx) > std::abs(dy) ? horizontalFacing(dx) : verticalFacing(dy);
    if (std::abs(dx) > 0.2)
        lastSide = horizontalFacing(dx);
}

bool AvatarControl::moveByAutopilot(double dx, double dy, bool run, double dt, const WalkGrid& grid)
{
    double len = std::hypot(dx, dy);
    // The move is a distance, not a direction: a short final step is kept as it is and a longer
    // one is cut to the autopilot's speed.
    double step = std::min(len, (run ? HalfWorldSpeeds::autoRun : HalfWorldSpeeds::autoWalk) * m_mapScale * dt);
    bool moved = grid.slide(pos, level, { dx / len * step, dy / len * step });
    facing = facingOf(facing, dx, dy);
    // Here dx is the distance of one frame, so the threshold scales with dt and means 0.2 pixels
    // per second.
    if (std::abs(dx) > 0.2 * dt)
        lastSide = horizontalFacing(dx);
    return moved;
}

void AvatarControl::placeSprites(double worldHeight)
{
    const double rx = std::round(pos.x);
    const double ry = std::round(pos.y);
    // Sprites sit on whole pixels with y flipped for the stage, while depth takes the unrounded
    // row, so it changes smoothly as the avatar walks down the map.
    player->setPosition({ rx, worldHeight - ry });
    player->setZPosition(pos.y);
    playerShadow->setPosition({ rx + 1, worldHeight - ry });
}

}
