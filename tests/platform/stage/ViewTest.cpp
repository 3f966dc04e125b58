/*
 * Checks what the stage renderer puts into its pixels: where a camera places the view, how zooming
 * matches direct drawing, what a reused renderer may carry between frames, which requests it
 * refuses, and what node images and filters contain. Tests that expect a picture build a small
 * tree, render it and compare exact pixels or whole images. Scene y runs upwards from the
 * lower-left while image rows count from the top, so a sprite high in the scene is expected in a
 * low row.
 */
#include "StageFixture.h"

#include "platform/stage/CameraNode.h"
#include "platform/stage/RenderFilter.h"

using namespace dioravel;
using namespace dioravel::testing;

namespace {

const Color viewGreen { 0, 1, 0, 1 };
const Color viewRed { 1, 0, 0, 1 };

std::shared_ptr<CameraNode> addCamera(Scene& scene, Point position)
{
    auto camera = std::make_shared<CameraNode>();
    camera->setPosition(position);
    scene.addChild(camera);
    scene.camera = camera;
    return camera;
}

// Sprites with whole-unit edges: textured, scaled, mirrored, tinted, translucent and additive.
void addAlignedTree(Node& root)
{
    auto texture = textureOf(3, 2, { { 255, 0, 0, 255 }, { 0, 255, 0, 255 }, { 0, 0, 255, 255 }, { 128, 128, 0, 128 }, { 0, 0, 0, 0 }, { 40, 80, 120, 200 } });
    auto plain = std::make_shared<SpriteNode>(texture);
    plain->setAnchorPoint({ 0, 0 });
    plain->setPosition({ 1, 1 });
    root.addChild(plain);

    auto mirrored = std::make_shared<SpriteNode>(texture);
    mirrored->setAnchorPoint({ 0.5, 0 });
    mirrored->setPosition({ 8, 2 });
    // The scale turns the 3-unit width into 6, mirrored about the anchor in its middle, so the
    // sprite spans x 5 to 11 and its edges stay whole.
    mirrored->setXScale(-2);
    mirrored->setZPosition(1);
    root.addChild(mirrored);

    auto tinted = std::make_shared<SpriteNode>(texture, Size { 6, 4 });
    tinted->setAnchorPoint({ 1, 1 });
    tinted->setPosition({ 12, 8 });
    tinted->setColor({ 0.2, 0.4, 0.9, 1 });
    tinted->setColorBlendFactor(0.6);
    tinted->setAlpha(0.7);
    root.addChild(tinted);

    // Spans x 3 to 8 and y 3 to 6, overlapping the mirrored and the tinted sprite, so the additive
    // blend has colours beneath it to add to.
    auto glow = std::make_shared<SpriteNode>(Color { 1, 0.8, 0.2, 0.5 }, Size { 5, 3 });
    glow->setAnchorPoint({ 0, 0 });
    glow->setPosition({ 3, 3 });
    glow->setBlendMode(BlendMode::add);
    glow->setZPosition(2);
    root.addChild(glow);
}

}

TEST(RendererView, CameraCentresTheViewAndCarriesItsChildren)
{
    // With the camera at (20, 20) the 8 x 8 view spans 16 to 24 on both axes. The green square
    // from 19 to 21 falls on columns and rows 3 and 4. The red child, offset (-4, 3) from the
    // camera, starts at (16, 23), which is the top left pixel.
    auto scene = blackScene(8, 8);
    auto camera = addCamera(*scene, { 20, 20 });
    scene->addChild(plainSprite(viewGreen, { 2, 2 }, { 20, 20 }, { 0.5, 0.5 }));
    camera->addChild(plainSprite(viewRed, { 1, 1 }, { -4, 3 }));

    Image image = renderAt(*scene, 8, 8);
    EXPECT_EQ(pixelAt(image, 3, 3), green);
    EXPECT_EQ(pixelAt(image, 4, 4), green);
    EXPECT_EQ(pixelAt(image, 5, 5), black);
    EXPECT_EQ(pixelAt(image, 0, 0), red);

    // The view now spans x 26 to 34 and y 1 to 9: the green square is out of sight, while the
    // camera's child keeps its pixel.
    camera->setPosition({ 30, 5 });
    image = renderAt(*scene, 8, 8);
    EXPECT_EQ(pixelAt(image, 0, 0), red);
    EXPECT_EQ(pixelAt(image, 3, 3), black);

    // A camera inside a moved node is where the node puts it.
    auto holder = std::make_shared<Node>();
    holder->setPosition({ 10, 0 });
    scene->addChild(holder);
    holder->addChild(camera);
    // The holder's 10 plus the camera's 10 make x 20, which restores the first view; using the
    // local position alone would centre on (10, 20) and lose the green square.
    camera->setPosition({ 10, 20 });
    image = renderAt(*scene, 8, 8);
    EXPECT_EQ(pixelAt(image, 3, 3), green);
    EXPECT_EQ(pixelAt(image, 0, 0), red);
}

