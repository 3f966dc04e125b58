/*
 * Checks how ground and water animals spawn, flee, fade, hop and are drawn. Most tests rely on
 * draws that keep pointing at the middle of the view, so the one rabbit starts at (320, 200) and
 * walls and hero can be placed around it by hand. Behaviour is read from the critter's own state
 * (position, path, flags) and from its sprite and shadow nodes, whose y runs upwards while world y
 * runs downwards.
 */
#include "tests/core/HalfWorld/Ambient/AmbientStage.h"

#include "core/Primitives/Canvas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dioravel {
namespace {

using Recipe = HalfAmbience::Recipe;
using Kind = HalfAmbience::Kind;

// One rabbit, spawned where the steady draws point: the middle of the view, (320, 200).
struct RabbitWorld : test::AmbientWorld {
    explicit RabbitWorld(std::vector<Rect> walls = {})
    {
        // The walls have to be in place before make, which looks for a spot where the rabbit can
        // stand.
        stage->blockerList = std::move(walls);
        densityNow = 0.2; // one rabbit
        make({ Recipe::rabbits });
    }
    // The critter is looked up afresh on each call, and at() throws if none was spawned instead of
    // reading past the end.
    const HalfAmbience::Critter& rabbit() const { return life->critters().at(0); }
};

// Rectangles are x, y, width, height. Each wall lies between the rabbit at (320, 200) and the end
// of a 32-pixel flight, not on that end: this one covers x 330 to 340, while the flight would end
// at 352. A wall refuses a flight only if the way there is tested as well as the goal.
const Rect east { 330, 150, 10, 100 };
const Rect south { 270, 210, 100, 10 };
const Rect north { 270, 180, 100, 10 };

TEST(AmbienceCritters, TheHeroStartlesThemAwayOrSideways)
{
    struct Case {
        const char* what;
        std::vector<Rect> walls;
        Point flight;
    };
    // With the hero to the west, straight away is 32 pixels east. The first side tried is towards
    // larger y, 200 + 32 = 232, which is down on the screen, and the second is 200 - 32 = 168.
    const Case cases[] = {
        { "straight away", {}, { 352, 200 } },
        { "a wall behind: the first side", { east }, { 320, 232 } },
        { "walls behind and to that side: the other side", { east, south }, { 320, 168 } },
    };
    for (const Case& c : cases) {
        RabbitWorld world(c.walls);
        ASSERT_EQ(world.rabbit().p, (Point { 320, 200 })) << c.what;
        // The hero steps up only after the spawn point has been confirmed, 20 pixels west of the
        // rabbit.
        world.stage->heroAt = { 300, 200 };
        world.run(0.05);
        ASSERT_EQ(world.rabbit().path.size(), 1u) << c.what;
        EXPECT_EQ(world.rabbit().path[0], c.flight) << c.what;
        EXPECT_TRUE(world.rabbit().fleeing) << c.what;
        // Fleeing at 60 pixels a second, deaf to new alarms, until it arrives and pauses.
        world.run(0.6);
        // In 0.6 s it could cover 36 pixels, more than the 32 of the flight, so exact equality
        // also shows that it stops at the goal and does not overshoot.
        EXPECT_EQ(world.rabbit().p, c.flight) << c.what;
        world.run(0.05);
        EXPECT_FALSE(world.rabbit().fleeing) << c.what;
    }
}

// A library whose one creature is a rabbit 40 of its pixels high, two of them a world pixel.
class RabbitLibrary final : public AmbientLibrary {
public:
    std::vector<LibrarySprite> scored(const std::vector<std::string>&, std::optional<std::string_view>, bool) const override
    {
        // The query is ignored, so whatever kind is asked for gets this one rabbit.
        return { { "rabbit", "creature", { "rabbit" }, 10, 40, 5, 40, 2 } };
    }
    std::vector<TexturePtr> frames(const LibrarySprite&) const override
    {
        return { Texture::make(Canvas(10, 40, { 90, 60, 40, 255 }).image()) };
    }
};

// The library's art brings its own scale: the first rabbit drawn with it stands at that scale in
// both directions, as every later one does.
TEST(AmbienceCritters, TheFirstOfAKindDrawnByTheLibraryTakesItsScale)
{
    RabbitLibrary library;
    AmbientArt art(library);
    auto stage = std::make_shared<test::AmbientStage>();
    stage->scene->step(1);
    auto life = HalfAmbience::make(stage, {}, { Recipe::rabbits }, art, [] { return 0.2; });
    ASSERT_EQ(life->critters().size(), 1u);
    ASSERT_TRUE(art.fit("rabbit"));
    // A scale of 1 would let the two checks below pass even on a node that was never scaled.
    ASSERT_NE(art.fit("rabbit")->scale, 1.0);
    const HalfAmbience::Critter& rabbit = life->critters()[0];
    EXPECT_DOUBLE_EQ(rabbit.node->yScale(), rabbit.scale);
    // The sign of the x scale carries the direction the rabbit faces, so only its size is
    // compared.
    EXPECT_DOUBLE_EQ(std::abs(rabbit.node->xScale()), rabbit.scale);
}

TEST(AmbienceCritters, BoxedInItFadesAndComesBackOnlyWhereItCanStand)
{
    // Walls on three sides and the hero on the fourth leave no flight, neither straight nor
    // sideways, so the rabbit has to fade out.
    RabbitWorld world({ east, south, north });
    world.run(1); // faded in
    const auto sprite = world.rabbit().node;
    const auto shadow = world.rabbit().shadow;
    EXPECT_DOUBLE_EQ(shadow->alpha(), 0.22);
    world.stage->heroAt = { 300, 200 };
    world.run(0.05);
    EXPECT_TRUE(world.rabbit().fading);
    // This outlasts the fade-out, so the first attempt to come back falls within it.
    world.run(0.7);
    // Every spot in view lies within the hero's reach: it stays hidden, its shadow with it.
    EXPECT_TRUE(world.rabbit().fading);
    // The fading flag stays set while the rabbit is invisible and waiting for a spot. It therefore
    // means "not back yet", not that the alpha is still changing.
    EXPECT_DOUBLE_EQ(sprite->alpha(), 0);
    EXPECT_DOUBLE_EQ(shadow->alpha(), 0);

    // The hero walks off; the next try (2.5 s later) finds the spot again.
    world.stage->heroAt = { -1000, -1000 };
    world.run(2.55);
    EXPECT_FALSE(world.rabbit().fading);
    // The map is 25 rows of 16 pixels, 400 high, and scene y counts from the bottom: world y 200
    // becomes 400 - 200.
    EXPECT_EQ(sprite->position(), (Point { 320, 400 - 200 }));
    world.run(0.85);
    EXPECT_NEAR(shadow->alpha(), 0.22, 1e-9) << "the shadow is back over 0.8 s";
    EXPECT_DOUBLE_EQ(sprite->alpha(), 0) << "the rabbit waits 2.5 s more";
    world.run(2.5);
    EXPECT_NEAR(sprite->alpha(), 1, 1e-9);
}

TEST(AmbienceCritters, LeftBehindOutsideTheViewTheyRespawnInIt)
{
    RabbitWorld world;
    world.run(1);
    world.stage->cam->setPosition({ world.stage->cam->position().x + 200, world.stage->cam->position().y }); // the rabbit is now 40 pixels left of the view
    world.run(0.05);
    EXPECT_TRUE(world.rabbit().fading);
    world.run(0.7);
    // With no hero near, the first attempt after the fade succeeds, unlike in the boxed-in case.
    EXPECT_FALSE(world.rabbit().fading);
    // The draws point at the middle of the view as it is now, so x has moved by the camera's 200
    // pixels and y has stayed.
    EXPECT_EQ(world.rabbit().p, (Point { 520, 200 }));
}

TEST(AmbienceCritters, HopsLiftRabbitsAtMostThreePixels)
{
    RabbitWorld world;
    world.run(2.6); // the pause of 2.5 s ends: it wanders 19 pixels west
    ASSERT_EQ(world.rabbit().path.size(), 1u);
    double highest = 0;
    // Height is sampled after every 0.05 s for a second, because a single look could catch the
    // rabbit on the ground between hops.
    for (int i = 0; i < 20; ++i) {
        world.run(0.05);
        // The shadow stays on the ground, so the lift is the sprite's height above it; scene y
        // grows upwards.
        highest = std::max(highest, world.rabbit().node->position().y - world.rabbit().shadow->position().y);
        // Depth follows the rabbit's place on the ground and not the lifted sprite, so a hop does
        // not change what it is drawn in front of.
        EXPECT_EQ(world.rabbit().node->zPosition(), world.rabbit().p.y);
    }
    EXPECT_EQ(highest, 3);
    EXPECT_EQ(world.rabbit().node->xScale(), -1) << "it faces west, its way";
}

TEST(AmbienceCritters, DucksKeepToOpenWater)
{
    struct Case {
        const char* what;
        bool pond;
        std::size_t ducks;
    };
    // The draws point at tile (20, 12). In the lake, over rows 8 to 16, water surrounds it; in the
    // strip, row 12 alone, the same tile is water with a bank above and below, which is not open
    // enough for a duck.
    for (const Case& c : { Case { "a lake in view", true, 2 }, Case { "only a strip of water", false, 0 } }) {
        test::AmbientWorld world;
        if (c.pond)
            world.stage->water(15, 8, 25, 16);
        else
            world.stage->water(15, 12, 25, 12);
        world.densityNow = 0.4;
        world.make({ Recipe::ducks });
        EXPECT_EQ(world.life->critters().size(), c.ducks) << c.what;
        for (const auto& duck : world.life->critters())
            EXPECT_EQ(duck.shadow, nullptr) << "ducks have no shadow";
    }
}

// The drawn critters, one letter per colour.
TEST(AmbienceCritters, DrawnFrames)
{
    auto letters = [](const Canvas& canvas, const std::vector<RGBA>& key) {
        std::vector<std::string> rows;
        for (int y = 0; y < canvas.height(); ++y) {
            std::string row;
            for (int x = 0; x < canvas.width(); ++x) {
                RGBA c = canvas.get(x, y);
                // A drawn pixel whose colour is not in the key stays '?', so a stray colour makes
                // the comparison fail.
                char letter = c.a == 0 ? '.' : '?';
                for (std::size_t i = 0; i < key.size(); ++i) {
                    // All four channels have to match, alpha included, and the position in the key
                    // gives the letter: the first colour is A, the second B.
                    if (c == key[i])
                        letter = char('A' + i);
                }
                row += letter;
            }
            rows.push_back(row);
        }
        return rows;
    };
    struct Case {
        Kind kind;
        std::size_t frame;
        std::vector<RGBA> key;
        std::vector<std::string> rows;
    };
    const std::vector<RGBA> rabbit { { 90, 64, 48, 255 }, { 140, 106, 74, 255 }, { 26, 20, 24, 255 }, { 196, 165, 126, 255 } };
    const std::vector<RGBA> hare { { 168, 180, 196, 255 }, { 238, 242, 246, 255 }, { 26, 20, 24, 255 }, { 255, 255, 255, 255 } };
    const std::vector<RGBA> deer { { 92, 60, 34, 255 }, { 154, 106, 62, 255 }, { 26, 20, 24, 255 }, { 216, 184, 140, 255 } };
    // The fifth colour is half transparent, and its E pixels are the two short marks beside the
    // duck in its bottom row.
    const std::vector<RGBA> duck { { 46, 107, 72, 255 }, { 232, 160, 48, 255 }, { 138, 116, 88, 255 }, { 237, 232, 220, 255 }, { 232, 244, 255, 120 } };
    const Case cases[] = {
        { Kind::rabbit, 1, rabbit, { ".....A..", ".....AB.", ".....BBC", "BDDDBBBB", "BBBBBB..", "A.....A.", "........" } },
        { Kind::hare, 2, hare, { "........", "....AB..", "....AB..", ".DDDBB..", ".BBBBBBC", ".BBBBBBB", "..AAAA.." } },
        { Kind::deer, 2, deer,
            { "..............", "..............", "..............", "..............", "..............", ".DBBBBBBBBB...", "..BBBBBBBBBB..",
                "..BBBBBBBBBB..", "..BDDDDDDDBB..", "...AA...AA.BCB", "...AA...AA.BBB", "...AA...AA....", "...AA...AA...." } },
        { Kind::duck, 1, duck, { ".........", ".........", ".....AA..", ".....AAB.", "CCDDDCC..", ".CCCCCC..", "EE.....EE" } },
    };
    for (const Case& c : cases) {
        std::vector<Canvas> frames = HalfAmbience::critterCanvases(c.kind);
        // The count is asserted first, since indexing past the end of the frames would be
        // undefined.
        ASSERT_GT(frames.size(), c.frame);
        EXPECT_EQ(letters(frames[c.frame], c.key), c.rows) << rawValue(c.kind) << " " << c.frame;
    }
    EXPECT_EQ(HalfAmbience::critterCanvases(Kind::deer).size(), 3u);
    EXPECT_EQ(HalfAmbience::critterCanvases(Kind::duck).size(), 2u);
}

}
}
