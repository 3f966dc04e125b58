#include "StageFixture.h"

#include "platform/stage/Action.h"
#include "tests/support/ScriptedRandom.h"

using namespace dioravel;
using namespace dioravel::testing;

namespace {

struct Stage : ::testing::Test {
    std::shared_ptr<Scene> scene = blackScene(8, 8);
    std::shared_ptr<SpriteNode> node = std::make_shared<SpriteNode>(Color::white(), Size { 1, 1 });

    void SetUp() override { scene->addChild(node); }
    void stepAt(std::initializer_list<double> times)
    {
        for (double time : times)
            scene->step(time);
    }
};

}

TEST_F(Stage, SequencePassesLeftoverTimeOn)
{
    node->run(Action::sequence({ Action::wait(1.2), Action::fadeOut(0.4) }));
    stepAt({ 0, 1.0 });
    EXPECT_DOUBLE_EQ(node->alpha(), 1);
    stepAt({ 1.3 });
    EXPECT_NEAR(node->alpha(), 0.75, 1e-12);
    stepAt({ 2.0 });
    EXPECT_EQ(node->alpha(), 0);
    EXPECT_FALSE(node->hasActions());
}

TEST_F(Stage, GroupEndsWithItsLongestMember)
{
    node->run(Action::sequence({ Action::group({ Action::moveBy(10, 0, 1), Action::fadeAlphaTo(0.5, 2) }),
        Action::moveBy(0, 4, 1) }));
    stepAt({ 0, 1 });
    EXPECT_EQ(node->position(), (Point { 10, 0 }));
    EXPECT_DOUBLE_EQ(node->alpha(), 0.75);
    stepAt({ 2.5 });
    EXPECT_EQ(node->alpha(), 0.5);
    EXPECT_EQ(node->position(), (Point { 10, 2 }));
}

TEST_F(Stage, RepeatsCountAndForever)
{
    node->run(Action::repeat(Action::moveBy(1, 0, 0.5), 3));
    int ticks = 0;
    node->run(Action::repeatForever(Action::sequence({ Action::wait(1), Action::run([&ticks] { ++ticks; }) })));
    stepAt({ 0, 1.0 });
    EXPECT_DOUBLE_EQ(node->position().x, 2);
    stepAt({ 3.5 });
    EXPECT_DOUBLE_EQ(node->position().x, 3);
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(node->hasActions());
}

TEST_F(Stage, RoundsThatSpanFramesKeepEveryLeftover)
{
    int rounds = 0;
    node->run(Action::repeatForever(Action::sequence({ Action::wait(1), Action::run([&rounds] { ++rounds; }) })));
    stepAt({ 0, 1.25, 2.25, 3.0 });
    EXPECT_EQ(rounds, 3);
}

// A run that only waits has its frames counted apart from its states until the wait is over:
// what follows starts at the same frame with the same leftover, to the bit, as behind a wait
// stepped every frame (a group steps its members itself), through frame times that add up
// inexactly, a change of speed and a pause.
TEST_F(Stage, AWaitCountedApartKeepsItsTimeToTheBit)
{
    auto rounds = [](Action wait) { return Action::repeatForever(Action::sequence({ wait, Action::moveBy(1, 0, 0.3) })); };
    auto counted = std::make_shared<Node>();
    auto stepped = std::make_shared<Node>();
    counted->run(rounds(Action::wait(0.7)));
    stepped->run(rounds(Action::group({ Action::wait(0.7) })));
    scene->addChild(counted);
    scene->addChild(stepped);
    double time = 0;
    for (int frame = 0; frame < 400; ++frame) {
        if (frame == 150)
            counted->speed = stepped->speed = 0.37;
        if (frame == 250 || frame == 300)
            counted->speed = stepped->speed = frame == 250 ? 0 : 1.1;
        time += 0.01 + 0.023 * (frame % 7);
        scene->step(time);
        ASSERT_EQ(counted->position().x, stepped->position().x) << "frame " << frame;
    }
    EXPECT_GT(counted->position().x, 10);
}

