#include "core/Errands/ErrandOverlays.h"
#include "platform/stage/LabelNode.h"
#include "platform/stage/SpriteNode.h"
#include "tests/core/Errands/ErrandFixture.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

using test::screenAt;

struct TwoScreens {
    AvatarSet avatar = test::testAvatar();
    ErrandOverlays layers { { { screenAt(0, 100, 100), 3 }, { screenAt(100, 100, 100), 2 } }, avatar };

    const ErrandOverlay& at(int i) const { return *layers.overlays()[std::size_t(i)]; }
    ErrandOverlay& at(int i) { return *layers.overlays()[std::size_t(i)]; }
};

TEST(ErrandOverlays, DrawsOnTheOneScreenThatHoldsThePointAtWholeArtPixels)
{
    struct Case {
        Point feet;
        int overlay;
        Point drawn; // in the overlay's own points
    };
    const Case cases[] {
        { { 10, 0 }, 0, { 9, 0 } }, // 3 art pixels of 3 points
        { { 11, 0 }, 0, { 12, 0 } },
        { { 0, 0 }, 0, { 0, 0 } }, // the left and bottom edges belong to the screen
        { { 100, 5 }, 1, { 0, 6 } }, // the right edge belongs to the neighbour
        { { 250, 50 }, 0, { 249, 51 } }, // on no screen: the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.feet.x << "," << c.feet.y);
        TwoScreens two;
        two.layers.placePose(c.feet, -1, two.avatar.frames(AvatarAnim::idle).front());
        const ErrandOverlay& shown = two.at(c.overlay);
        const ErrandOverlay& other = two.at(1 - c.overlay);
        EXPECT_FALSE(shown.avatar().isHidden());
        EXPECT_TRUE(other.avatar().isHidden());
        EXPECT_EQ(shown.avatar().position(), c.drawn);
        EXPECT_EQ(shown.avatar().xScale(), -shown.artScale());
        EXPECT_EQ(two.layers.artScale(c.feet), shown.artScale());
    }
}

TEST(ErrandOverlays, CrossingToAnotherScreenMovesTheAvatarAndTheGhostThere)
{
    TwoScreens two;
    two.layers.placeAvatar({ 50, 50 }, 1, 0);
    two.layers.placeGhost(Point { 50, 50 });
    two.layers.placeAvatar({ 150, 50 }, 1, 1);
    two.layers.placeGhost(Point { 150, 50 });
    EXPECT_TRUE(two.at(0).avatar().isHidden());
    EXPECT_TRUE(two.at(0).ghost().isHidden());
    EXPECT_FALSE(two.at(1).avatar().isHidden());
    EXPECT_FALSE(two.at(1).ghost().isHidden());
    two.layers.placeGhost(std::nullopt);
    EXPECT_TRUE(two.at(1).ghost().isHidden());
}

TEST(ErrandOverlays, RunFramesLeadAndBobCarryFramesDip)
{
    TwoScreens two;
    // Frame 17 of 8 is frame 1, with a bob of round(2 sin(pi / 4)) = 1 art pixel, one pixel ahead.
    two.layers.placeAvatar({ 30, 30 }, 1, 17);
    EXPECT_EQ(two.at(0).avatar().texture(), two.avatar.frames(AvatarAnim::run)[1]);
    EXPECT_EQ(two.at(0).avatar().position(), (Point { 33, 33 }));

    struct Case {
        int frames;
        std::vector<int> dips;
    };
    for (const Case& c : { Case { 6, { 0, 3 } }, Case { 3, { 0, 1, 2 } } }) {
        AvatarSet avatar = test::testAvatar();
        avatar.actions[AvatarAction::carry] = test::clip(c.frames, 0, 8);
        ErrandOverlays layers { { { screenAt(0, 100, 100), 3 } }, avatar };
        std::vector<int> dips;
        for (int frame = 0; frame < c.frames; ++frame) {
            layers.placeCarrying({ 30, 30 }, 1, frame);
            if (layers.overlays()[0]->avatar().position().y < 30)
                dips.push_back(frame);
        }
        EXPECT_EQ(dips, c.dips) << c.frames << " frames";
    }
}

