/*
 * Exercises the node tree without drawing anything: who owns whom, which revisions a change leaves
 * behind, and how placement and frames are read back. Most of the tests build a small tree, take
 * the latest revision from the shared counter, make a change and then ask a node or its parent
 * what happened after that revision. The order matters, because a revision read before the set-up
 * ends would count the set-up as a change. The local shared pointers keep detached nodes alive, so
 * they can still be checked after they leave their parent.
 */
#include "StageFixture.h"

#include "platform/stage/CameraNode.h"

#include <functional>
#include <span>
#include <utility>

using namespace dioravel;
using namespace dioravel::testing;

TEST(StageNode, ChildrenKeepOrderAndHaveOneParent)
{
    auto scene = blackScene(4, 4);
    auto a = std::make_shared<Node>();
    auto b = std::make_shared<Node>();
    auto child = std::make_shared<Node>();
    scene->addChild(a);
    scene->addChild(b);
    a->addChild(child);
    EXPECT_EQ(child->scene(), scene.get());
    EXPECT_EQ(scene->children(), (std::vector<std::shared_ptr<Node>> { a, b }));

    // Adding a child that already has a parent moves it: the old parent's list loses it with no
    // separate removal.
    b->addChild(child);
    EXPECT_TRUE(a->children().empty());
    EXPECT_EQ(child->parent(), b.get());

    // The request is ignored and b stays under the scene. Accepting it would make b and child own
    // each other, a cycle with no path to the scene.
    child->addChild(b); // b is child's ancestor
    EXPECT_EQ(b->parent(), scene.get());
    child->addChild(child);
    EXPECT_TRUE(child->children().empty());

    // Only b is detached, and child stays under it. The scene is therefore found through the
    // ancestors, and child loses it along with b.
    b->removeFromParent();
    EXPECT_EQ(child->scene(), nullptr);
    EXPECT_TRUE(child->inParentHierarchy(*b));
    scene->removeAllChildren();
    EXPECT_EQ(a->parent(), nullptr);
}

// A walk after changes reads the parent's row of its children's latest changes in place of the
// children: it follows them through comings and goings (a leaving sibling moves the places of
// those after it) and changes deeper down.
TEST(StageNode, ChildrensChangeRowFollowsTheChildren)
{
    // There is no scene here, so the row has to be kept by the parent alone.
    auto parent = std::make_shared<Node>();
    std::vector<std::shared_ptr<Node>> kids;
    for (int k = 0; k < 5; ++k) {
        kids.push_back(std::make_shared<Node>());
        parent->addChild(kids.back());
    }
    auto grandchild = std::make_shared<Node>();
    kids[3]->addChild(grandchild);
    // The steps build on each other and must run in this order. Once kids[0] leaves, kids[4] sits
    // at place 3 instead of 4, and its later moves must land in that entry.
    const std::vector<std::pair<const char*, std::function<void()>>> steps {
        { "made", [] {} },
        { "first leaves", [&] { kids[0]->removeFromParent(); } },
        { "last moves", [&] { kids[4]->setPosition({ 1, 2 }); } },
        { "last moves again", [&] { kids[4]->setPosition({ 3, 4 }); } },
        { "last leaves, an earlier one moves", [&] {
             // The row shrinks from four entries to three before kids[1], now at place 0, changes.
             kids[4]->removeFromParent();
             kids[1]->setPosition({ 5, 6 });
         } },
        { "grandchild fades", [&] { grandchild->setAlpha(0.5); } },
        { "middle leaves, next rises", [&] {
             // With kids 1, 2 and 3 left, kids[2] leaves place 1 and kids[3] drops into it, so the
             // z change must be recorded at place 1 rather than 2.
             kids[2]->removeFromParent();
             kids[3]->setZPosition(1);
         } },
        { "first comes back hidden", [&] {
             parent->addChild(kids[0]);
             kids[0]->setHidden(true);
         } },
        { "grandchild moves across", [&] { kids[1]->addChild(grandchild); } },
        { "all leave, one comes", [&] {
             // kids[2] left in an earlier step, so it returns as the only child, at place 0 of an
             // emptied row.
             parent->removeAllChildren();
             parent->addChild(kids[2]);
             kids[2]->setXScale(2);
         } },
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        std::span<const Node::Revision> row = parent->childrenChangedBelowAt();
        // Stops the test on a size mismatch, since the loop below uses the same index for both
        // lists.
        ASSERT_EQ(row.size(), parent->children().size());
        for (std::size_t k = 0; k < row.size(); ++k)
            EXPECT_EQ(row[k], parent->children()[k]->changedBelowAt()) << k;
    }
}