// A fade in steps sets, at every frame, the alpha that its formula gives for the time the run has
// had, to the bit, whether its frames between steps are counted apart or it is stepped each frame
// (in a group), through frame times that add up inexactly, a change of speed and a pause.
TEST_F(Stage, AFadeInStepsFollowsItsFormulaAtEveryFrame)
{
    struct Case {
        double from;
        double to;
        int steps;
        double duration;
    };
    const Case cases[] = { { 0, 0.9, 3, 0.25 }, { 0.9, 0, 3, 0.45 }, { 0.2, 0.7, 7, 1.3 }, { 1, 0, 1, 0.1 } };
    for (const Case& c : cases) {
        auto scene = blackScene(1, 1);
        auto formula = [c](Node& node, double elapsed) {
            node.setAlpha(c.from + (c.to - c.from) * std::round(elapsed / c.duration * c.steps) / c.steps);
        };
        auto rounds = [](Action fade) { return Action::repeatForever(Action::sequence({ fade, Action::wait(0.05) })); };
        std::shared_ptr<Node> nodes[] = { std::make_shared<Node>(), std::make_shared<Node>(), std::make_shared<Node>() };
        nodes[0]->run(rounds(Action::customAction(c.duration, formula)));
        nodes[1]->run(rounds(Action::fadeAlphaInSteps(c.from, c.to, c.steps, c.duration)));
        nodes[2]->run(rounds(Action::group({ Action::fadeAlphaInSteps(c.from, c.to, c.steps, c.duration) })));
        for (const auto& node : nodes)
            scene->addChild(node);
        double time = 0;
        for (int frame = 0; frame < 300; ++frame) {
            if (frame == 100 || frame == 150 || frame == 200)
                for (const auto& node : nodes)
                    node->speed = frame == 100 ? 0.37 : frame == 150 ? 0
                                                                     : 1.1;
            time += 0.004 + 0.009 * (frame % 5);
            scene->step(time);
            ASSERT_EQ(nodes[1]->alpha(), nodes[0]->alpha()) << c.steps << " steps, frame " << frame;
            ASSERT_EQ(nodes[2]->alpha(), nodes[0]->alpha()) << c.steps << " steps, frame " << frame;
        }
    }
}

TEST_F(Stage, ARoundTakingNoTimeRunsOnceAFrame)
{
    int runs = 0;
    node->run(Action::repeatForever(Action::run([&runs] { ++runs; })));
    stepAt({ 0, 1, 2 });
    EXPECT_EQ(runs, 3);
}

TEST_F(Stage, RandomWaitsDrawEachTimeTheyStart)
{
    ScriptedRandom random;
    random.uniformGives(2.5).uniformGives(1.5);
    int ends = 0;
    node->run(Action::repeat(Action::sequence({ Action::wait(1, 3, random), Action::run([&ends] { ++ends; }) }), 2));
    stepAt({ 0, 2.4 });
    EXPECT_EQ(ends, 0);
    stepAt({ 2.5, 3.9 });
    EXPECT_EQ(ends, 1);
    stepAt({ 4.0 });
    EXPECT_EQ(ends, 2);
}

TEST_F(Stage, TimedChanges)
{
    struct Case {
        const char* name;
        Action action;
        double at;
        std::function<double(const SpriteNode&)> read;
        double expected;
    };
    const Case cases[] = {
        { "fade by", Action::fadeAlphaBy(-0.5, 1), 1, [](const SpriteNode& n) { return n.alpha(); }, 0.3 },
        { "fade in, half way", Action::fadeIn(2), 1, [](const SpriteNode& n) { return n.alpha(); }, 0.9 },
        { "move to", Action::moveTo({ 10, 20 }, 2), 1, [](const SpriteNode& n) { return n.position().y; }, 11 },
        { "move by, ease out", Action::moveBy(10, 0, 1).withTimingMode(TimingMode::easeOut), 0.5,
            [](const SpriteNode& n) { return n.position().x; }, 7.5 },
        { "scale to", Action::scaleTo(2, 1), 0.5, [](const SpriteNode& n) { return n.yScale(); }, 1.5 },
        { "scale by keeps the mirror", Action::scaleBy(2, 1), 1, [](const SpriteNode& n) { return n.xScale(); }, -2 },
    };
    // Every run starts from alpha 0.8, position (0, 2) and a mirrored x scale.
    for (const auto& c : cases) {
        auto scene = blackScene(1, 1);
        auto node = std::make_shared<SpriteNode>(Color::white(), Size { 1, 1 });
        node->setAlpha(0.8);
        node->setPosition({ 0, 2 });
        node->setXScale(-1);
        scene->addChild(node);
        node->run(c.action);
        scene->step(10);
        scene->step(10 + c.at);
        EXPECT_NEAR(c.read(*node), c.expected, 1e-12) << c.name;
    }
}

