#include "TestScene.h"

#include "platform/display/View.h"
#include "platform/display/ViewLayer.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/display/headless/HeadlessWindow.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"

#include <gtest/gtest.h>

using namespace dioravel;
using dioravel::test::CountingScene;

namespace {

constexpr double layerFrameInterval = 1.0 / View::maxFramesPerSecond;

// A half-transparent square: drawing any pixel of it twice would show.
struct SquareLayer final : ViewLayer {
    PixelBox square { 0, 0, 12, 12 };
    std::vector<PixelBox> pending;
    int drawnPixels = 0;

    void moveTo(int left, int top)
    {
        pending.push_back(square);
        square = { left, top, left + 12, top + 12 };
        pending.push_back(square);
    }
    void takeDamage(std::vector<PixelBox>& boxes) override
    {
        boxes.insert(boxes.end(), pending.begin(), pending.end());
        pending.clear();
    }
    bool covers(std::span<const PixelBox> boxes) const override
    {
        for (const PixelBox& box : boxes) {
            if (box.intersects(square))
                return true;
        }
        return false;
    }
    void draw(const DeviceBuffer& target, std::span<const PixelBox> boxes) override
    {
        for (const PixelBox& box : boxes)
            paint(target, box.intersected(square));
    }
    static void blend(std::uint8_t* pixel)
    {
        // Half-transparent red over what is there.
        pixel[0] = std::uint8_t(128 + pixel[0] / 2);
        pixel[1] = std::uint8_t(pixel[1] / 2);
        pixel[2] = std::uint8_t(pixel[2] / 2);
    }
    void paint(const DeviceBuffer& target, const PixelBox& box)
    {
        for (int y = box.top; y < box.bottom; ++y) {
            for (int x = box.left; x < box.right; ++x) {
                blend(target.pixels + std::size_t(y) * target.stride + std::size_t(x) * 4);
                ++drawnPixels;
            }
        }
    }
};

struct LayeredView : ::testing::Test {
    VirtualClock clock { 100 };
    MainQueue queue { clock };
    HeadlessDisplay display { queue, { Screen { { 0, 0, 40, 30 }, { 0, 0, 40, 30 }, 2, "headless-0" } } };
    std::unique_ptr<Window> window = display.makeWindow(display.screens().front());
    std::shared_ptr<CountingScene> scene = std::make_shared<CountingScene>(Size { 40, 30 });
    SquareLayer layer;

    HeadlessWindow& headless() { return static_cast<HeadlessWindow&>(*window); }

    // What a full redraw shows: the scene, then the square once.
    Image expected()
    {
        // A renderer of its own: the view's would then draw its next frame whole, so a frame
        // drawn from what it kept would never be compared with a full redraw.
        const View& view = window->view();
        Image image = *Renderer().render(*view.scene(), view.pixelWidth(), view.pixelHeight(), view.zoom());
        DeviceBuffer buffer { image.pixels.data(), image.width, image.height, std::size_t(image.width) * 4 };
        layer.paint(buffer, layer.square.intersected({ 0, 0, image.width, image.height }));
        return image;
    }
};

}

TEST_F(LayeredView, LayersStayExactOverAMovingSceneAndMoveWithoutAFullRedraw)
{
    window->view().addLayer(&layer);
    window->orderFront();
    window->view().presentScene(scene);
    // The scene's mover runs along the bottom row of art and passes under the square.
    layer.moveTo(0, 46);
    for (int frame = 0; frame < 20; ++frame) {
        queue.advance(layerFrameInterval);
        int drawn = layer.drawnPixels;
        ASSERT_EQ(headless().lastFrame(), expected()) << "frame " << frame;
        layer.drawnPixels = drawn;
        if (frame == 8)
            layer.moveTo(30, 10);
        if (frame == 14)
            layer.moveTo(34, 12);
    }
    // Once settled, the square is drawn again only where the mover passes it.
    layer.moveTo(60, 0);
    queue.advance(layerFrameInterval);
    int before = layer.drawnPixels;
    queue.advance(10 * layerFrameInterval);
    EXPECT_EQ(layer.drawnPixels, before);
    EXPECT_EQ(headless().lastFrame(), expected());

    window->view().removeLayer(&layer);
}

// A layer that changes keeps the view at its own rate while the scene asks for fewer frames:
// what moves over the scene, such as a dragged icon, moves as smoothly as ever.
TEST_F(LayeredView, AChangingLayerKeepsTheViewsRate)
{
    View& view = window->view();
    view.addLayer(&layer);
    window->orderFront();
    view.presentScene(scene);
    scene->wantedFramesPerSecond = 10;
    queue.advance(0.5);
    EXPECT_EQ(view.framesPerSecond(), 10);
    // The layer moves for a second, at every frame the view draws.
    int before = scene->updates;
    for (int frame = 0; frame < View::maxFramesPerSecond; ++frame) {
        layer.moveTo(frame % 20, 10);
        queue.advance(layerFrameInterval);
    }
    EXPECT_NEAR(scene->updates - before, View::maxFramesPerSecond, 3);
    EXPECT_EQ(view.framesPerSecond(), View::maxFramesPerSecond);
    queue.advance(0.5);
    EXPECT_EQ(view.framesPerSecond(), 10);
    view.removeLayer(&layer);
}