TEST(ErrandOverlays, WithoutRunFramesTheAvatarStaysAsItWas)
{
    AvatarSet avatar = test::testAvatar();
    avatar.anims[std::size_t(AvatarAnim::run)].clear();
    ErrandOverlays layers { { { screenAt(0), 2 } }, avatar };
    layers.placeAvatar({ 30, 30 }, 1, 3);
    layers.placeCarrying({ 30, 30 }, 1, 3);
    EXPECT_TRUE(layers.overlays()[0]->avatar().isHidden());
}

TEST(ErrandOverlays, ArtScalesThatAreNotPositiveNumbersAreHeldAtTheLeast)
{
    AvatarSet avatar = test::testAvatar();
    for (double scale : { 0.0, -2.0, std::nan("") }) {
        ErrandOverlays layers { { { screenAt(0), scale } }, avatar };
        EXPECT_EQ(layers.artScale({ 1, 1 }), ErrandOverlay::minArtScale);
        layers.placeAvatar({ 7, 7 }, 1, 0);
        const Point drawn = layers.overlays()[0]->avatar().position();
        EXPECT_TRUE(std::isfinite(drawn.x) && std::isfinite(drawn.y));
    }
}

TEST(ErrandOverlays, GhostPicturesFitInto64PointsWithTheirNameBelow)
{
    struct Case {
        int width;
        int height;
        Size shown;
    };
    for (const Case& c : { Case { 128, 32, { 64, 16 } }, Case { 16, 16, { 64, 64 } }, Case { 30, 90, { 21, 64 } } }) {
        TwoScreens two;
        Image image = Image::blank(c.width, c.height);
        two.at(0).setGhost(&image, "a");
        const auto& children = two.at(0).ghost().children();
        ASSERT_EQ(children.size(), 3u);
        auto* picture = dynamic_cast<SpriteNode*>(children[0].get());
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->size(), c.shown);
        EXPECT_DOUBLE_EQ(picture->alpha(), 0.85);
        EXPECT_TRUE(dynamic_cast<LabelNode*>(children[2].get()));
    }
    // The label's plate is at least 24 points wide, else 12 wider than the label.
    TwoScreens two;
    Image image = Image::blank(8, 8);
    for (std::string name : { "a", "a rather long file name.txt" }) {
        two.at(0).setGhost(&image, name);
        const auto& children = two.at(0).ghost().children();
        auto* plate = dynamic_cast<SpriteNode*>(children[1].get());
        double label = children[2]->frame().width;
        EXPECT_DOUBLE_EQ(plate->size().width, std::max(24.0, label + 12)) << name;
        EXPECT_DOUBLE_EQ(plate->size().height, 17);
    }
    // An empty picture leaves an empty ghost, without a label.
    Image empty;
    two.at(0).setGhost(&empty, "a");
    EXPECT_TRUE(two.at(0).ghost().children().empty());
    two.layers.setGhostScale(0, 0);
    EXPECT_DOUBLE_EQ(two.at(0).ghost().xScale(), 0.01);
    EXPECT_DOUBLE_EQ(two.at(0).ghost().alpha(), 0);
}

TEST(ErrandOverlays, APatchLivesOnTheScreenOfItsCentreOnly)
{
    TwoScreens two;
    two.layers.setPatch(nullptr, Color::black(), Rect { 10, 10, 20, 20 }, "A");
    ASSERT_TRUE(two.at(0).patch("A"));
    EXPECT_EQ(two.at(0).patch("A")->position(), (Point { 10, 10 }));
    // Moved to the other screen with its id.
    two.layers.setPatch(nullptr, Color::black(), Rect { 120, 10, 20, 20 }, "A");
    EXPECT_FALSE(two.at(0).patch("A"));
    ASSERT_TRUE(two.at(1).patch("A"));
    EXPECT_EQ(two.at(1).patch("A")->position(), (Point { 20, 10 }));
    // A centre on no screen, or no rectangle: gone everywhere.
    two.layers.setPatch(nullptr, Color::black(), Rect { 500, 500, 20, 20 }, "A");
    EXPECT_FALSE(two.at(1).patch("A"));
    two.layers.setPatch(nullptr, Color::black(), Rect { 10, 10, 20, 20 }, "B");
    two.layers.setPatch(nullptr, Color::black(), std::nullopt, "B");
    EXPECT_FALSE(two.at(0).patch("B"));
    // hide() leaves no patch for the next errand.
    two.layers.setPatch(nullptr, Color::black(), Rect { 10, 10, 20, 20 }, "A");
    two.layers.hide();
    EXPECT_FALSE(two.at(0).patch("A"));
}

