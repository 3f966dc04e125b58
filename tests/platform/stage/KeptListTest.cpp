/*
 * Changes small scene trees frame by frame and checks that keeping results between frames gives
 * what working from nothing gives. A case in the table builds its tree and hands back a closure,
 * which a test then calls with frame numbers from 0 upwards. One test carries a draw list, its
 * tree and a revision number along and compares the updated list with a freshly collected one. The
 * other draws into a buffer that outlives the frame and compares it with a separate full drawing.
 * Frames must run in order, since a closure works on the tree the frame before left.
 */
#include "StageFixture.h"

#include "platform/stage/DrawList.h"
#include "platform/stage/Effect.h"
#include "platform/stage/SameBits.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace dioravel;
using namespace dioravel::testing;

namespace {

// Both tests use this scene size; drawn at scale 2 it fills a buffer of 80 by 56 pixels.
constexpr int keptWidth = 40;
constexpr int keptHeight = 28;

std::shared_ptr<SpriteNode> block(double x, double y, int hue, Size size = { 6, 5 })
{
    // The remainders keep the channels within 0 to 1 for a hue of zero or more, and colours repeat
    // after 24. One hue in four is translucent, so what lies under it counts too: hue 3 gives red
    // 0.43, green 0.69, blue 0.2 and alpha 0.6.
    return plainSprite({ 0.1 + 0.11 * (hue % 8), 0.9 - 0.07 * (hue % 12), 0.2 + 0.3 * (hue % 3), hue % 4 == 3 ? 0.6 : 1 }, size, { x, y });
}

std::shared_ptr<Node> groupAt(double x, double y, double z)
{
    auto group = std::make_shared<Node>();
    group->setPosition({ x, y });
    group->setZPosition(z);
    return group;
}

// Colours its sprite by the tenth of a second: a frame apart, it shows otherwise.
std::shared_ptr<Effect> flickering()
{
    auto effect = std::make_shared<Effect>();
    effect->function = [](const EffectContext& context, std::span<const TexCoord> coords, std::span<Pixel> out) {
        // The step runs from 0 to 4, so 50 times it fits a byte. A time of 0.72 gives int(7.2) =
        // 7, step 2 and red 100.
        auto step = std::uint8_t(int(context.time * 10) % 5);
        for (std::size_t i = 0; i < coords.size(); ++i)
            out[i] = { std::uint8_t(50 * step), 200, std::uint8_t(coords[i].u * 255), 255 };
    };
    return effect;
}

// Builds a tree under the scene and gives what changes it before each frame.
struct ComeGoCase {
    const char* name;
    // Some closures hold the scene by reference, so the scene must outlive them. Nodes a closure
    // needs later are captured as shared pointers, which keeps them alive while they are out of
    // the tree.
    std::function<std::function<void(int)>(Scene&)> build;
};

const ComeGoCase comeGoCases[] = {
    { "sprites come last among overlapping siblings of equal depth, the oldest go",
        [](Scene& scene) {
            for (int k = 0; k < 4; ++k)
                scene.addChild(block(3.0 + 5 * k, 4, k));
            return [&scene](int f) {
                // As 7 and 30 share no factor, the 30 frames give 30 different x positions from 2
                // to 31. The hue goes on from the four blocks built first.
                scene.addChild(block(2.0 + (f * 7) % 30, 3.0 + f % 5, f + 4));
                // Index 4 exists by then: at f = 2 the four first blocks and three newcomers are
                // there. With one going for three that come, the list keeps growing.
                if (f % 3 == 2)
                    scene.children()[4]->removeFromParent();
            };
        } },
    { "a sibling in the middle goes and comes back last",
        [](Scene& scene) {
            std::vector<std::shared_ptr<SpriteNode>> blocks;
            for (int k = 0; k < 4; ++k) {
                blocks.push_back(block(4.0 + 3 * k, 5.0 + k, k));
                scene.addChild(blocks.back());
            }
            return [&scene, blocks](int f) {
                // Blocks 1 and 2 take turns. At f = 0 block 1 leaves, at f = 1 block 2 is taken
                // out and put back at once, at f = 2 block 1 returns, and at f = 3 block 2 leaves.
                const auto& moving = blocks[std::size_t(1 + f % 2)];
                if (f % 3 == 0)
                    moving->removeFromParent();
                else if (!moving->parent())
                    scene.addChild(moving);
                else {
                    moving->removeFromParent();
                    scene.addChild(moving);
                }
            };
        } },
    { "particles come and go in an emitter nested under groups",
        [](Scene& scene) {
            auto outer = groupAt(2, 1, 1);
            auto emitter = groupAt(3, 2, 0);
            outer->addChild(block(0, 0, 1, { 20, 12 }));
            outer->addChild(emitter);
            scene.addChild(block(8, 6, 2, { 14, 10 }));
            scene.addChild(outer);
            return [emitter](int f) {
                // The newcomer is added before the front child goes, so the emitter is not empty
                // when front() is read. At f = 1 the particle of f = 0 leaves.
                emitter->addChild(block(double(f % 6) * 4, double(f % 4) * 3, f, { 3, 3 }));
                if (f % 2 == 1)
                    emitter->children().front()->removeFromParent();
            };
        } },
    { "sprites with an effect of time move along as others come and go around them, one losing and gaining it",
        [](Scene& scene) {
            auto effect = flickering();
            std::vector<std::shared_ptr<SpriteNode>> lit;
            for (int k = 0; k < 4; ++k) {
                lit.push_back(block(3.0 + 8 * k, 12, k, { 5, 4 }));
                lit.back()->setEffect(effect);
                // Sprites 0 and 2 stand at depth 0.5, the others at 0. A newcomer has depth 0 on
                // even frames, which sorts it below sprites 0 and 2 and shifts their places in the
                // list, and 0.75 on odd ones, above all four.
                lit.back()->setZPosition(k % 2 == 0 ? 0.5 : 0);
                scene.addChild(lit.back());
            }
            return [&scene, effect, lit](int f) {
                auto coming = block(double(f * 5 % 32), double(f % 3) * 6, f + 4, { 4, 4 });
                coming->setZPosition(f % 2 * 0.75);
                scene.addChild(coming);
                if (f % 4 == 2)
                    scene.children()[4]->removeFromParent();
                // Sprite 1 loses the effect at f = 1 and gets it back at f = 5, then again at 9
                // and 13, and so on.
                if (f % 4 == 1)
                    lit[1]->setEffect(f % 8 == 1 ? nullptr : effect);
            };
        } },
    { "children keep coming into a nested node, past the room its keys left",
        [](Scene& scene) {
            auto holder = groupAt(1, 1, 0);
            auto nested = groupAt(1, 1, 0);
            holder->addChild(nested);
            holder->addChild(block(0, 0, 3));
            scene.addChild(holder);
            scene.addChild(block(20, 10, 4));
            return [nested](int f) {
                // One, two, then three children come in turn and none leave, 60 over the 30
                // frames. They belong to the middle of the walk, before the holder's other child,
                // so room has to be found there.
                for (int k = 0; k <= f % 3; ++k)
                    nested->addChild(block(double((f * 5 + k * 3) % 32), double((f + k) % 20), f + k, { 2, 2 }));
            };
        } },
    { "a sprite with children and a group are hidden and shown",
        [](Scene& scene) {
            auto parent = block(4, 4, 1, { 10, 8 });
            parent->addChild(block(3, 3, 2));
            auto group = groupAt(14, 8, 0);
            group->addChild(block(0, 0, 3));
            group->addChild(block(4, 2, 5));
            scene.addChild(parent);
            scene.addChild(group);
            scene.addChild(block(8, 6, 6, { 12, 9 }));
            return [parent, group](int f) {
                // The two remainders meet in all four ways: at f = 0 the group alone is hidden, at
                // f = 1 both, at f = 2 neither, and at f = 7 the parent alone.
                parent->setHidden(f % 3 == 1);
                group->setHidden(f % 4 < 2);
            };
        } },
    { "depths change so that sprites pass others",
        [](Scene& scene) {
            auto low = block(4, 4, 1, { 12, 10 });
            auto crossing = block(8, 6, 2, { 10, 8 });
            auto group = groupAt(10, 8, 0);
            group->addChild(block(0, 0, 3));
            group->addChild(block(2, 2, 4, { 4, 4 }));
            scene.addChild(low);
            scene.addChild(crossing);
            scene.addChild(group);
            scene.addChild(block(12, 5, 5, { 8, 8 }));
            return [low, crossing, group](int f) {
                // The crossing sprite takes depths -1, 0 and 1 while the group swaps between -0.5
                // and 0.5, so their order changes: -1 against -0.5 at f = 0, but 1 against -0.5 at
                // f = 2. The low sprite climbs 0.25 every fifth frame, 1.5 in all.
                crossing->setZPosition(double(f % 3) - 1);
                group->setZPosition(f % 2 ? 0.5 : -0.5);
                if (f % 5 == 4)
                    low->setZPosition(low->zPosition() + 0.25);
            };
        } },
    { "a sprite moves from one parent to another",
        [](Scene& scene) {
            auto left = groupAt(2, 2, 0);
            auto right = groupAt(12, 6, 1);
            left->addChild(block(0, 0, 1, { 12, 10 }));
            right->addChild(block(0, 0, 2, { 12, 10 }));
            auto traveller = block(4, 3, 3);
            left->addChild(traveller);
            scene.addChild(left);
            scene.addChild(right);
            // The traveller starts on the left and changes sides every frame, going right at f =
            // 0. It is added while it still has its old parent, with no removal first.
            return [left, right, traveller](int f) {
                (f % 2 ? left : right)->addChild(traveller);
            };
        } },
    { "all children go and some come back in another order",
        [](Scene& scene) {
            auto group = groupAt(3, 3, 0);
            std::vector<std::shared_ptr<SpriteNode>> blocks;
            for (int k = 0; k < 5; ++k) {
                blocks.push_back(block(3.0 * k, 2.0 * k, k));
                group->addChild(blocks.back());
            }
            scene.addChild(group);
            scene.addChild(block(10, 10, 7, { 6, 6 }));
            return [group, blocks](int f) {
                // At f = 0 all five return reversed, at f = 3 blocks 4 and 3, at f = 6 blocks 4, 3
                // and 2. The frames between leave the tree alone, so it changes in 10 of 30
                // frames, just the number of reshaped lists the first test demands.
                if (f % 3 == 0) {
                    group->removeAllChildren();
                    for (int k = 4; k >= f % 4; --k)
                        group->addChild(blocks[std::size_t(k)]);
                }
            };
        } },
    { "children come to a clear group, which then shows",
        [](Scene& scene) {
            auto group = groupAt(4, 4, 0);
            group->addChild(block(0, 0, 1));
            scene.addChild(block(2, 2, 2, { 20, 14 }));
            scene.addChild(group);
            return [group](int f) {
                // The group is clear for two frames and opaque for two. A child that comes at f =
                // 0 is under a clear group until f = 2, when it must appear although nothing about
                // the child itself changed then.
                group->setAlpha(f % 4 < 2 ? 0 : 1);
                group->addChild(block(double(f % 5) * 3, double(f % 3) * 3, f + 2, { 3, 3 }));
                if (f % 3 == 0)
                    group->children().front()->removeFromParent();
            };
        } },
    { "a node moves and changes its children in the same frame",
        [](Scene& scene) {
            auto carrier = block(3, 3, 1, { 8, 6 });
            carrier->addChild(block(2, 2, 2, { 3, 3 }));
            scene.addChild(carrier);
            scene.addChild(block(12, 8, 3, { 10, 8 }));
            return [carrier](int f) {
                // The carrier's x runs through 3, 5, 7 and 9, so its remaining children shift
                // along with it in the very frame in which their number changes.
                carrier->setPosition({ 3.0 + f % 4 * 2, 3 });
                carrier->setColor({ 0.3, 0.1 * (f % 5), 0.5, 1 });
                carrier->addChild(block(double(f % 3) * 2, 1, f + 3, { 2, 2 }));
                if (f % 2 == 1)
                    carrier->children().front()->removeFromParent();
            };
        } },
    { "sprites move, or change size, anchor or colour alone, under a group that moves",
        [](Scene& scene) {
            auto group = groupAt(2, 3, 1);
            std::vector<std::shared_ptr<SpriteNode>> blocks;
            for (int k = 0; k < 3; ++k) {
                blocks.push_back(block(3.0 + 7 * k, 4, k));
                group->addChild(blocks.back());
            }
            scene.addChild(group);
            return [&scene, group, blocks](int f) {
                // One kind of change is made at a time, save that case 3 moves the group and an
                // anchor together. At f = 0 the position set is the one the block already has.
                switch (f % 5) {
                case 0:
                    blocks[0]->setPosition({ 3.0 + f % 7, 4 });
                    break;
                case 1:
                    blocks[1]->setSize({ 4.0 + f % 3, 5 });
                    break;
                case 2:
                    blocks[2]->setColor({ 0.2, 0.1 * (f % 7), 0.6, 1 });
                    break;
                case 3:
                    group->setPosition({ 2.0 + f % 6, 3 });
                    blocks[1]->setAnchorPoint({ 0.1 * (f % 4), 0 });
                    break;
                case 4:
                    blocks[1]->setPosition({ 10.0 + f % 3, 6 });
                    break;
                }
                scene.addChild(block(double(f % 9) * 3, 14, f + 5, { 4, 3 }));
                // Taking index 1 spares the first child. Once the count has passed three, one goes
                // for each that comes.
                if (scene.children().size() > 3)
                    scene.children()[1]->removeFromParent();
            };
        } },
    { "subtrees come and go whole, hidden children among them",
        [](Scene& scene) {
            scene.addChild(block(5, 5, 1, { 16, 12 }));
            return [&scene](int f) {
                // The subtree is put together before it joins the scene, so several nodes arrive
                // by one addChild. On every third frame the hidden child is shown after it has
                // joined.
                auto group = groupAt(double(f % 4) * 5, double(f % 3) * 4, f % 2);
                auto inner = block(0, 0, f, { 5, 4 });
                auto hidden = block(1, 1, f + 1, { 2, 2 });
                hidden->setHidden(true);
                inner->addChild(hidden);
                inner->addChild(block(2, 2, f + 2, { 3, 3 }));
                group->addChild(inner);
                scene.addChild(group);
                if (f % 3 == 1)
                    hidden->setHidden(false);
                if (scene.children().size() > 4)
                    scene.children()[1]->removeFromParent();
            };
        } },
};

constexpr int comeGoFrames = 30;

bool sameItem(const DrawItem& a, const DrawItem& b)
{
    // Nodes are compared by address, so both lists must come from the same scene.
    return a.node == b.node && sameBits(a.z, b.z) && a.alpha == b.alpha && sameBits(a.toTarget, b.toTarget) && sameBits(a.quad.rect, b.quad.rect)
        && sameBits(a.quad.color, b.quad.color);
}

// Only addresses are compared and the node is not read, so an old list may name nodes that are
// gone. The cases make new nodes before they let old ones go; otherwise a newcomer could get the
// address of a node in the old list and seem to have been there.
bool lists(const DrawList& items, const Node* node)
{
    for (std::size_t place = 0; place < items.size(); ++place) {
        if (items[place].node == node)
            return true;
    }
    return false;
}

}

