/*
 * Runs PropAnimator on a small creature and checks its timeline of frames and positions. A Stage
 * puts one node in a scene, starts the animator and steps the scene on a made-up clock, so minutes
 * of play need no waiting. Colours in the test frames tell which state and frame is shown. From
 * the recorded texts and x positions the tests check timing, seeding, walking range and facing.
 */
#include "core/HalfWorld/Library/PropAnimator.h"
#include "platform/stage/Scene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dioravel {
namespace {

constexpr double frameStep = 1.0 / 30;

// The red value marks the state and the green one the frame number, so the second idle frame of
// creature reads as "10/1".
std::vector<std::shared_ptr<Canvas>> frames(int n, std::uint8_t shade)
{
    std::vector<std::shared_ptr<Canvas>> out;
    for (int i = 0; i < n; ++i)
        out.push_back(std::make_shared<Canvas>(4, 4, RGBA { shade, std::uint8_t(i), 0, 255 }));
    return out;
}

// A count of zero leaves the state out of the map altogether, instead of adding an empty list.
PropArt creature(int walkFrames, int actionFrames, double wander)
{
    PropArt art(std::make_shared<Canvas>(4, 4), 2, 3, {}, {});
    PropAnim anim;
    anim.states["idle"] = frames(2, 10);
    if (walkFrames)
        anim.states["walk"] = frames(walkFrames, 20);
    if (actionFrames)
        anim.states["action"] = frames(actionFrames, 30);
    anim.wander = wander;
    art.anim = anim;
    return art;
}

// A scene stepping one creature at 30 frames a second, recording where it stands and what it shows.
struct Stage {
    std::shared_ptr<Scene> scene = std::make_shared<Scene>(Size { 200, 100 });
    std::shared_ptr<SpriteNode> node = std::make_shared<SpriteNode>();
    // The node shows just which texture it holds, so the text for each one is noted here when it
    // is made.
    std::map<const Texture*, std::string> names;
    std::vector<double> xs;
    std::vector<std::string> shown;

