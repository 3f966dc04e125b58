// The lake's creatures and its lantern: ducks with their wakes, the rowboat, the heron, dragonflies
// and fireflies, and the frames drawn for those the library has no asset of.
#include "core/Lake/LakeAmbience.h"

#include "core/Lake/Easing.h"
#include "core/Lake/LakeScene.h"
#include "core/Lake/LakeSprites.h"
#include "core/World/AmbienceDial.h"
#include "platform/runloop/RandomSource.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace dioravel {

namespace {

using Key = AmbienceDial::PixelKey;

using LakeSprites::drawn;
using LakeSprites::rgb;

// Frames are built on the first call and then shared by reference. In the second frame the head
// sits one row lower while the body stays, so playing both makes the duck dip its head.
const std::vector<TexturePtr>& duckFrames()
{
    static const std::initializer_list<Key> keys { { 'g', rgb(47, 90, 58) }, { 'o', rgb(224, 154, 58) },
        { 'b', rgb(122, 90, 64) }, { 'w', rgb(216, 205, 184) }, { 'd', rgb(74, 58, 48) } };
    static const std::vector<TexturePtr> frames {
        drawn({ "......gg.", "......ggo", "..bbbbg..", ".dbwwbbb.", "..bbbbbb." }, keys),
        drawn({ ".........", "......gg.", "..bbbbggo", ".dbwwbbb.", "..bbbbbb." }, keys),
    };
    return frames;
}

const std::vector<TexturePtr>& boatFrames()
{
    static const std::initializer_list<Key> keys { { 'p', rgb(58, 48, 54) }, { 'w', rgb(107, 74, 58) },
        { 'o', rgb(154, 122, 90) } };
    static const std::vector<TexturePtr> frames {
        drawn({ "...p....", "..ppo...", "wwwwwwww", ".wwwwww." }, keys),
        drawn({ "...p....", "..pp.o..", "wwwwwwww", ".wwwwww." }, keys),
    };
    return frames;
}

// The list is static so that its backing array lives on after the call; both heron frame sets read
// it through the returned reference.
const std::initializer_list<Key>& heronKeys()
{
    static const std::initializer_list<Key> keys { { 'g', rgb(138, 142, 150) }, { 'd', rgb(78, 80, 88) },
        { 'y', rgb(216, 160, 64) }, { 'w', rgb(216, 214, 208) }, { 'k', rgb(58, 56, 54) } };
    return keys;
}

// Both frames have 11 rows. The second leaves the top row clear and shortens the neck by one row,
// so the head sinks while the legs stay where they are.
const std::vector<TexturePtr>& heronStandFrames()
{
    static const std::vector<TexturePtr> frames {
        drawn({ "..dg..", "..ggyy", "..w...", "..w...", ".ggg..", "gggg..", "dggg..", ".ddg..", "..k...", "..k...",
                  "..k..." },
            heronKeys()),
        drawn({ "......", "..dg..", "..ggyy", "..w...", ".ggg..", "gggg..", "dggg..", ".ddg..", "..k...", "..k...",
                  "..k..." },
            heronKeys()),
    };
    return frames;
}

const std::vector<TexturePtr>& heronFlyFrames()
{
    static const std::vector<TexturePtr> frames {
        drawn({ "...ggg.....", "kddggggggyy", "....g......" }, heronKeys()),
        drawn({ "...........", "kddggggggyy", "...ggg.....", "....g......" }, heronKeys()),
    };
    return frames;
}

const std::vector<TexturePtr>& dragonflyFrames()
{
    static const std::initializer_list<Key> keys { { 'b', rgb(46, 127, 138) }, { 'w', rgb(232, 240, 240, 204) } };
    static const std::vector<TexturePtr> frames {
        drawn({ ".w.w.", "bbbbb" }, keys),
        drawn({ "w...w", "bbbbb" }, keys),
    };
    return frames;
}

const std::vector<TexturePtr>& lanternFrames()
{
    static const std::vector<TexturePtr> frames { drawn({ ".k.", "kkk", "kyk", "kok", "kkk" },
        { { 'k', rgb(46, 40, 38) }, { 'y', rgb(246, 200, 96) }, { 'o', rgb(216, 138, 58) } }) };
    return frames;
}

// Plays all frames forever, at one frame per `seconds`.
Action loop(const std::vector<TexturePtr>& frames, double seconds)
{
    return Action::repeatForever(Action::animate(frames, seconds));
}

}