// Both sprites cover the single pixel, so its colour tells which is in front. Against the world
// sprite at z 5, a camera child at z 1 must be hidden and one at z 10 must show; camera children
// are not simply a layer on top.
TEST(RendererView, CameraChildrenTakePartInTheDepthOrder)
{
    for (double childZ : { 1.0, 10.0 }) {
        auto scene = blackScene(1, 1);
        auto camera = addCamera(*scene, { 0.5, 0.5 });
        auto world = plainSprite(viewGreen, { 1, 1 }, { 0, 0 });
        world->setZPosition(5);
        scene->addChild(world);
        auto child = plainSprite(viewRed, { 1, 1 }, { 0, 0 }, { 0.5, 0.5 });
        child->setZPosition(childZ);
        camera->addChild(child);
        EXPECT_EQ(pixelAt(renderAt(*scene, 1, 1), 0, 0), childZ > 5 ? red : green) << childZ;
    }
}

// Scaling up the art buffer gives what drawing every device pixel by itself gives, as long as
// every edge lies on a whole art pixel; here also with a camera between two art pixels.
TEST(RendererView, ArtResolutionThenUpscaleEqualsDirectRendering)
{
    constexpr int zoom = 3;
    struct Case {
        bool camera;
        Point cameraAt;
    };
    // The second camera puts the view's lower-left corner at 22/3 - 6 = 4/3 and 13/3 - 4 = 1/3 art
    // units. At zoom 3 that is 4 and 1 device pixels: whole in the device but not in the art, so
    // upscaling must start part way into an art pixel.
    for (const Case& c : { Case { false, {} }, Case { true, { 22.0 / 3, 13.0 / 3 } } }) {
        auto art = blackScene(12, 8);
        addAlignedTree(*art);

        auto device = blackScene(12 * zoom, 8 * zoom);
        auto scaled = std::make_shared<Node>();
        scaled->setScale(zoom);
        addAlignedTree(*scaled);
        device->addChild(scaled);
        if (c.camera) {
            addCamera(*art, c.cameraAt);
            addCamera(*device, { c.cameraAt.x * zoom, c.cameraAt.y * zoom });
        }
        Image upscaled = renderAt(*art, 12 * zoom, 8 * zoom, zoom);
        Image direct = renderAt(*device, 12 * zoom, 8 * zoom, 1);
        EXPECT_EQ(upscaled, direct) << "camera " << c.camera;
    }
}

TEST(RendererView, DeviceBuffersTakeEitherByteOrderAndAStride)
{
    auto scene = blackScene(2, 1);
    scene->addChild(plainSprite(viewRed, { 1, 1 }, { 0, 0 }));
    // Each 20-byte row holds 16 bytes for four pixels and 4 of padding; the fill value 7 reveals a
    // write into the padding.
    std::vector<std::uint8_t> bytes(2 * 20, 7);
    Renderer renderer;
    ASSERT_TRUE(renderer.render(*scene, { bytes.data(), 4, 2, 20, PixelOrder::bgra }, 2).ok());
    const std::vector<std::uint8_t> row { 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255 };
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 16), row);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 16, bytes.begin() + 20), std::vector<std::uint8_t>(4, 7));
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 20, bytes.begin() + 36), row);
}

// Frames reuse their art buffer; what the last frame drew there must never show through.
TEST(RendererView, EveryFrameStartsFromTheBackgroundUnlessABackdropHidesIt)
{
    struct Case {
        const char* name;
        std::function<void(SpriteNode&)> change;
    };
    // The first frame is solid red, so red left in the buffer would show. After the move column 0
    // must be black, and at alpha 0.5 the red must blend with the black background, not with old
    // red.
    const Case cases[] = {
        { "moved off one column", [](SpriteNode& s) { s.setPosition({ 1, 0 }); } },
        { "translucent", [](SpriteNode& s) { s.setAlpha(0.5); } },
        { "added", [](SpriteNode& s) { s.setBlendMode(BlendMode::add); } },
        { "tinted stays a backdrop", [](SpriteNode& s) { s.setColorBlendFactor(1); s.setColor({ 0, 1, 0, 1 }); } },
    };
    for (const auto& c : cases) {
        auto scene = blackScene(4, 2);
        auto backdrop = std::make_shared<SpriteNode>(textureOf(1, 1, { red }), Size { 4, 2 });
        backdrop->setAnchorPoint({ 0, 0 });
        scene->addChild(backdrop);
        Renderer renderer;
        ASSERT_TRUE(renderer.render(*scene, 4, 2, 1).ok());
        c.change(*backdrop);
        // Two frames, so the second draws into the buffer of the first.
        ASSERT_TRUE(renderer.render(*scene, 4, 2, 1).ok());
        // `renderAt` makes a new renderer for its call, so the picture compared against has no
        // earlier frame to leak from.
        auto again = renderer.render(*scene, 4, 2, 1);
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(*again, renderAt(*scene, 4, 2)) << c.name;
    }
}