TEST_F(Stage, AnimateShowsEachTextureForItsTime)
{
    std::vector<TexturePtr> frames { textureOf(1, 1, { red }), textureOf(1, 1, { green }), textureOf(1, 1, { blue }) };
    node->run(Action::animate(frames, 0.5));
    const std::pair<double, int> expected[] = { { 0, 0 }, { 0.6, 1 }, { 1.4, 2 }, { 1.6, 2 } };
    for (auto [time, index] : expected) {
        scene->step(time);
        EXPECT_EQ(node->texture(), frames[std::size_t(index)]) << time;
    }
    EXPECT_FALSE(node->hasActions());
}

TEST_F(Stage, CustomActionsSeeElapsedTimeUpToTheirDuration)
{
    std::vector<double> seen;
    node->run(Action::customAction(1, [&seen](Node&, double elapsed) { seen.push_back(elapsed); }));
    stepAt({ 5, 5.25, 7 });
    EXPECT_EQ(seen, (std::vector<double> { 0, 0.25, 1 }));
}

// Each frame's time as the node's actions see it, from the leftover of what came before, without end.
TEST_F(Stage, EveryFrameSeesEachFramesTime)
{
    std::vector<double> seen;
    node->speed = 2;
    node->run(Action::sequence({ Action::wait(1), Action::everyFrame([&seen](Node&, double dt) { seen.push_back(dt); }) }));
    stepAt({ 0, 0.75, 1.25, 2, 2 });
    EXPECT_EQ(seen, (std::vector<double> { 0.5, 1, 1.5, 0 }));
    EXPECT_TRUE(node->hasActions());
}

TEST_F(Stage, RemoveFromParentEndsTheNodesActions)
{
    int after = 0;
    node->run(Action::sequence({ Action::wait(1), Action::removeFromParent() }));
    node->run(Action::repeatForever(Action::sequence({ Action::wait(0.5), Action::run([&after] { ++after; }) })));
    stepAt({ 0, 1 });
    EXPECT_EQ(node->parent(), nullptr);
    int counted = after;
    stepAt({ 2, 3 });
    EXPECT_EQ(after, counted);
}

TEST_F(Stage, KeysReplaceAndRemove)
{
    node->run(Action::moveBy(10, 0, 1), "walk");
    node->run(Action::moveBy(0, 10, 1), "walk");
    EXPECT_TRUE(node->hasAction("walk"));
    stepAt({ 0, 1 });
    EXPECT_EQ(node->position(), (Point { 0, 10 }));

    node->run(Action::fadeOut(1), "fade");
    node->removeAction("fade");
    EXPECT_FALSE(node->hasActions());
}

// A run that, at its end, replaces itself under its key with a fresh run, once per second.
TEST_F(Stage, ABlockMayReplaceItsOwnRun)
{
    int cycles = 0;
    std::function<Action()> cycle = [&] {
        return Action::sequence({ Action::wait(1), Action::run([&] {
                                     ++cycles;
                                     node->run(cycle(), "character");
                                 }) });
    };
    node->run(cycle(), "character");
    stepAt({ 0, 1, 2, 3 });
    EXPECT_EQ(cycles, 3);
    EXPECT_TRUE(node->hasAction("character"));
}

// Run by a block at time 1, a move begins then, whether its node comes before or after the
// block's node in the tree.
TEST_F(Stage, ARunStartedByABlockBeginsAtThatFrame)
{
    auto later = std::make_shared<Node>();
    later->run(Action::wait(100));
    scene->addChild(later);
    node->run(Action::sequence({ Action::wait(1), Action::run([&] {
                                    later->run(Action::moveBy(10, 0, 1));
                                    node->run(Action::moveBy(0, 10, 1));
                                }) }));
    stepAt({ 0, 1 });
    EXPECT_EQ(later->position(), (Point { 0, 0 }));
    EXPECT_EQ(node->position(), (Point { 0, 0 }));
    stepAt({ 1.5 });
    EXPECT_EQ(later->position(), (Point { 5, 0 }));
    EXPECT_EQ(node->position(), (Point { 0, 5 }));
}

