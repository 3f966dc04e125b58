#include "StageFixture.h"

#include "platform/stage/CameraNode.h"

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

    b->addChild(child);
    EXPECT_TRUE(a->children().empty());
    EXPECT_EQ(child->parent(), b.get());

    child->addChild(b); // b is child's ancestor
    EXPECT_EQ(b->parent(), scene.get());
    child->addChild(child);
    EXPECT_TRUE(child->children().empty());

    b->removeFromParent();
    EXPECT_EQ(child->scene(), nullptr);
    EXPECT_TRUE(child->inParentHierarchy(*b));
    scene->removeAllChildren();
    EXPECT_EQ(a->parent(), nullptr);
}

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
    auto holder = std::make_shared<Node>();
    holder->setPosition({ 100, 50 });
    holder->setXScale(-2);
    auto sprite = std::make_shared<SpriteNode>(Color::white(), Size { 4, 2 });
    sprite->setAnchorPoint({ 0, 0 });
    sprite->setPosition({ 1, 1 });
    holder->addChild(sprite);
    auto hidden = std::make_shared<SpriteNode>(Color::white(), Size { 50, 50 });
    hidden->setHidden(true);
    holder->addChild(hidden);

    EXPECT_EQ(sprite->frame(), (Rect { 1, 1, 4, 2 }));
    // x from 1...5 mirrored and doubled: -10...-2, then moved by 100.
    EXPECT_EQ(holder->calculateAccumulatedFrame(), (Rect { 90, 51, 8, 2 }));
    EXPECT_EQ(holder->frame(), Rect {});
    EXPECT_EQ(Node {}.calculateAccumulatedFrame(), Rect {});
}