// The ducks share one lead point in design units, and each keeps a fixed offset from it. The first
// duck has offset zero and is the lead itself; stepDucks moves only the lead point and placeDucks
// derives the sprites from it.
void LakeAmbience::addDucks(int count)
{
    Creature duck = creature("duck-paddle", duckFrames(), 1.5);
    Point start = randomDesignPoint(duckWater);
    // With goal and lead equal, the distance is 0, so the first unpaused step counts as an arrival
    // and draws a real goal and a rest.
    m_duckLead = m_duckGoal = start;
    for (int i = 0; i < count; ++i) {
        auto node = sprite(duck, 1);
        node->setAnchorPoint({ 0.5, 0.2 });
        if (duck.frames.size() >= 2) {
            // The wait is drawn once, while the action is built, so each duck repeats its own
            // fixed interval and the group does not dip in unison. The floor of 0.5 fps keeps the
            // division off zero and a frame to 2 s at most. The closing zero-length animate puts
            // the first frame back for the next wait.
            node->run(Action::repeatForever(Action::sequence({ Action::wait(m_random.uniform(2, 6)),
                Action::animate(duck.frames, 1 / std::max(duck.fps, 0.5)), Action::animate({ duck.frames.front() }, 0) })));
        }
        m_life->addChild(node);
        Point offset;
        if (i > 0) {
            double a = m_random.uniform(0, 6);
            double b = m_random.uniform(-2, 2);
            // Followers trail in two staggered rows. Duck 1 gets x from -18 to -12 and y from -7
            // to -3; duck 2 gets x from -30 to -24 and y from 3 to 7.
            offset = { -12.0 * i - a, (i % 2 == 0 ? 5 : -5) + b };
        }
        m_ducks.push_back({ node, offset });
    }
    // Gives the new sprites a position at once; without it they would wait for the first moving
    // step.
    placeDucks(1);
}

void LakeAmbience::placeDucks(double facing)
{
    const double pixel = p();
    for (const Duck& duck : m_ducks) {
        // The x offset is mirrored with the heading so that followers stay behind. With the lead
        // at 600 and an offset of -12, the duck sits at 588 when swimming right and at 612 when
        // swimming left.
        Point s = scenePoint({ facing * duck.offset.x + m_duckLead.x, duck.offset.y + m_duckLead.y });
        // The offset doubles as a phase, so ducks with different offsets bob out of step.
        double bob = 0.3 * std::sin(2 * m_clock + duck.offset.x);
        // Positions snap to whole art pixels. The bob is added before rounding and is at most 0.3
        // of a pixel, so it shows as an occasional one-pixel hop and not as a smooth sway.
        duck.sprite->setPosition({ std::round(s.x / pixel) * pixel, std::round(s.y / pixel + bob) * pixel });
        duck.sprite->setXScale(facing);
    }
}

// Alternates between resting and swimming. A rest returns before placeDucks is called, so the
// ducks lie still, without bobbing, until the pause has run out.
void LakeAmbience::stepDucks(double dt)
{
    if (m_ducks.empty())
        return;
    if (m_duckPause > 0) {
        m_duckPause -= dt;
        return;
    }
    Point v = m_duckGoal - m_duckLead;
    double length = std::hypot(v.x, v.y);
    // Less than one unit from the goal counts as arrived, which also keeps the divisions by length
    // below away from zero.
    if (length >= 1) {
        // The lead swims 5 design units a second, and the cap stops it at the goal: a dt of 0.1
        // moves it 0.5 units, while a long frame cannot carry it past.
        double move = std::min(5 * dt, length);
        m_duckLead = { m_duckLead.x + v.x / length * move, m_duckLead.y + v.y / length * move };
        double facing = v.x < 0 ? -1 : 1;
        placeDucks(facing);
        // Wakes are spaced by the clock and not by frames, so their number does not depend on the
        // frame rate. They start only in this branch, so resting ducks leave none.
        if (m_clock >= m_nextWake) {
            m_nextWake = m_clock + 0.7;
            for (const Duck& duck : m_ducks)
                wake(duck.sprite->position(), facing);
        }
        return;
    }
    // The next goal is drawn on arrival, but the pause set below holds the ducks for 2 to 9 s
    // before they head for it.
    m_duckGoal = randomDesignPoint(duckWater);
    m_duckPause = m_random.uniform(2, 9);
}