// A kept list brought up to date as nodes come, go, are hidden and shown and change depths lists
// what a list made whole lists, and tells for each item where it stood before and which went.
TEST(StageKeptList, ComingAndGoingItemsListAsAWholeWalkDoes)
{
    // Turns the y axis over within the scene's height: the point (4, 5) goes to (4, 23).
    const Affine toArt { 1, 0, 0, -1, 0, double(keptHeight) };
    for (const ComeGoCase& c : comeGoCases) {
        SCOPED_TRACE(c.name);
        auto scene = blackScene(keptWidth, keptHeight);
        auto change = c.build(*scene);
        ListedTree tree;
        DrawList items;
        Relisting relisting;
        // This first whole listing fills the tree that relistDrawItems then brings up to date.
        collectDrawItems(*scene, false, toArt, nullptr, items, 0, &tree);
        Node::Revision since = Node::lastRevision();
        int reshaped = 0;
        for (int f = 0; f < comeGoFrames; ++f) {
            change(f);
            // Relisting changes the items in place, so the copy is needed to check the places it
            // reports.
            DrawList old = items;
            bool held = relistDrawItems(*scene, false, toArt, since, tree, items, relisting);
            // Must be read after the listing and before the next change. Read any later, it would
            // count changes the list has not taken in.
            since = Node::lastRevision();
            // A tree that has no room for what came is listed whole again.
            if (!held)
                collectDrawItems(*scene, false, toArt, nullptr, items, 0, &tree);
            DrawList whole;
            collectDrawItems(*scene, false, toArt, nullptr, whole);
            ASSERT_EQ(items.size(), whole.size()) << "frame " << f;
            for (std::size_t i = 0; i < items.size(); ++i)
                ASSERT_TRUE(sameItem(items[i], whole[i])) << "frame " << f << ", item " << i;
            // After a whole listing there are no old places to check, as the relisting gave up.
            if (!held)
                continue;
            // When the shape is unchanged, only values such as colour or position may differ; the
            // nodes must keep their places.
            if (!relisting.reshaped) {
                for (std::size_t i = 0; i < items.size(); ++i)
                    ASSERT_EQ(items[i].node, old[i].node) << "frame " << f;
                continue;
            }
            ++reshaped;
            std::size_t stayed = 0;
            for (std::size_t i = 0; i < items.size(); ++i) {
                std::uint32_t was = relisting.wasPlace(i);
                // A node taken out and put back within one frame was in the old list, so it must
                // be given its old place and not be marked as come.
                if (was == Relisting::came) {
                    EXPECT_FALSE(lists(old, items[i].node)) << "frame " << f << ": came but was listed";
                    continue;
                }
                ++stayed;
                ASSERT_LT(was, old.size());
                EXPECT_EQ(old[was].node, items[i].node) << "frame " << f;
            }
            for (std::uint32_t was : relisting.went)
                EXPECT_FALSE(lists(items, old[was].node)) << "frame " << f << ": went but is listed";
            // Old items must either stay or go, with none left out: if one of six leaves while
            // another comes, 5 stayed and 1 went make 6.
            EXPECT_EQ(stayed + relisting.went.size(), old.size()) << "frame " << f;
        }
        // Without this, a relisting that gave up on every frame would pass, since the whole
        // listing would stand in for it.
        EXPECT_GE(reshaped, comeGoFrames / 3) << "the list changed shape in many frames";
    }
}