// A walk after changes visits the children with a change after a revision, in order, each once,
// whatever block of the row it lies in; the walks the visits make below see their own.
TEST(StageNode, VisitsTheChildrenChangedAfterARevision)
{
    // The names fit blocks of four among eleven children: 0 to 3, 4 to 7, and a shorter tail from
    // 8 to 10.
    const std::vector<std::pair<const char*, std::vector<std::size_t>>> cases {
        { "none", {} },
        { "first", { 0 } },
        { "last of a block", { 3 } },
        { "in the tail", { 9 } },
        { "last", { 10 } },
        { "across blocks", { 1, 2, 5, 8, 10 } },
        { "all", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 } },
    };
    for (const auto& [name, changing] : cases) {
        SCOPED_TRACE(name);
        auto parent = std::make_shared<Node>();
        std::vector<std::shared_ptr<Node>> kids;
        for (int k = 0; k < 11; ++k) {
            kids.push_back(std::make_shared<Node>());
            parent->addChild(kids.back());
            kids.back()->addChild(std::make_shared<Node>());
        }
        const Node::Revision since = Node::lastRevision();
        // The change is made one level down, so a child is found by what changed below it, not by
        // a change of its own.
        for (std::size_t k : changing)
            kids[k]->children().front()->setAlpha(0.5);
        std::vector<const Node*> expected, asked, visited, below;
        for (std::size_t k : changing)
            expected.push_back(kids[k].get());
        auto ask = [&](const Node* child) { asked.push_back(child); };
        // The inner walk runs while the outer one is still under way. Each changed child has one
        // changed grandchild, so recording the grandchild's parent must give the expected list
        // again.
        auto visit = [&](const Node& child) {
            visited.push_back(&child);
            child.visitChildrenChangedAfter(
                since, [](const Node*) {}, [&](const Node& grandchild) { below.push_back(grandchild.parent()); });
        };
        parent->visitChildrenChangedAfter(since, ask, visit);
        EXPECT_EQ(asked, expected);
        EXPECT_EQ(visited, expected);
        EXPECT_EQ(below, expected);
    }
}

// Setting both scales at once marks the node when either differs, bit for bit, and only then.
TEST(StageNode, SetScaleMarksWhenEitherScaleChanges)
{
    struct Case {
        double x;
        double y;
        double scale;
        bool marks;
    };
    // In the last case 0.0 and -0.0 compare equal but differ in their sign bit, so the node is
    // marked. The scale checks below use ==, so only the mark tells the two zeros apart.
    const Case cases[] = {
        { 1, 1, 1, false },
        { 2, 2, 2, false },
        { -1, 1, 1, true },
        { 1, 3, 1, true },
        { 1, 1, 2, true },
        { 0.0, 0.0, -0.0, true },
    };
    for (const Case& c : cases) {
        Node node;
        node.setXScale(c.x);
        node.setYScale(c.y);
        const Node::Revision since = Node::lastRevision();
        node.setScale(c.scale);
        EXPECT_EQ(node.changedAt() > since, c.marks) << c.x << " " << c.y << " " << c.scale;
        EXPECT_EQ(node.xScale(), c.scale);
        EXPECT_EQ(node.yScale(), c.scale);
    }
}