// Leaves two streaks behind the duck, mirrored by side, that drift backwards and spread apart into
// a V.
void LakeAmbience::wake(Point at, double facing)
{
    const double pixel = p();
    for (double side : { -1.0, 1.0 }) {
        // The streak's height follows the scene's fit but is held at 1 or more, so it does not
        // thin out in a small scene.
        auto streak = std::make_shared<SpriteNode>(Color { 1, 0.9, 0.76, 1 }, Size { 2 * pixel, std::max(m_scene.fit(), 1.0) });
        streak->setAlpha(0.45);
        streak->setPosition({ at.x - 3 * pixel * facing, at.y - 0.4 * pixel });
        streak->setZRotation(0.12 * facing * side);
        // Drift, stretch and fade all last 2.2 s, so the streak reaches 2.2 times its width just
        // as it turns invisible. It is then removed; otherwise new streaks would pile up in m_life
        // with each wake.
        streak->run(Action::sequence({ Action::group({ Action::moveBy(-3 * pixel * facing, 1.2 * pixel * side, 2.2),
                                           Action::customAction(2.2,
                                               [](Node& node, double elapsed) { node.setXScale(1 + 1.2 * elapsed / 2.2); }),
                                           Action::fadeOut(2.2) }),
            Action::removeFromParent() }));
        m_life->addChild(streak);
    }
}

void LakeAmbience::addBoat()
{
    Creature boat = creature("rowboat-rowing", boatFrames(), 1.2);
    auto node = sprite(boat, 0.4);
    node->setAnchorPoint({ 0.5, 0.1 });
    if (boat.frames.size() >= 2)
        node->run(loop(boat.frames, 1 / std::max(boat.fps, 0.5)));
    m_boatDir = m_random.coin() ? 1 : -1;
    m_boatX = m_random.uniform(995, 1480);
    m_far->addChild(node);
    m_boat = node;
    // A zero step places the boat without moving it. It must come after m_boat and m_boatX are
    // set, since stepBoat does nothing without both.
    stepBoat(0);
}

// Stores only the design x; the sprite follows on the next stepBoat, which also turns the boat
// around if x lies out of range.
void LakeAmbience::placeBoat(double x) { m_boatX = x; }

// Rows the boat at 3 design units a second, so a crossing from 995 to 1480 takes about 162 s.
void LakeAmbience::stepBoat(double dt)
{
    if (!m_boat || !m_boatX)
        return;
    double x = *m_boatX + dt * m_boatDir * 3;
    // The direction is set by the side that was passed and not flipped. A boat placed far outside,
    // say at 1600, therefore keeps heading back on each step instead of turning to and fro.
    if (x > 1480)
        m_boatDir = -1;
    else if (x < 995)
        m_boatDir = 1;
    m_boatX = x;
    const double fit = m_scene.fit();
    double bob = 0.6 * fit * std::sin(1.3 * m_clock);
    // Design x is measured from the canvas centre at 960, so 995 lies 35 units times fit right of
    // the scene's middle. Rounding is to whole scene units here, finer than the ducks' art pixels
    // when an art pixel spans several units.
    m_boat->setPosition({ std::round(m_scene.size.width / 2 + fit * (x - 960)),
        std::round(m_scene.size.height / 2 - 73 * fit + bob) });
    m_boat->setXScale(m_boatDir);
}

void LakeAmbience::addHeron()
{
    // Kept as a member because heronIdle and the landing step read these frames long after this
    // call.
    m_heronStand = creature("heron-stand", heronStandFrames(), 0.25);
    auto node = sprite(m_heronStand, 1);
    node->setAnchorPoint({ 0.5, 0 });
    node->setPosition(scenePoint(heronHome));
    m_life->addChild(node);
    m_heron = node;
    m_heronAway = false;
    heronIdle();
    m_nextHeron = m_clock + m_random.uniform(120, 300);
}

// Starts the standing loop under the key "idle", by which heronFlight stops it before take-off.
// With fewer than two frames there is nothing to alternate and the heron stands still.
void LakeAmbience::heronIdle()
{
    if (!m_heron || m_heronStand.frames.size() < 2)
        return;
    const auto& frames = m_heronStand.frames;
    m_heron->run(Action::repeatForever(Action::sequence({ Action::wait(4, 10, m_random),
                     Action::animate({ frames[1] }, 0.8), Action::wait(0.8), Action::animate({ frames[0] }, 0) })),
        "idle");
}