// A block that steps another scene, whose own block removes an action of the first node, while
// the first node has more actions to step: each scene's actions advance as if stepped alone, and
// the removed one stops.
TEST_F(Stage, ABlockMayStepAnotherScene)
{
    auto other = blackScene(8, 8);
    auto far = std::make_shared<Node>();
    other->addChild(far);
    far->run(Action::sequence({ Action::wait(0.5), Action::run([&] { node->removeAction("slide"); }) }));
    far->run(Action::moveBy(4, 0, 2));
    node->run(Action::repeatForever(Action::sequence({ Action::wait(1), Action::run([&] { other->step(scene->currentTime()); }) })));
    node->run(Action::moveBy(0, 8, 2), "slide");
    node->run(Action::moveBy(8, 0, 2));
    stepAt({ 0, 1, 1.5, 2 });
    // The other scene was stepped at 1 (its first step) and 2: its block removed the slide at 2,
    // within the first node's step, before the slide's turn in it.
    EXPECT_EQ(far->position(), (Point { 2, 0 }));
    EXPECT_EQ(node->position(), (Point { 8, 6 }));
    EXPECT_FALSE(node->hasAction("slide"));
}

TEST_F(Stage, SpeedMultipliesDownTheTree)
{
    auto parent = std::make_shared<Node>();
    parent->speed = 2;
    auto child = std::make_shared<Node>();
    parent->addChild(child);
    scene->addChild(parent);
    child->run(Action::moveBy(10, 0, 1));
    node->speed = 0;
    node->run(Action::moveBy(10, 0, 1));
    stepAt({ 0, 0.25 });
    EXPECT_DOUBLE_EQ(child->position().x, 5);
    EXPECT_DOUBLE_EQ(node->position().x, 0);
}

// A frame steps the nodes that ran actions when it began, each at the speeds of that moment: a
// block that changes a later node's speed, drops a later node or adds one changes the next frame,
// and nodes keep their turns, frame after frame, while the tree stays as it is.
TEST_F(Stage, AFrameStepsTheNodesAndSpeedsItBeganWith)
{
    std::vector<std::string> turns;
    auto taking = [&turns](std::string name) { return Action::everyFrame([&turns, name](Node&, double) { turns.push_back(name); }); };
    auto slowed = std::make_shared<Node>();
    auto dropped = std::make_shared<Node>();
    auto added = std::make_shared<Node>();
    std::weak_ptr<Node> droppedSeen = dropped;
    scene->addChild(slowed);
    scene->addChild(dropped);
    node->run(taking("node"));
    slowed->run(taking("slowed"));
    slowed->run(Action::moveBy(10, 0, 1));
    dropped->run(taking("dropped"));
    added->run(taking("added"));
    stepAt({ 0, 0.25 });
    EXPECT_EQ(turns, (std::vector<std::string> { "node", "slowed", "dropped", "node", "slowed", "dropped" }));
    turns.clear();
    node->run(Action::run([&] {
        slowed->speed = 0;
        dropped->removeFromParent();
        dropped.reset();
        scene->addChild(added);
    }));
    stepAt({ 0.5 });
    EXPECT_TRUE(droppedSeen.expired());
    EXPECT_EQ(turns, (std::vector<std::string> { "node", "slowed" }));
    EXPECT_DOUBLE_EQ(slowed->position().x, 5);
    stepAt({ 0.75 });
    EXPECT_EQ(turns, (std::vector<std::string> { "node", "slowed", "node", "slowed", "added" }));
    EXPECT_DOUBLE_EQ(slowed->position().x, 5);
}

// The tree owns the node alone: its block drops it mid-step (the sanitizer build sees a use after
// free if the frame does not hold it), and the node after it still steps.
TEST_F(Stage, ANodeWhoseBlockDropsItselfIsHeldUntilItsStepEnds)
{
    auto leaving = std::make_shared<Node>();
    std::weak_ptr<Node> leavingSeen = leaving;
    scene->addChild(leaving);
    leaving->run(Action::run([raw = leaving.get()] { raw->removeFromParent(); }));
    leaving.reset();
    int after = 0;
    auto next = std::make_shared<Node>();
    scene->addChild(next);
    next->run(Action::everyFrame([&after](Node&, double) { ++after; }));
    stepAt({ 0, 0.25 });
    EXPECT_TRUE(leavingSeen.expired());
    EXPECT_EQ(after, 2);
}