// The layer's pixels over a plain grey buffer of one 100 x 100 point screen at 2 pixels a point.
struct Canvas {
    Image image = Image::blank(200, 200);
    Canvas()
    {
        for (std::size_t p = 0; p < image.pixels.size(); p += 4) {
            image.pixels[p] = image.pixels[p + 1] = image.pixels[p + 2] = 100;
            image.pixels[p + 3] = 255;
        }
    }
    DeviceBuffer buffer() { return { image.pixels.data(), 200, 200, 200 * 4, PixelOrder::rgba, true }; }
    // Device pixel (x, y), rows from the top.
    Pixel at(int x, int y) const
    {
        const std::uint8_t* p = &image.pixels[(std::size_t(y) * 200 + x) * 4];
        return { p[0], p[1], p[2], p[3] };
    }
};

TEST(ErrandOverlay, DrawsPatchAvatarAndGhostInOrderAndOnlyWhatChanged)
{
    AvatarSet avatar = test::testAvatar();
    Screen screen = screenAt(0, 100, 100);
    screen.backingScaleFactor = 2;
    ErrandOverlays layers { { { screen, 1 } }, avatar };
    ErrandOverlay& layer = *layers.overlays()[0];
    Canvas canvas;
    std::vector<PixelBox> boxes;

    layers.raise();
    layers.setPatch(nullptr, Color { 0, 0, 1, 1 }, Rect { 10, 60, 20, 20 }, "A");
    // The avatar's 4 x 6 cell with its feet at (20, 70): points 18...22 across, 70...76 up.
    layers.placePose({ 20, 70 }, 1, avatar.frames(AvatarAnim::run)[0]);
    layer.takeDamage(boxes);
    ASSERT_FALSE(boxes.empty());
    layer.draw(canvas.buffer(), boxes);
    // Patch: points 10...30 across, 60...80 up, so device rows 40...80 from the top.
    EXPECT_EQ(canvas.at(22, 78), (Pixel { 0, 0, 255, 255 }));
    // The avatar over it: device x 36...44, rows 48...60 from the top.
    EXPECT_EQ(canvas.at(40, 50), (Pixel { 10, 0, 0, 255 }));
    // Outside both: untouched.
    EXPECT_EQ(canvas.at(100, 100), (Pixel { 100, 100, 100, 255 }));

    // Nothing changed: nothing to draw.
    boxes.clear();
    layers.placePose({ 20, 70 }, 1, avatar.frames(AvatarAnim::run)[0]);
    layer.takeDamage(boxes);
    EXPECT_TRUE(boxes.empty());

    // The avatar moves: its old and new boxes only, not the patch.
    layers.placePose({ 60, 70 }, 1, avatar.frames(AvatarAnim::run)[0]);
    layer.takeDamage(boxes);
    long long area = 0;
    for (const PixelBox& box : boxes)
        area += box.area();
    EXPECT_EQ(area, 2 * 8 * 12);

    // The ghost: a 16 x 16 red picture shown 64 x 64 at 0.85 over the grey, its name on a dark
    // plate below. Centred at (50, 60) points: device x 36...164, rows 16...144 from the top.
    Image red = Image::blank(16, 16);
    for (std::size_t p = 0; p < red.pixels.size(); p += 4) {
        red.pixels[p] = 255;
        red.pixels[p + 3] = 255;
    }
    layers.setGhost(&red, "notes.txt");
    layers.placeGhost(Point { 50, 60 });
    boxes.clear();
    layer.takeDamage(boxes);
    layer.draw(canvas.buffer(), boxes);
    // 0.85 of red over 0.15 of the grey.
    EXPECT_EQ(canvas.at(100, 80), (Pixel { 232, 15, 15, 255 }));
    // The plate, 42 points below the centre (row 164), left of the label's text: darker than
    // the grey.
    EXPECT_LT(canvas.at(30, 164).r, 100);

    // Hidden, it covers nothing and gives back the boxes it drew.
    boxes.clear();
    layers.hide();
    layer.takeDamage(boxes);
    EXPECT_FALSE(boxes.empty());
    EXPECT_FALSE(layer.covers(boxes));
}

