/*
 * Feeds stage nodes NaN, infinite, zero and oversized values and checks how rendering copes. A bad
 * node has to leave the picture identical to that of a bare black scene, while a bad camera or
 * image area has to make the renderer return a failed result.
 */
#include "StageFixture.h"

#include "platform/stage/CameraNode.h"
#include "platform/stage/LabelNode.h"
#include "platform/stage/ShapeNode.h"
#include "tests/support/CapturedLog.h"

#include <limits>

using namespace dioravel;
using namespace dioravel::testing;

namespace {

// Every ordered comparison with NaN is false, so a range check that only rejects values below or
// above its limits lets it through.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

}

// Numbers that are not numbers, or far too large, draw nothing rather than anything undefined.
TEST(StageBadInput, UnusableGeometryDrawsNothing)
{
    struct Case {
        const char* name;
        std::function<void(SpriteNode&)> spoil;
    };
    // The last case is finite throughout, so a test for finiteness alone doesn't catch it; 1e15 is
    // also far beyond a 32-bit int.
    const Case cases[] = {
        { "position", [](SpriteNode& s) { s.setPosition({ notANumber, 1 }); } },
        { "scale", [](SpriteNode& s) { s.setXScale(infinity); } },
        { "zero scale", [](SpriteNode& s) { s.setYScale(0); } },
        { "size", [](SpriteNode& s) { s.setSize({ notANumber, 2 }); } },
        { "rotation", [](SpriteNode& s) { s.setZRotation(notANumber); } },
        { "anchor", [](SpriteNode& s) { s.setAnchorPoint({ infinity, 0 }); } },
        { "alpha", [](SpriteNode& s) { s.setAlpha(notANumber); } },
        { "huge and far", [](SpriteNode& s) { s.setSize({ 1e12, 1e12 }); s.setPosition({ 1e15, 0 }); } },
    };
    for (const auto& c : cases) {
        auto scene = blackScene(4, 4);
        auto sprite = std::make_shared<SpriteNode>(textureOf(1, 1, { red }), Size { 2, 2 });
        c.spoil(*sprite);
        scene->addChild(sprite);
        EXPECT_EQ(renderAt(*scene, 4, 4), renderAt(*blackScene(4, 4), 4, 4)) << c.name;
    }
}

TEST(StageBadInput, ADepthThatIsNotANumberSortsAsZero)
{
    // Depths on both sides of zero are needed: at -1 the NaN sprite must cover the other (red), at
    // 1 it must be covered (blue). Sorting NaN always first or always last would fail one of the
    // two.
    for (double other : { -1.0, 1.0 }) {
        auto scene = blackScene(1, 1);
        auto odd = plainSprite({ 1, 0, 0, 1 }, { 1, 1 }, { 0, 0 });
        odd->setZPosition(notANumber);
        auto even = plainSprite({ 0, 0, 1, 1 }, { 1, 1 }, { 0, 0 });
        even->setZPosition(other);
        scene->addChild(even);
        scene->addChild(odd);
        EXPECT_EQ(pixelAt(renderAt(*scene, 1, 1), 0, 0), other > 0 ? blue : red) << other;
    }
}

TEST(StageBadInput, UnusableColoursTextShapesAndPlacesAreRefusedOrSkipped)
{
    EXPECT_EQ((Color { notANumber, 2, -1, notANumber }).premultiplied(), Pixel {});
    // Only the upper bound is fixed: the part may not be wider than the 2-texel texture it comes
    // from.
    EXPECT_LE(Texture::sub(textureOf(2, 2, { red, red, red, red }), Rect { notANumber, 0, 1, 1 })->width(), 2);

    test::CapturedLog logged;
    auto scene = blackScene(4, 4);
    auto label = std::make_shared<LabelNode>("A");
    label->setFontSize(notANumber);
    scene->addChild(label);
    auto shape = ShapeNode::rect({ 0, 0, 2, notANumber });
    shape->setLineWidth(notANumber);
    shape->setFillColor(Color::white());
    scene->addChild(shape);
    // Finite, but 1e9 units long, so it is the span limit of 16384 that refuses it.
    auto wide = ShapeNode::polyline({ { 0, 0 }, { 1e9, 0 } });
    scene->addChild(wide);
    EXPECT_EQ(renderAt(*scene, 4, 4), renderAt(*blackScene(4, 4), 4, 4));
    // Said once each, not every frame.
    renderAt(*scene, 4, 4);
    // Three refused nodes over two renders leave three lines, not six. The assert stops the test
    // before the indexing below could run past the end.
    ASSERT_EQ(logged.lines.size(), 3u);
    // The NaN font size is reported as 0.
    EXPECT_EQ(logged.lines[0], "stage: label not drawn: label size 0 is outside 1...512");
    EXPECT_EQ(logged.lines[1], "stage: shape not drawn: its path is not finite or spans more than 16384 units");

    // Added only after the drawing checks, because with this camera the scene no longer renders at
    // all.
    auto camera = std::make_shared<CameraNode>();
    camera->setPosition({ notANumber, 0 });
    scene->addChild(camera);
    scene->camera = camera;
    Renderer renderer;
    EXPECT_FALSE(renderer.render(*scene, 4, 4, 1).ok());
    EXPECT_FALSE(renderer.image(*scene, Renderer::ImageOptions { Rect { infinity, 0, 2, 2 }, 1, std::nullopt }).ok());
}
