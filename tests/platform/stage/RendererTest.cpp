#include "StageFixture.h"

#include "platform/stage/CameraNode.h"
#include "platform/stage/Compositor.h"
#include "platform/stage/DrawList.h"
#include "platform/stage/PostEffect.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

using namespace dioravel;
using namespace dioravel::testing;

namespace {

struct OrderCase {
    const char* name;
    std::function<void(Scene&)> build;
    Pixel expected;
};

std::shared_ptr<SpriteNode> dot(Color color, double z = 0)
{
    auto sprite = plainSprite(color, { 1, 1 }, { 0, 0 });
    sprite->setZPosition(z);
    return sprite;
}

std::shared_ptr<Node> group(double z, std::shared_ptr<Node> child)
{
    auto node = std::make_shared<Node>();
    node->setZPosition(z);
    node->addChild(std::move(child));
    return node;
}

const Color redColor { 1, 0, 0, 1 };
const Color greenColor { 0, 1, 0, 1 };
const Color blueColor { 0, 0, 1, 1 };

}

TEST(RendererOrder, DepthThenTreeOrder)
{
    const OrderCase cases[] = {
        { "later sibling over earlier at equal z", [](Scene& s) { s.addChild(dot(redColor)); s.addChild(dot(blueColor)); }, blue },
        { "higher z over a later sibling", [](Scene& s) { s.addChild(dot(redColor, 1)); s.addChild(dot(blueColor)); }, red },
        { "child over its parent at equal z", [](Scene& s) { auto p = dot(redColor); p->addChild(dot(blueColor)); s.addChild(p); }, blue },
        { "child with negative z under its parent", [](Scene& s) { auto p = dot(redColor); p->addChild(dot(blueColor, -1)); s.addChild(p); }, red },
        { "depth sums down the tree", [](Scene& s) { s.addChild(group(5, dot(redColor))); s.addChild(group(0, dot(blueColor, 4))); }, red },
        { "equal sums keep tree order", [](Scene& s) { s.addChild(group(2, dot(redColor, 1))); s.addChild(group(1, dot(blueColor, 2))); }, blue },
    };
    for (const auto& c : cases) {
        auto scene = blackScene(1, 1);
        c.build(*scene);
        EXPECT_EQ(pixelAt(renderAt(*scene, 1, 1), 0, 0), c.expected) << c.name;
    }
}

// The draw list in order of depth, the walk's order among equal depths: depths that differ
// only in their lowest bits, of both signs, zeros, infinities and a depth that is not a
// number (which sorts as 0), many alike; listed twice with the depths moved in between.
TEST(RendererOrder, DrawListSortsByDepthKeepingTheWalkOrder)
{
    const double smallest = std::numeric_limits<double>::denorm_min();
    const double infinity = std::numeric_limits<double>::infinity();
    const std::vector<double> depths = { 3, -0.0, 1, std::nextafter(1.0, 2.0), 0.0, -1, std::nextafter(-1.0, -2.0), smallest, -smallest,
        infinity, -infinity, std::nan(""), 20900, 16000.5, 16000, 1, -0.0, 1e300, -1e300, 0.0, 16000.5, 3, 1, -1 };
    auto scene = blackScene(1, 1);
    std::vector<SpriteNode*> dots;
    for (std::size_t i = 0; i < 3 * depths.size(); ++i) {
        auto sprite = dot(redColor);
        dots.push_back(sprite.get());
        scene->addChild(sprite);
    }
    DrawList items;
    for (std::size_t shift : { 0, 7 }) {
        for (std::size_t i = 0; i < dots.size(); ++i)
            dots[i]->setZPosition(depths[(i + shift) % depths.size()]);
        std::vector<const Node*> expected(dots.begin(), dots.end());
        auto depth = [](const Node* node) { return std::isnan(node->zPosition()) ? 0 : node->zPosition(); };
        std::stable_sort(expected.begin(), expected.end(), [&](const Node* a, const Node* b) { return depth(a) < depth(b); });
        collectDrawItems(*scene, false, {}, nullptr, items);
        ASSERT_EQ(items.size(), expected.size());
        for (std::size_t k = 0; k < items.size(); ++k)
            EXPECT_EQ(items[k].node, expected[k]) << "place " << k << " after a shift of " << shift;
    }
}