// Every frame of those trees drawn into a buffer that keeps the last one equals the frame drawn
// whole, with and without a kept depth between the items.
TEST(StageKeptList, ComingAndGoingItemsDamageWhatTheyChange)
{
    // The depth 0.25 falls between depths the cases use, such as the 0 and 0.5 of the sprites with
    // the effect.
    for (const std::vector<double>& keptDepths : { std::vector<double> {}, std::vector<double> { 0.25 } }) {
        for (const ComeGoCase& c : comeGoCases) {
            SCOPED_TRACE(std::string(c.name) + (keptDepths.empty() ? "" : ", a kept depth"));
            auto scene = blackScene(keptWidth, keptHeight);
            scene->keptBelowDepths = keptDepths;
            auto change = c.build(*scene);
            Image device = Image::blank(keptWidth * 2, keptHeight * 2);
            DeviceBuffer kept = keptOn(device);
            Renderer renderer;
            // Drawn once before any change, so that frame 0 already has a last frame to build on.
            ASSERT_TRUE(renderer.render(*scene, kept, 2).ok());
            for (int f = 0; f < comeGoFrames; ++f) {
                change(f);
                // Stepped after the change and before drawing, a tenth of a second further each
                // frame, the unit in which the flickering effect counts.
                scene->step(f * 0.1);
                ASSERT_TRUE(renderer.render(*scene, kept, 2).ok());
                // Stops at the first difference, because later frames are drawn over this one and
                // would carry the error along.
                ASSERT_EQ(device, renderAt(*scene, device.width, device.height, 2)) << "frame " << f;
            }
        }
    }
}