    Stage(const PropArt& art, std::int64_t seed, double home = 100)
    {
        node->setPosition({ home, 50 });
        scene->addChild(node);
        // The callback reaches names through the captured this, so a Stage has to stay where it
        // was built while the callback can still be called.
        PropAnimator::run(node, art, seed, [&](const Canvas& c) {
            TexturePtr t = Texture::make(c.image());
            names[t.get()] = std::to_string(c.get(0, 0).r) + "/" + std::to_string(c.get(0, 0).g);
            return t;
        });
    }
    void play(double seconds)
    {
        // Rounding matters because the division may fall just short of a whole number. Both ends
        // are stepped: 30 seconds give 901 samples, from time 0 to 30.
        int steps = int(std::lround(seconds / frameStep));
        for (int i = 0; i <= steps; ++i) {
            // The number of samples is the clock, so a second play would carry on from the first
            // without a jump back.
            scene->step(double(xs.size()) * frameStep);
            xs.push_back(node->position().x);
            shown.push_back(node->texture() ? names[node->texture().get()] : "");
        }
    }
};

TEST(PropAnimator, IdleOnlyCreaturesChangeFramesEvery0_7Seconds)
{
    Stage run(creature(0, 0, 12), 5);
    // Checked before any step: run itself has to set the first texture.
    ASSERT_EQ(run.names[run.node->texture().get()], "10/0"); // the first idle frame at once
    run.play(30);
    std::vector<double> changes;
    for (std::size_t i = 1; i < run.shown.size(); ++i) {
        if (run.shown[i] != run.shown[i - 1])
            changes.push_back(double(i) * frameStep);
    }
    // Stops here if there are too few changes, as front and back below need a filled list.
    ASSERT_GT(changes.size(), 30u);
    // Frames fall on the frame clock, and a new cycle starts on the frame after the last one
    // ended: a change may come a frame early or two late, never drift.
    for (std::size_t i = 1; i < changes.size(); ++i) {
        EXPECT_GE(changes[i] - changes[i - 1], 0.7 - frameStep - 1e-9) << i;
        EXPECT_LE(changes[i] - changes[i - 1], 0.7 + 2 * frameStep + 1e-9) << i;
    }
    // The single limits above would let a steady delay pass; the average over the whole run would
    // not.
    EXPECT_NEAR((changes.back() - changes.front()) / double(changes.size() - 1), 0.7, 0.03);
    EXPECT_LE(changes.front(), 1.5 + 0.7 + frameStep); // the first wait is at most 1.5 s
    for (double x : run.xs)
        EXPECT_EQ(x, 100);
}

TEST(PropAnimator, TheSameSeedGivesTheSameTimeline)
{
    // Seeds 41, 41 and 42 on equal art, so a difference can only come from the seed.
    Stage a(creature(2, 1, 12), 41), b(creature(2, 1, 12), 41), c(creature(2, 1, 12), 42);
    a.play(60);
    b.play(60);
    c.play(60);
    EXPECT_EQ(a.xs, b.xs);
    EXPECT_EQ(a.shown, b.shown);
    EXPECT_NE(a.xs, c.xs);
}

TEST(PropAnimator, WalksAtNinePixelsASecondAndComesBackHome)
{
    for (std::int64_t seed : { 1, 2, 3, 4 }) {
        Stage run(creature(2, 0, 12), seed);
        run.play(300);
        double far = 0;
        bool walked = false;
        for (std::size_t i = 1; i < run.xs.size(); ++i) {
            double step = std::abs(run.xs[i] - run.xs[i - 1]);
            // At most 9 / 30 = 0.3 pixels a step; the last step of a walk may be shorter.
            EXPECT_LE(step, 9 * frameStep + 1e-9);
            walked = walked || step > 0;
            far = std::max(far, std::abs(run.xs[i] - 100));
        }
        // Without this, a creature that never moved would pass the speed and distance checks. For
        // wander 12 the limit below is 6 + 12, so x stays between 82 and 118.
        EXPECT_TRUE(walked) << seed;
        // Within wander / 2 it may walk up to max(wander, 6) further; beyond, always homeward.
        EXPECT_LE(far, 6 + 12 + 1e-9) << seed;
    }
}

TEST(PropAnimator, CreaturesThatCannotWalkStayPut)
{
    struct Case {
        const char* name;
        PropArt art;
    };
    // Either reason alone is enough to keep it still: no wander despite two walk frames, or a
    // single walk frame despite wander 12.
    for (const Case& c : { Case { "no wander", creature(2, 1, 0) }, Case { "one walk frame", creature(1, 1, 12) } }) {
        Stage run(c.art, 9);
        run.play(120);
        for (double x : run.xs)
            ASSERT_EQ(x, 100) << c.name;
        EXPECT_NE(std::ranges::find(run.shown, "30/0"), run.shown.end()) << c.name; // it acts instead
    }
}

TEST(PropAnimator, ArtWithoutIdleFramesLeavesTheNodeAlone)
{
    PropArt art = creature(2, 0, 12);
    // Walk frames remain, yet without idle ones nothing is started, not even a first texture. The
    // still art further down has no animation at all.
    art.anim->states.erase("idle");
    Stage run(art, 1);
    EXPECT_FALSE(run.node->texture());
    EXPECT_FALSE(run.node->hasActions());
    PropArt still(std::make_shared<Canvas>(4, 4), 0, 0, {}, {});
    Stage plain(still, 1);
    EXPECT_FALSE(plain.node->hasActions());
}

TEST(PropAnimator, FacingFollowsTheWalk)
{
    for (bool facesRight : { true, false }) {
        PropArt art = creature(2, 0, 12);
        art.anim->facesRight = facesRight;
        Stage run(art, 3);
        int moves = 0;
        double last = run.node->position().x;
        for (int i = 0; i < 6000; ++i) {
            // Steps the scene directly, as the scale must be read at each step: 6000 steps are 200
            // seconds.
            run.scene->step(i * frameStep);
            double x = run.node->position().x;
            if (x != last) {
                // Frames face right: walking right keeps the scale, walking left mirrors it.
                double walking = x > last ? 1 : -1;
                // Scale is checked just on steps where x changed. For art that faces left, walking
                // left gives -1 * -1 = 1, so it is drawn unmirrored.
                EXPECT_EQ(run.node->xScale(), walking * (facesRight ? 1 : -1));
                ++moves;
            }
            last = x;
        }
        EXPECT_GT(moves, 0);
    }
}

}
}