// Flies the heron out to the left, keeps it away, brings it back and restores its stand, 59 to 119
// s in all. Call it only while the heron stands at home: the size to restore is read from the
// sprite as it is now, and the flight starts from home.
void LakeAmbience::heronFlight()
{
    if (!m_heron)
        return;
    m_heronAway = true;
    Creature fly = creature("heron-fly", heronFlyFrames(), 3);
    const double pixel = p();
    const Size standing = m_heron->size();
    const Point home = scenePoint(heronHome);
    // Beyond the left edge by 30 art pixels and 60 above home, so the heron waits out of view.
    const Point away { -30 * pixel, home.y + 60 * pixel };
    std::weak_ptr<bool> alive = m_alive;
    // The sequence is stored on the heron itself. A shared pointer captured in it would make the
    // sprite own itself, so the steps hold a weak one and lock it when they run.
    std::weak_ptr<SpriteNode> weakHeron = m_heron;
    m_heron->removeAction("idle");
    Size flying { fly.cell.width * pixel, fly.cell.height * pixel };
    auto takeOff = [weakHeron, flying, fly] {
        auto heron = weakHeron.lock();
        if (!heron)
            return;
        heron->setSize(flying);
        heron->setAnchorPoint({ 0.5, 0.3 });
        // The flying frames have the beak on the right, so the heron is mirrored to leave
        // leftwards and turned back before the return flight.
        heron->setXScale(-1);
        if (!fly.frames.empty())
            heron->run(loop(fly.frames, 1 / std::max(fly.fps, 1.0)), "flap");
    };
    auto land = [this, alive, weakHeron, standing] {
        auto heron = weakHeron.lock();
        // This step uses members through this, so it needs the alive flag as well as the sprite;
        // takeOff works on captured values and needs only the sprite.
        if (!heron || !alive.lock() || !*alive.lock())
            return;
        heron->removeAction("flap");
        if (!m_heronStand.frames.empty())
            heron->setTexture(m_heronStand.frames.front());
        heron->setSize(standing);
        heron->setAnchorPoint({ 0.5, 0 });
        // Only the present heron may clear the away flag and restart the idle loop. A sprite that
        // m_heron no longer points to just gets its standing look back.
        if (heron == m_heron) {
            m_heronAway = false;
            heronIdle();
        }
    };
    m_heron->run(Action::sequence({ Action::run(takeOff), Easing::move(home, away, 9, Easing::in),
        Action::wait(m_random.uniform(40, 100)), Action::run([weakHeron] {
            if (auto heron = weakHeron.lock())
                heron->setXScale(1);
        }),
        Action::moveTo(home, 10).withTimingMode(TimingMode::easeOut), Action::run(land) }));
}

void LakeAmbience::addDragonfly()
{
    Creature fly = creature("dragonfly", dragonflyFrames(), 14);
    auto node = sprite(fly, 0.6);
    if (fly.frames.size() >= 2)
        node->run(loop(fly.frames, 1 / std::max(fly.fps, 1.0)));
    // The count is read before the new fly is added, so flies alternate between the two banks: the
    // first gets bank 0, the second bank 1, the third bank 0 again.
    Rect zone = banks[m_dragonflies.size() % 2];
    node->setPosition(scenePoint(randomDesignPoint(zone)));
    m_life->addChild(node);
    m_dragonflies.push_back(node);
    // Must follow setPosition, as dart compares the fly's position with the target to choose its
    // facing.
    dart(node, zone);
}

// Runs one dart and one hover, then calls itself from the last step, so each round draws a new
// target, speed and hover length within the same zone.
void LakeAmbience::dart(const std::shared_ptr<SpriteNode>& fly, Rect zone)
{
    Point target = scenePoint(randomDesignPoint(zone));
    fly->setXScale(fly->position().x > target.x ? -1 : 1);
    const double pixel = p();
    std::vector<Action> steps { Action::moveTo(target, m_random.uniform(0.15, 0.35)).withTimingMode(TimingMode::easeOut) };
    // Each rise is paired with an equal drop, so the fly ends level with its target. A k of 3 adds
    // six moves and 1.2 s of hovering.
    for (std::int64_t k = m_random.uniformInt(1, 5); k > 0; --k) {
        steps.push_back(Action::moveBy(0, 0.5 * pixel, 0.2));
        steps.push_back(Action::moveBy(0, -0.5 * pixel, 0.2));
    }
    std::weak_ptr<bool> alive = m_alive;
    std::weak_ptr<SpriteNode> weak = fly;
    steps.push_back(Action::run([this, alive, weak, zone] {
        auto ambience = alive.lock();
        auto sprite = weak.lock();
        // The callback may fire after the ambience or the fly has gone; the chain then simply
        // ends.
        if (ambience && *ambience && sprite)
            dart(sprite, zone);
    }));
    fly->run(Action::sequence(std::move(steps)));
}