TEST(RendererGeometry, CoversPixelsWhoseCentreLiesInside)
{
    struct Case {
        Point position;
        Point anchor;
        int left, top, right, bottom; // covered image pixels, y down, end exclusive
    };
    const Case cases[] = {
        { { 2, 2 }, { 0, 0 }, 2, 4, 4, 6 },
        { { 2, 2 }, { 0.5, 0.5 }, 1, 5, 3, 7 },
        { { 2, 2 }, { 1, 1 }, 0, 6, 2, 8 },
        { { 2.4, 2 }, { 0, 0 }, 2, 4, 4, 6 },
        { { 2.5, 2 }, { 0, 0 }, 2, 4, 4, 6 }, // a half snaps to the lower index
        { { 2.6, 2 }, { 0, 0 }, 3, 4, 5, 6 },
        { { 2, 2.5 }, { 0, 0 }, 2, 3, 4, 5 },
        { { 7, 7 }, { 0, 0 }, 7, 0, 8, 1 }, // clipped by the view
    };
    for (const auto& c : cases) {
        auto scene = blackScene(8, 8);
        scene->addChild(plainSprite(greenColor, { 2, 2 }, c.position, c.anchor));
        Image image = renderAt(*scene, 8, 8);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                ASSERT_EQ(pixelAt(image, x, y), inside ? green : black)
                    << "sprite at (" << c.position.x << ", " << c.position.y << ") pixel " << x << "," << y;
            }
        }
    }
}

TEST(RendererGeometry, NegativeXScaleMirrors)
{
    auto scene = blackScene(6, 1);
    auto sprite = std::make_shared<SpriteNode>(textureOf(3, 1, { red, green, blue }));
    sprite->setAnchorPoint({ 0, 0 });
    sprite->setPosition({ 4, 0 });
    sprite->setXScale(-1);
    scene->addChild(sprite);
    EXPECT_EQ(rowOf(renderAt(*scene, 6, 1), 0), (std::vector<Pixel> { black, blue, green, red, black, black }));
}

TEST(RendererGeometry, NearestSamplingAtWholeScalesShowsRowsUpright)
{
    const Pixel white { 255, 255, 255, 255 };
    auto scene = blackScene(6, 6);
    auto sprite = std::make_shared<SpriteNode>(textureOf(2, 2, { red, green, blue, white }));
    sprite->setAnchorPoint({ 0, 0 });
    sprite->setScale(3);
    scene->addChild(sprite);
    Image image = renderAt(*scene, 6, 6);
    const std::vector<Pixel> top { red, red, red, green, green, green };
    const std::vector<Pixel> bottom { blue, blue, blue, white, white, white };
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(rowOf(image, y), y < 3 ? top : bottom) << y;
}

TEST(RendererGeometry, RotationTurnsAboutTheAnchor)
{
    auto scene = blackScene(5, 5);
    auto sprite = std::make_shared<SpriteNode>(textureOf(3, 1, { red, green, blue }));
    sprite->setPosition({ 2.5, 2.5 });
    sprite->setZRotation(std::numbers::pi / 2);
    scene->addChild(sprite);
    Image image = renderAt(*scene, 5, 5);
    std::vector<Pixel> column;
    for (int y = 0; y < 5; ++y)
        column.push_back(pixelAt(image, 2, y));
    EXPECT_EQ(column, (std::vector<Pixel> { black, blue, green, red, black }));
    EXPECT_EQ(pixelAt(image, 1, 2), black);
}

