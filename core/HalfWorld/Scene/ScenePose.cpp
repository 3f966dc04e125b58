/*
 * Picks the avatar's picture and holds its steps back while it turns. turnGate() takes the wished
 * movement, returns none while a turn runs, and keeps the turn's state in turnShow, turnTo,
 * turnLeft and turnClock. updatePose() reads turnShow in place of facing, so the turn is visible
 * before facing itself changes at its end.
 */
#include "core/HalfWorld/Scene/HalfWorldScene.h"

#include "core/HalfWorld/Foundation/Props.h"
#include "core/HalfWorld/Scene/SceneNodes.h"

#include <cmath>

namespace dioravel {

namespace {

constexpr double facingHysteresis = 1.25;
constexpr double quarterTurn = 0.06;
constexpr double halfTurn = 0.1;
// A quick turn draws the avatar this much shorter.
constexpr double quickTurnSquash = 0.94;

bool opposite(Facing a, Facing b)
{
    return (a == Facing::left && b == Facing::right) || (a == Facing::right && b == Facing::left)
        || (a == Facing::up && b == Facing::down) || (a == Facing::down && b == Facing::up);
}

}

void HalfWorldScene::applyCharacter()
{
    const Hero& hero = characters[current];
    const double k = mapScale();
    player->setScale(1);
    player->size = hero.size;
    player->anchorPoint = hero.anchor;
    player->setScale(hero.scale * k);
    TexturePtr shadow = SceneNodes::texture(Props::shadow(hero.shadow.width * k, hero.shadow.height * k));
    playerShadow->texture = shadow;
    playerShadow->size = shadow->size();
    animTime = 0;
    updatePose(false, false);
}

void HalfWorldScene::updatePose(bool moving, bool running)
{
    const Hero& hero = characters[current];
    const Facing f = turnShow.value_or(facing);
    std::optional<HeroFrame> frame;
    // A turn pose comes first, then a carrying pose, then the plain one; a later one is asked for
    // only when no frame has been found yet.
    if (turnAnimated)
        frame = hero.turnPose(f, turnClock);
    if (!frame && errandCarrying && moving && !running)
        frame = hero.carryPose(f, lastSide, animTime);
    if (!frame)
        frame = hero.pose(f, lastSide, moving, running, animTime);
    player->texture = frame->texture;
    const double s = hero.scale * mapScale();
    player->xScale = frame->mirrored ? -s : s;
    player->yScale = turnShow && !turnAnimated ? quickTurnSquash * s : s;
}

Point HalfWorldScene::turnGate(double dx, double dy, double dt)
{
    if (turnLeft > 0) {
        turnLeft -= dt;
        turnClock += dt;
        if (turnLeft > 0)
            return {};
        if (turnTo) {
            // The turn ends in the direction chosen at its start, even if the input has since
            // changed; this call's movement then passes whole.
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
    // Favours the axis already faced. For a step of 10 across and 12 down, an avatar facing
    // sideways stays sideways, as 12 <= 12.5, while one facing up or down stays vertical, as 15 is
    // not below 10.
    bool horizontal = isHorizontal(facing) ? std::abs(dy) <= facingHysteresis * std::abs(dx)
                                           : facingHysteresis * std::abs(dy) < std::abs(dx);
    Facing wished = horizontal ? (dx < 0 ? Facing::left : Facing::right) : (dy < 0 ? Facing::up : Facing::down);
    if (wished == facing)
        return { dx, dy };
    turnTo = wished;
    turnClock = 0;
    const Hero& hero = characters[current];
    if (hero.turn && !hero.turn->frames.empty() && hero.turn->fps > 0) {
        turnAnimated = true;
        turnShow = wished;
        turnLeft = double(hero.turn->frames.size()) / hero.turn->fps;
    } else if (!opposite(wished, facing)) {
        turnShow = wished;
        turnLeft = quarterTurn;
    } else {
        // Turning right round shows a view in between: down for left to right, the last side for
        // up to down.
        turnShow = isHorizontal(wished) ? Facing::down : lastSide;
        turnLeft = halfTurn;
    }
    return {};
}

}