// Position, alpha and scales set together mark the node when any of them differs, bit for bit,
// and only then; without a scale, the scales stay.
TEST(StageNode, SetPlacementMarksWhenAnyFieldChanged)
{
    struct Case {
        const char* name;
        Point position;
        double alpha;
        std::optional<double> scale;
        bool marks;
    };
    // Each case starts from position 3, 4, alpha 0.5 and scale 2. With -0.0 the x changes from 3
    // in any case; the bit comparison below also checks that the sign of the zero is kept.
    const Case cases[] = {
        { "all the same", { 3, 4 }, 0.5, 2, false },
        { "no scale given", { 3, 4 }, 0.5, std::nullopt, false },
        { "moved", { 3, 5 }, 0.5, 2, true },
        { "faded", { 3, 4 }, 0.25, std::nullopt, true },
        { "scaled", { 3, 4 }, 0.5, 3, true },
        { "negative zero", { -0.0, 4 }, 0.5, 2, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node node;
        node.setPosition({ 3, 4 });
        node.setAlpha(0.5);
        node.setScale(2);
        const Node::Revision since = Node::lastRevision();
        node.setPlacement(c.position, c.alpha, c.scale);
        EXPECT_EQ(node.changedAt() > since, c.marks);
        EXPECT_TRUE(sameBits(node.position(), c.position));
        EXPECT_EQ(node.alpha(), c.alpha);
        EXPECT_EQ(node.xScale(), c.scale.value_or(2));
        EXPECT_EQ(node.yScale(), c.scale.value_or(2));
    }
}

// A walk after children left looks for the keys they held only from the lowest place one left
// from; a node that lost track of its departures says 0, to look from the first.
TEST(StageNode, LowestPlaceAChildLeftFromSinceARevision)
{
    // The expected place is the one a child held when it left, not its place at the start. With no
    // departures the answer is the number of children, here 5.
    struct Case {
        const char* name;
        std::function<void(Node& parent, std::vector<std::shared_ptr<Node>>& kids)> meanwhile;
        std::size_t lowest;
    };
    const std::vector<Case> cases {
        { "none left", [](Node&, auto&) {}, 5 },
        { "one from the middle", [](Node&, auto& kids) { kids[2]->removeFromParent(); }, 2 },
        { "a later then an earlier", [](Node&, auto& kids) {
             // kids[3] leaves from place 3 and kids[1] from place 1, so the lowest is 1.
             kids[3]->removeFromParent();
             kids[1]->removeFromParent();
         },
            1 },
        { "the last, then one that came", [](Node& parent, auto& kids) {
             // Four children remain after kids[4] goes, so the newcomer also takes place 4 and
             // leaves from it.
             kids[4]->removeFromParent();
             parent.addChild(std::make_shared<Node>());
             parent.children().back()->removeFromParent();
         },
            4 },
        { "moved to another parent", [](Node&, auto& kids) { kids[3]->addChild(kids[4]); }, 4 },
        { "all at once", [](Node& parent, auto&) { parent.removeAllChildren(); }, 0 },
        { "more than it keeps", [](Node& parent, auto&) {
             // Every one of these nine leaves from place 5, yet 0 is expected: the node no longer
             // has them all and falls back to the first place.
             for (int k = 0; k < 9; ++k) {
                 parent.addChild(std::make_shared<Node>());
                 parent.children().back()->removeFromParent();
             }
         },
            0 },
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        auto parent = std::make_shared<Node>();
        std::vector<std::shared_ptr<Node>> kids;
        for (int k = 0; k < 6; ++k) {
            kids.push_back(std::make_shared<Node>());
            parent->addChild(kids.back());
        }
        // Departures before the revision count for nothing.
        kids[5]->removeFromParent();
        const Node::Revision since = Node::lastRevision();
        one.meanwhile(*parent, kids);
        EXPECT_EQ(parent->lowestPlaceLeftAfter(since), one.lowest);
    }
}

// A missing key and a value that is not text both give no layer, and other entries do not affect
// the result.
TEST(StageNode, ContentLayerIsTheTextUnderLayer)
{
    Node node;
    EXPECT_FALSE(node.contentLayer());
    node.userData["layer"] = 3.0;
    EXPECT_FALSE(node.contentLayer());
    node.userData["layer"] = std::string("props");
    node.userData["seed"] = 7.0;
    EXPECT_EQ(node.contentLayer(), "props");
}

TEST(StageNode, AccumulatedFrameHoldsVisibleDescendantsInTheParentsCoordinates)
{
    // The y scale is left alone, so the sprite's y from 1 to 3 is only moved by 50, giving 51 to
    // 53.
    auto holder = std::make_shared<Node>();
    holder->setPosition({ 100, 50 });
    holder->setXScale(-2);
    auto sprite = std::make_shared<SpriteNode>(Color::white(), Size { 4, 2 });
    sprite->setAnchorPoint({ 0, 0 });
    sprite->setPosition({ 1, 1 });
    holder->addChild(sprite);
    // If hidden nodes counted, this one would stretch the result far beyond 8 by 2.
    auto hidden = std::make_shared<SpriteNode>(Color::white(), Size { 50, 50 });
    hidden->setHidden(true);
    holder->addChild(hidden);

    EXPECT_EQ(sprite->frame(), (Rect { 1, 1, 4, 2 }));
    // x from 1...5 mirrored and doubled: -10...-2, then moved by 100.
    EXPECT_EQ(holder->calculateAccumulatedFrame(), (Rect { 90, 51, 8, 2 }));
    // A plain node has no extent of its own, even with children; only the accumulated frame takes
    // them in.
    EXPECT_EQ(holder->frame(), Rect {});
    EXPECT_EQ(Node {}.calculateAccumulatedFrame(), Rect {});
}