// A turned sprite's corner snaps to a whole pixel as an edge does: moved within a pixel it draws
// what it drew, and a frame of it into a buffer that keeps the last one writes nothing; moved by
// whole pixels it draws the same pixels that much further on.
TEST(RendererGeometry, TurnedSpritesSnapToWholePixels)
{
    struct Case {
        Point position;
        int right; // whole pixels from the first case's place, y down
        int down;
    };
    const Case cases[] = {
        { { 10, 12 }, 0, 0 },
        { { 10.3, 12.2 }, 0, 0 },
        { { 10.49, 11.6 }, 0, 0 },
        { { 10.5, 12 }, 0, 0 }, // a half snaps to the lower index
        { { 11, 13 }, 1, -1 },
        { { 7.6, 14.9 }, -2, -3 },
    };
    auto scene = blackScene(24, 24);
    auto sprite = std::make_shared<SpriteNode>(textureOf(3, 2, { red, green, blue, blue, red, green }), Size { 7, 4 });
    sprite->setAnchorPoint({ 0, 0 });
    sprite->setZRotation(0.6);
    scene->addChild(sprite);
    Image device = Image::blank(24, 24);
    DeviceBuffer kept = keptOn(device);
    Renderer renderer;
    Image first;
    for (const Case& c : cases) {
        sprite->setPosition(c.position);
        ASSERT_TRUE(renderer.render(*scene, kept, 1).ok());
        if (first.pixels.empty()) {
            first = device;
        } else if (c.right == 0 && c.down == 0) {
            EXPECT_TRUE(renderer.lastDamage().empty()) << "at " << c.position.x << ", " << c.position.y;
        }
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x) {
                int fromX = x - c.right;
                int fromY = y - c.down;
                Pixel expected = fromX >= 0 && fromX < 24 && fromY >= 0 && fromY < 24 ? pixelAt(first, fromX, fromY) : black;
                ASSERT_EQ(pixelAt(device, x, y), expected) << "at " << c.position.x << ", " << c.position.y << " pixel " << x << "," << y;
            }
        }
    }
}

// Turned sprites are drawn only in the bands of rows their reach covers, not over their whole
// bounding boxes: the frame equals every item drawn by the plain compositor over the whole
// picture, for thin and wide quads at steep and shallow angles, laid over and added, and after
// some of them turned on in the next frame.
TEST(Renderer, TurnedSpritesDrawWhatThePlainCompositorDrawsOverTheWholePicture)
{
    constexpr int width = 90, height = 70;
    Image striped = Image::blank(13, 4);
    for (int x = 0; x < 13; ++x) {
        for (int y = 0; y < 4; ++y) {
            auto alpha = std::uint8_t(x % 4 == 0 ? 0 : 40 + 17 * x);
            std::uint8_t* p = striped.pixel(x, y);
            p[0] = std::uint8_t(alpha * (y + 1) / 4), p[1] = std::uint8_t(alpha / 2), p[2] = alpha, p[3] = alpha;
        }
    }
    TexturePtr texture = Texture::make(std::move(striped), Filtering::linear);
    auto scene = blackScene(width, height);
    struct Turned {
        Size size;
        Point position;
        double rotation;
        BlendMode mode;
    };
    const Turned turned[] = {
        { { 12, 150 }, { 20, 40 }, -0.55, BlendMode::add },
        { { 40, 90 }, { 60, 20 }, -0.55, BlendMode::add },
        { { 70, 6 }, { 45, 35 }, 0.2, BlendMode::alpha },
        { { 9, 9 }, { 80, 60 }, 2.4, BlendMode::alpha },
    };
    std::vector<std::shared_ptr<SpriteNode>> sprites;
    for (const Turned& t : turned) {
        auto sprite = std::make_shared<SpriteNode>(texture, t.size);
        sprite->setPosition(t.position);
        sprite->setZRotation(t.rotation);
        sprite->setBlendMode(t.mode);
        sprite->setAlpha(0.8);
        scene->addChild(sprite);
        sprites.push_back(sprite);
    }
    Image device = Image::blank(width, height);
    DeviceBuffer kept = keptOn(device);
    Renderer renderer;
    for (int frame = 0; frame < 3; ++frame) {
        sprites[std::size_t(frame)]->setZRotation(sprites[std::size_t(frame)]->zRotation() + 0.3);
        scene->step(frame);
        ASSERT_TRUE(renderer.render(*scene, kept, 1).ok());
        DrawList items;
        collectDrawItems(*scene, false, { 1, 0, 0, -1, 0, double(height) }, nullptr, items);
        Image plain = Image::blank(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                plain.pixel(x, y)[3] = 255;
        }
        Compositor compositor(false);
        for (std::size_t place = 0; place < items.size(); ++place)
            compositor.draw(items[place], plain, frame, PixelBox { 0, 0, width, height });
        ASSERT_EQ(device.pixels, plain.pixels) << "frame " << frame;
    }
}

