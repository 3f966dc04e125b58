#include "core/SideView/Scene/PlaneStrips.h"

#include "PictureFixtures.h"
#include "platform/stage/Renderer.h"
#include "platform/stage/Scene.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

constexpr int hillsWidth = 300;
constexpr int hillsHeight = 400;

// Clear above, a hill with a lighter top and a shadow over ground of one colour: too large for one
// band.
Image hills(test::Rgba ground)
{
    Image image = Image::blank(hillsWidth, hillsHeight);
    test::paint(image, 0, 250, hillsWidth, hillsHeight - 250, ground);
    test::paint(image, 60, 180, 120, 70, ground);
    test::paint(image, 60, 180, 120, 4, { 230, 230, 190, 255 });
    test::paint(image, 200, 230, 40, 20, { 90, 60, 140, 128 });
    return image;
}

// The plane as the stage draws it, and the same plane drawn in bands, all of which the view shows.
struct TwinPlanes {
    TwinPlanes()
    {
        for (Scene* scene : { &whole, &striped }) {
            scene->backgroundColor = { 0.5, 0.7, 0.9, 1 };
            auto sky = std::make_shared<SpriteNode>(Color { 0.9, 0.9, 1, 1 }, Size { 40, 30 });
            sky->setPosition({ 50, 300 });
            scene->addChild(sky);
        }
        for (auto* plane : { &wholePlane, &stripedPlane }) {
            *plane = std::make_shared<SpriteNode>(Texture::make(hills({ 70, 120, 90, 255 })));
            (*plane)->setAnchorPoint({ 0, 0 });
            (*plane)->setPosition({ -4, 0 });
            (*plane)->setZPosition(1);
        }
        whole.addChild(wholePlane);
        striped.addChild(stripedPlane);
        strips.emplace(stripedPlane, ShownWindow::of(whole.size, whole.size.width));
    }

    // Both planes changed alike, then drawn.
    template<typename Change>
    void change(Change&& change)
    {
        change(*wholePlane);
        change(*stripedPlane);
        strips->sync();
    }

    Scene whole { { 292, 400 } };
    Scene striped { { 292, 400 } };
    std::shared_ptr<SpriteNode> wholePlane;
    std::shared_ptr<SpriteNode> stripedPlane;
    std::optional<PlaneStrips> strips;
};

Image drawnInto(Scene& scene, Renderer& renderer, Image& kept)
{
    EXPECT_TRUE(renderer.render(scene, { kept.pixels.data(), kept.width, kept.height, std::size_t(kept.width) * 4, PixelOrder::rgba, true }, 1).ok());
    return kept;
}

// The bands show what the plane would, byte for byte, as it drifts (bands of one colour a row
// resting while they span the view, and following when they would not), is tinted, gets a picture
// of its own size baked from another, and finally one of another size, which it draws whole again.
TEST(PlaneStrips, ShowWhatThePlaneWould)
{
    TwinPlanes planes;
    ASSERT_GT(planes.strips->bands().size(), 1u);
    EXPECT_EQ(planes.stripedPlane->parent(), nullptr);
    Renderer wholeRenderer;
    Renderer stripedRenderer;
    Image wholeKept = Image::blank(292, 400);
    Image stripedKept = Image::blank(292, 400);
    std::function<void(SpriteNode&)> changes[] = {
        [](SpriteNode&) {},
        [](SpriteNode& plane) { plane.setPosition({ -3, 0 }); },
        [](SpriteNode& plane) { plane.setPosition({ -5, 0 }); },
        [](SpriteNode& plane) { plane.setPosition({ -12, 0 }); },
        [](SpriteNode& plane) { plane.setPosition({ -4, 0 }); },
        [](SpriteNode& plane) {
            plane.setColor({ 0.2, 0.1, 0.4, 1 });
            plane.setColorBlendFactor(0.4);
        },
        [](SpriteNode& plane) { plane.setAlpha(0.6); },
        [](SpriteNode& plane) { plane.setTexture(Texture::make(hills({ 120, 80, 60, 255 }))); },
        [](SpriteNode& plane) { plane.setPosition({ -6, 2 }); },
        [](SpriteNode& plane) { plane.setTexture(Texture::make(Image::blank(hillsWidth / 2, hillsHeight))); },
        [](SpriteNode& plane) { plane.setSize({ hillsWidth / 2.0, hillsHeight }); },
    };
    int step = 0;
    for (const auto& change : changes) {
        planes.change(change);
        ASSERT_EQ(drawnInto(planes.striped, stripedRenderer, stripedKept), drawnInto(planes.whole, wholeRenderer, wholeKept)) << "step " << step;
        ++step;
    }
    EXPECT_EQ(planes.stripedPlane->parent(), &planes.striped) << "the plane itself draws a picture of another size";
}

// A plane that drifts by a pixel over a kept picture is drawn again where its edges moved, not
// over the wide stretches of one colour.
TEST(PlaneStrips, ADriftOfAPixelRedrawsOnlyTheEdges)
{
    TwinPlanes planes;
    Renderer renderer;
    Image kept = Image::blank(292, 400);
    drawnInto(planes.striped, renderer, kept);
    planes.change([](SpriteNode& plane) { plane.setPosition({ -3, 0 }); });
    drawnInto(planes.striped, renderer, kept);
    long long damaged = 0;
    for (const PixelBox& box : renderer.lastDamage())
        damaged += box.area();
    EXPECT_GT(damaged, 0);
    EXPECT_LT(damaged, 292 * 400 / 8);
}

}
}