// One 100-point screen at two pixels a point, drawn whole over a grey world.
struct OneScreenAt2x {
    static Screen screen()
    {
        Screen screen = screenAt(0, 100, 100);
        screen.backingScaleFactor = 2;
        return screen;
    }

    AvatarSet avatar = test::testAvatar();
    ErrandOverlays layers { { { screen(), 1 } }, avatar };

    Canvas drawn()
    {
        ErrandOverlay& layer = *layers.overlays()[0];
        Canvas canvas;
        std::vector<PixelBox> boxes { { 0, 0, 200, 200 } };
        layer.takeDamage(boxes);
        layer.draw(canvas.buffer(), boxes);
        return canvas;
    }
};

// The world walks the avatar behind a roof: the overlay, drawn above the whole world, shows none of
// the avatar where the world stands in front of it, also in the clip frames played where the walk
// ended, and all of it once it runs over the Desktop elsewhere.
TEST(ErrandOverlay, HidesTheAvatarWhereTheWorldStandsInFrontOfIt)
{
    OneScreenAt2x f;
    AvatarSet& avatar = f.avatar;
    ErrandOverlays& layers = f.layers;
    // The roof over the avatar's legs: points 10...30 across, 60...73 up, half a point a pixel.
    ErrandCover roof { { 10, 60, 20, 13 }, 40, 26, std::vector<std::uint8_t>(40 * 26, 255) };
    const TexturePtr frame = avatar.frames(AvatarAnim::run)[0];
    const Pixel body { 10, 0, 0, 255 };
    const Pixel world { 100, 100, 100, 255 };
    // Device rows from the top: the avatar's 70...76 points up are rows 48...60, the roof's top at row 54.
    auto drawn = [&] { return f.drawn(); };
    layers.raise();

    layers.placeWorldPose({ 20, 70 }, 1, frame, roof);
    Canvas behind = drawn();
    EXPECT_EQ(behind.at(40, 50), body) << "the head above the roof";
    EXPECT_EQ(behind.at(40, 55), world) << "the legs behind it";
    EXPECT_EQ(behind.at(40, 59), world);

    layers.placePose({ 20, 70 }, 1, avatar.frames(AvatarAnim::idle).front());
    EXPECT_EQ(drawn().at(40, 57), world) << "a clip frame where the walk ended";

    layers.placePose({ 60, 70 }, 1, frame);
    EXPECT_EQ(drawn().at(120, 57), body) << "over the Desktop, away from the world's pose";
    layers.placeWorldPose({ 20, 70 }, 1, frame, std::nullopt);
    EXPECT_EQ(drawn().at(40, 57), body) << "nothing in front";
}

// At night the world blues and darkens its avatar; the overlay lays the same tint on its drawing,
// on the world's poses and on its own run frames alike, until another errand brings another.
TEST(ErrandOverlay, DrawsTheAvatarInTheWorldsLight)
{
    OneScreenAt2x f;
    ErrandOverlays& layers = f.layers;
    auto drawn = [&] { return f.drawn(); };
    const TexturePtr frame = f.avatar.frames(AvatarAnim::run)[0];
    layers.raise();
    // rgb' = mix(rgb, tint, f): the body's (10, 0, 0) half way to (0, 0, 102).
    layers.setAvatarTint({ 0, 0, 0.4, 0.5 });
    layers.placeWorldPose({ 20, 70 }, 1, frame, std::nullopt);
    EXPECT_EQ(drawn().at(40, 50), (Pixel { 5, 0, 51, 255 })) << "the world's pose";
    layers.placeAvatar({ 60, 70 }, 1, 0);
    EXPECT_EQ(drawn().at(122, 50), (Pixel { 5, 0, 51, 255 })) << "a run frame over the Desktop";
    layers.setAvatarTint(Tint::neutral());
    layers.placeWorldPose({ 20, 70 }, 1, frame, std::nullopt);
    EXPECT_EQ(drawn().at(40, 50), (Pixel { 10, 0, 0, 255 })) << "a daylight world";
}

}
}