namespace {

// A texture whose texels all differ, with alpha falling off to the right when `fading`.
TexturePtr patterned(int width, int height, bool fading, Filtering filtering = Filtering::nearest)
{
    Image image = Image::blank(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto alpha = std::uint8_t(fading ? 255 - 200 * x / std::max(1, width - 1) : 255);
            std::uint8_t* p = image.pixel(x, y);
            p[0] = std::uint8_t(alpha * ((x * 37 + y * 11) % 256) / 255), p[1] = std::uint8_t(alpha * ((y * 23) % 256) / 255);
            p[2] = std::uint8_t(alpha * ((x + y) % 2) * 180 / 255), p[3] = alpha;
        }
    }
    return Texture::make(std::move(image), filtering);
}

}

// Frames drawn into a buffer that keeps the last one equal frames drawn afresh, while a kept
// layer and what lies over it change over rows far apart: a tall sprite in the layer fades, one
// over it moves down the picture, a turned one spins, and a stretched linear sprite shades
// everything last. At zoom 1 and larger, with the view between art pixels, in both pixel orders,
// into a device buffer a pixel narrower and two shorter than the art.
TEST(Renderer, KeptLayersAndTheDeviceBufferEqualFullRedrawsOverTallPictures)
{
    struct Case {
        int zoom;
        PixelOrder order;
        double cameraOffset;
    };
    const Case cases[] = { { 1, PixelOrder::bgra, 0 }, { 2, PixelOrder::rgba, 0.3 }, { 3, PixelOrder::bgra, 0.7 } };
    constexpr int width = 40, height = 150;
    for (const Case& c : cases) {
        SCOPED_TRACE("zoom " + std::to_string(c.zoom));
        auto scene = blackScene(width, height);
        scene->keptBelowDepths = { 0.5 };
        auto camera = std::make_shared<CameraNode>();
        camera->setPosition({ width / 2.0 + c.cameraOffset, height / 2.0 - c.cameraOffset });
        scene->addChild(camera);
        scene->camera = camera;
        auto ground = std::make_shared<SpriteNode>(patterned(10, 30, false), Size { double(width), double(height) });
        ground->setAnchorPoint({ 0, 0 });
        ground->setZPosition(-1);
        scene->addChild(ground);
        auto fading = std::make_shared<SpriteNode>(patterned(6, 90, false), Size { 6, 90 });
        fading->setAnchorPoint({ 0, 0 });
        fading->setPosition({ 3, 20 });
        scene->addChild(fading);
        auto moving = std::make_shared<SpriteNode>(patterned(7, 9, true), Size { 7, 9 });
        moving->setAnchorPoint({ 0, 0 });
        moving->setZPosition(1);
        scene->addChild(moving);
        auto turned = std::make_shared<SpriteNode>(patterned(8, 60, true, Filtering::linear), Size { 8, 60 });
        turned->setPosition({ 25, 75 });
        turned->setZPosition(1);
        turned->setBlendMode(BlendMode::add);
        scene->addChild(turned);
        auto shade = std::make_shared<SpriteNode>(patterned(9, 5, true, Filtering::linear), Size { double(width), double(height) });
        shade->setAnchorPoint({ 0, 0 });
        shade->setZPosition(2);
        scene->addChild(shade);

        const int deviceWidth = width * c.zoom - 1, deviceHeight = height * c.zoom - 2;
        const std::size_t stride = std::size_t(deviceWidth) * 4;
        Image device = Image::blank(deviceWidth, deviceHeight);
        DeviceBuffer kept { device.pixels.data(), deviceWidth, deviceHeight, stride, c.order, true };
        Renderer renderer;
        for (int f = 0; f < 24; ++f) {
            fading->setAlpha(f % 3 == 0 ? 1 : 0.4 + 0.1 * (f % 4));
            moving->setPosition({ 1.0 + 2 * (f % 13), 150.0 - 11 * f * 0.5 });
            turned->setZRotation(0.35 * f);
            scene->step(f * 0.1);
            ASSERT_TRUE(renderer.render(*scene, kept, c.zoom).ok());
            Image fresh = Image::blank(deviceWidth, deviceHeight);
            ASSERT_TRUE(Renderer().render(*scene, { fresh.pixels.data(), deviceWidth, deviceHeight, stride, c.order }, c.zoom).ok());
            ASSERT_EQ(device, fresh) << "frame " << f;
        }
    }
}