TEST_F(Stage, UpdateRunsBeforeActionsAndTimeNeverRunsBack)
{
    struct Recording : Scene {
        using Scene::Scene;
        std::vector<double> times;
        void update(double time) override { times.push_back(time); }
    };
    auto recording = std::make_shared<Recording>(Size { 1, 1 });
    auto moved = std::make_shared<Node>();
    recording->addChild(moved);
    moved->run(Action::moveBy(1, 0, 10));
    for (double time : { 3.0, 4.0, 2.0, 5.0 })
        recording->step(time);
    EXPECT_EQ(recording->times, (std::vector<double> { 3, 4, 2, 5 }));
    EXPECT_DOUBLE_EQ(moved->position().x, 0.4);
}

namespace {

// Whether the node says it has actions below it exactly when one of its subtree runs some.
bool countsHold(const Node& node)
{
    bool any = node.hasActions();
    for (const auto& child : node.children()) {
        if (!countsHold(*child))
            return false;
        any = any || child->hasActionsBelow();
    }
    return node.hasActionsBelow() == any;
}

}

// A frame steps only the subtrees that run actions: whatever moves nodes and actions about, each
// node knows whether one below it runs some, and every running action steps once a frame.
TEST_F(Stage, ActionsStepWhereverTheirNodesGo)
{
    auto branch = std::make_shared<Node>();
    auto twig = std::make_shared<Node>();
    auto leaf = std::make_shared<Node>();
    auto other = std::make_shared<Node>();
    twig->addChild(leaf);
    scene->addChild(other);
    int leafSteps = 0;
    int twigSteps = 0;
    bool twigCounts = false;
    auto counting = [](int& steps) { return Action::repeatForever(Action::customAction(1, [&steps](Node&, double) { ++steps; })); };
    const std::pair<const char*, std::function<void()>> changes[] = {
        { "an action on a node outside the scene", [&] { leaf->run(counting(leafSteps), "count"); } },
        { "its subtree joins a branch outside the scene", [&] { branch->addChild(twig); } },
        { "the branch joins the scene", [&] { scene->addChild(branch); } },
        { "the subtree moves to another parent", [&] { other->addChild(twig); } },
        { "it leaves and comes back", [&] { twig->removeFromParent(); other->addChild(twig); } },
        { "its parent's action ends while it runs on", [&] { twig->run(Action::moveBy(1, 0, 0.1)); } },
        { "all children leave", [&] { other->removeAllChildren(); } },
        { "and come back", [&] { branch->addChild(twig); } },
        { "a block starts an action elsewhere", [&] {
             leaf->run(Action::run([&] {
                 twig->run(counting(twigSteps));
                 twigCounts = true;
             }));
         } },
        { "an action is removed by key", [&] { leaf->removeAction("count"); } },
        { "and all of a node's actions", [&] {
             twig->removeAllActions();
             twigCounts = false;
         } },
        { "an action on the scene itself", [&] { scene->run(Action::wait(0.5)); } },
        { "a node that ends its own run", [&] { leaf->run(Action::sequence({ Action::wait(0.1), Action::removeFromParent() })); } },
    };
    double time = 0;
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        int leafBefore = leafSteps;
        int twigBefore = twigSteps;
        bool leafRuns = leaf->hasAction("count") && leaf->scene() == scene.get();
        bool twigRuns = twigCounts && twig->scene() == scene.get();
        scene->step(time += 0.2);
        EXPECT_TRUE(countsHold(*scene));
        EXPECT_TRUE(countsHold(*branch));
        EXPECT_TRUE(countsHold(*twig));
        EXPECT_EQ(leafSteps - leafBefore, leafRuns ? 1 : 0);
        EXPECT_EQ(twigSteps - twigBefore, twigRuns ? 1 : 0);
    }
    scene->step(time += 0.2);
    EXPECT_GT(twigSteps, 0);
    EXPECT_EQ(leaf->parent(), nullptr);
    EXPECT_TRUE(countsHold(*twig));
    EXPECT_TRUE(countsHold(*scene));
}