void LakeAmbience::addFirefly()
{
    const double pixel = p();
    auto fly = std::make_shared<SpriteNode>(Color { 1, 0.95, 0.55, 1 }, Size { 0.6 * pixel, 0.6 * pixel });
    fly->setBlendMode(BlendMode::add);
    Rect zone = banks[m_random.index(banks.size())];
    fly->setPosition(scenePoint(randomDesignPoint(zone)));
    auto halo = std::make_shared<SpriteNode>(AmbienceDial::glow(), Size { 4 * pixel, 4 * pixel });
    halo->setColor({ 1, 0.85, 0.4, 1 });
    halo->setColorBlendFactor(1);
    halo->setAlpha(0.35);
    halo->setBlendMode(BlendMode::add);
    // As a child of the fly, the halo follows its drift without an action of its own.
    fly->addChild(halo);
    fly->setAlpha(0);
    m_lights->addChild(fly);
    m_fireflies.push_back(fly);
    // Both waits are drawn once per fly, so each keeps its own rhythm: with 2 s dark and 0.5 s
    // lit, the cycle lasts 2 + 0.6 + 0.5 + 0.9 = 4 s. Blinking and drifting run side by side as
    // separate actions.
    double w1 = m_random.uniform(0.5, 4);
    double w2 = m_random.uniform(0.3, 1.2);
    fly->run(Action::repeatForever(Action::sequence(
                 { Action::wait(w1), Action::fadeAlphaTo(1, 0.6), Action::wait(w2), Action::fadeAlphaTo(0, 0.9) })),
        "blink");
    drift(fly, zone);
}

void LakeAmbience::drift(const std::shared_ptr<SpriteNode>& fly, Rect zone)
{
    Point target = scenePoint(randomDesignPoint(zone));
    double distance = std::hypot(target.x - fly->position().x, target.y - fly->position().y);
    std::weak_ptr<bool> alive = m_alive;
    std::weak_ptr<SpriteNode> weak = fly;
    // The time grows with the distance, at 3 art pixels a second on average plus one second: 30
    // pixels take 11 s. The extra second keeps the duration above zero when the target falls on
    // the fly's own place.
    fly->run(Action::sequence({ Easing::move(fly->position(), target, distance / (3 * p()) + 1, Easing::inOut),
        Action::run([this, alive, weak, zone] {
            auto ambience = alive.lock();
            auto sprite = weak.lock();
            if (ambience && *ambience && sprite)
                drift(sprite, zone);
        }) }));
}

void LakeAmbience::addLantern()
{
    // A supplied asset stands on lanternPoint with its foot there, while the drawn lantern hangs
    // from it by its top. Anchor and glow position both depend on this choice.
    const bool standing = m_services.asset && m_services.asset("lantern-small").has_value();
    m_lanternHangs = !standing;
    Creature lantern = creature("lantern-small", lanternFrames(), 1);
    auto node = sprite(lantern, 1);
    node->setAnchorPoint({ 0.5, m_lanternHangs ? 1.0 : 0.0 });
    node->setPosition(scenePoint(lanternPoint));
    m_life->addChild(node);
    if (lantern.frames.size() >= 2)
        node->run(loop(lantern.frames, 1 / std::max(lantern.fps, 1.0)));
    m_lantern = node;
    const double pixel = p();
    auto light = std::make_shared<SpriteNode>(AmbienceDial::glow(), Size { 26 * pixel, 26 * pixel });
    light->setColor({ 1, 0.7, 0.35, 1 });
    light->setColorBlendFactor(1);
    light->setBlendMode(BlendMode::add);
    // Puts the glow on the flame. Hanging, the node's position is its top, and 0.6 of the height
    // down is 3 of the 5 drawn rows, where the 'y' and 'o' rows meet; standing, it is half the
    // height up.
    light->setPosition({ node->position().x, node->position().y + node->size().height * (m_lanternHangs ? -0.6 : 0.5) });
    light->setAlpha(0);
    m_lights->addChild(light);
    m_lanternGlow = light;
}

}