TEST(RendererView, RefusesImpossibleViews)
{
    auto scene = blackScene(2, 2);
    Renderer renderer;
    EXPECT_FALSE(renderer.render(*scene, 4, 4, 0).ok());
    EXPECT_FALSE(renderer.render(*scene, 0, 4, 1).ok());
    EXPECT_FALSE(renderer.render(*scene, Renderer::maxSide + 1, 4, 1).ok());
    EXPECT_FALSE(renderer.render(*scene, { nullptr, 4, 4, 16 }, 1).ok());
    // 64 bytes do hold 4 x 4 pixels, so the stride of 8, where a row needs 16, is what must be
    // refused.
    std::vector<std::uint8_t> bytes(64);
    EXPECT_FALSE(renderer.render(*scene, { bytes.data(), 4, 4, 8 }, 1).ok());
    EXPECT_FALSE(renderer.image(Node {}).ok());
}

TEST(RendererImage, NodeTreesRenderTheirAccumulatedFrameOrACrop)
{
    auto holder = std::make_shared<Node>();
    holder->setPosition({ 10, 10 });
    holder->addChild(plainSprite(viewGreen, { 2, 1 }, { 0, 0 }));
    holder->addChild(plainSprite(viewRed, { 1, 1 }, { 3, 2 }));
    // What lies above the node does not reach its image.
    auto above = std::make_shared<Node>();
    above->setAlpha(0.5);
    above->setScale(2);
    above->addChild(holder);
    Renderer renderer;

    // With the holder's own offset the sprites span x 10 to 14 and y 10 to 13, hence 4 x 3 pixels.
    // Applying the outer node as well would double the size and halve the opacity.
    auto whole = renderer.image(*holder);
    ASSERT_TRUE(whole.ok());
    ASSERT_EQ(whole->width, 4);
    ASSERT_EQ(whole->height, 3);
    EXPECT_EQ(rowOf(*whole, 0), (std::vector<Pixel> { clear, clear, clear, red }));
    EXPECT_EQ(rowOf(*whole, 2), (std::vector<Pixel> { green, green, clear, clear }));

    // The crop rectangle includes the holder's position. Its x range 11 to 13 at zoom 2 gives four
    // pixels, and the green sprite, ending at x 12, fills the first two.
    auto cropped = renderer.image(*holder, { Rect { 11, 10, 2, 1 }, 2, std::nullopt });
    ASSERT_TRUE(cropped.ok());
    ASSERT_EQ(cropped->width, 4);
    EXPECT_EQ(rowOf(*cropped, 1), (std::vector<Pixel> { green, green, clear, clear }));
}

TEST(RendererFilter, KeepsMatchesAndWhatHoldsThem)
{
    // Columns: 0 props (z 1), 1 untagged (z 10), 2 avatar (z 3), 3 a holder at z 0 whose child
    // (column 4) lies at z 2.
    auto scene = blackScene(5, 1);
    auto props = std::make_shared<Node>();
    props->setZPosition(1);
    props->userData["layer"] = std::string("props");
    props->addChild(plainSprite(viewRed, { 1, 1 }, { 0, 0 }));
    scene->addChild(props);
    auto loose = plainSprite(viewRed, { 1, 1 }, { 1, 0 });
    loose->setZPosition(10);
    scene->addChild(loose);
    auto avatar = plainSprite(viewRed, { 1, 1 }, { 2, 0 });
    avatar->setZPosition(3);
    avatar->userData["layer"] = std::string("avatar");
    scene->addChild(avatar);
    auto holder = plainSprite(viewRed, { 1, 1 }, { 3, 0 });
    auto held = plainSprite(viewRed, { 1, 1 }, { 1, 0 });
    held->setZPosition(2);
    holder->addChild(held);
    scene->addChild(holder);

    struct Case {
        RenderFilter filter;
        std::vector<bool> shown;
    };
    // The props sprite has no layer of its own and shows through its tagged parent. The holder at
    // z 0 lies outside the band 0.5 to 3.5 but stays because its child at 2 is inside; in the band
    // 4 to 20 only the loose sprite at 10 is left.
    const Case cases[] = {
        { RenderFilter::zBand(0.5, 3.5), { true, false, true, true, true } },
        { RenderFilter::zBand(4, 20), { false, true, false, false, false } },
        { RenderFilter::layer("props"), { true, false, false, false, false } },
        { RenderFilter::layer("avatar"), { false, false, true, false, false } },
    };
    Renderer renderer;
    for (const auto& c : cases) {
        auto image = renderer.render(*scene, 5, 1, 1, c.filter);
        ASSERT_TRUE(image.ok());
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(pixelAt(*image, x, 0), c.shown[std::size_t(x)] ? red : black) << "column " << x;
    }
}