// A scene whose kept depths come and go (a weather grade kept only while it holds still, changing
// every few seconds for hours) takes the images of the layers it gave up again instead of making
// view-sized images anew each time, and draws as a full redraw does.
TEST(Renderer, KeptDepthsThatComeAndGoReuseTheirLayerImages)
{
    constexpr int width = 24, height = 16;
    auto scene = blackScene(width, height);
    auto ground = std::make_shared<SpriteNode>(patterned(6, 4, false), Size { double(width), double(height) });
    ground->setAnchorPoint({ 0, 0 });
    ground->setZPosition(-1);
    scene->addChild(ground);
    auto grade = plainSprite({ 0.5, 0.6, 0.9, 1 }, { double(width), double(height) }, { 0, 0 });
    grade->setBlendMode(BlendMode::multiply);
    scene->addChild(grade);
    auto drop = plainSprite({ 0.8, 0.8, 1, 1 }, { 1, 3 }, { 0, 0 });
    drop->setZPosition(2);
    scene->addChild(drop);

    Image device = Image::blank(width, height);
    DeviceBuffer kept = keptOn(device);
    Renderer renderer;
    for (int f = 0; f < 60; ++f) {
        scene->keptBelowDepths = f % 3 == 2 ? std::vector<double> { 0.5 } : std::vector<double> { 0.5, 1.5 };
        drop->setPosition({ double(f % width), double(f % height) });
        scene->step(f * 0.1);
        ASSERT_TRUE(renderer.render(*scene, kept, 1).ok());
        ASSERT_EQ(device, renderAt(*scene, width, height)) << "frame " << f;
    }
    EXPECT_EQ(renderer.layerImagesMade(), 2u);
}

// A renderer that drew a scene ahead into a buffer of its own (on a worker, before a view shows the
// scene) goes on into the view's buffer of the same size: it composes and runs the post effect
// only where the scene changed since, writes every device pixel of the buffer that held none of
// its frames and then only those that changed, and each frame is what a whole render gives.
TEST(Renderer, GoesOnFromItsArtIntoAnotherBuffer)
{
    constexpr int width = 96, height = 64, zoom = 2;
    auto scene = blackScene(width, height);
    auto ground = std::make_shared<SpriteNode>(patterned(6, 4, false), Size { double(width), double(height) });
    ground->setAnchorPoint({ 0, 0 });
    scene->addChild(ground);
    auto moving = plainSprite({ 0.9, 0.7, 0.2, 1 }, { 3, 2 }, { 1, 1 });
    scene->addChild(moving);
    long long postPixels = 0;
    auto post = std::make_shared<PostEffect>();
    post->dependsOnTimeOrCamera = false;
    post->function = [&postPixels](const PostEffectContext& context, const Image& source, Image& target) {
        for (const PixelBox& box : context.regions) {
            postPixels += box.area();
            for (int y = box.top; y < box.bottom; ++y) {
                for (int x = box.left; x < box.right; ++x) {
                    const std::uint8_t* from = source.pixel(x, y);
                    std::uint8_t* to = target.pixel(x, y);
                    to[0] = from[2], to[1] = from[1], to[2] = from[0], to[3] = from[3];
                }
            }
        }
    };
    scene->postEffect = post;

    Renderer renderer;
    ASSERT_TRUE(renderer.render(*scene, width * zoom, height * zoom, zoom).ok());
    Image device = Image::blank(width * zoom, height * zoom);
    std::fill(device.pixels.begin(), device.pixels.end(), std::uint8_t(0x5a));
    DeviceBuffer view { device.pixels.data(), width * zoom, height * zoom, std::size_t(width * zoom) * 4, PixelOrder::rgba, false };
    for (int f = 1; f <= 3; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        moving->setPosition({ 1.0 + 4 * f, 1.0 + f });
        scene->step(f * 0.1);
        postPixels = 0;
        ASSERT_TRUE(renderer.render(*scene, view, zoom).ok());
        EXPECT_LE(postPixels, width * height / 4) << "the art goes on from the frame drawn ahead";
        EXPECT_EQ(device, renderAt(*scene, width * zoom, height * zoom, zoom));
        long long shown = 0;
        for (const PixelBox& box : renderer.lastDamage())
            shown += box.area();
        EXPECT_EQ(shown == width * height * zoom * zoom, f == 1);
        view.holdsLastFrame = true;
    }
}
