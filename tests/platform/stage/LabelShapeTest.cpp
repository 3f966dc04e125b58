#include "StageFixture.h"

#include "platform/stage/LabelNode.h"
#include "platform/stage/ShapeNode.h"

using namespace dioravel;
using namespace dioravel::testing;

namespace {

// Columns of the image with any non-background pixel: first and one past the last.
std::pair<int, int> inkColumns(const Image& image)
{
    int first = image.width, end = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (pixelAt(image, x, y) != black) {
                first = std::min(first, x);
                end = std::max(end, x + 1);
            }
        }
    }
    return { first, end };
}

}

TEST(StageLabel, DrawsTextPlacedByItsAlignment)
{
    using Alignment = LabelNode::HorizontalAlignment;
    struct Case {
        Alignment alignment;
        bool inkLeftOfX;
        bool inkRightOfX;
    };
    for (auto c : { Case { Alignment::left, false, true }, Case { Alignment::right, true, false }, Case { Alignment::center, true, true } }) {
        auto scene = blackScene(120, 30);
        auto label = std::make_shared<LabelNode>("Wanderer");
        label->setFontSize(10);
        label->setFontColor({ 0.98, 0.96, 0.86, 1 });
        label->setHorizontalAlignmentMode(c.alignment);
        label->setPosition({ 60, 10 });
        scene->addChild(label);
        Image image = renderAt(*scene, 120, 30);
        auto [first, end] = inkColumns(image);
        ASSERT_LT(first, end) << "no ink";
        EXPECT_EQ(first < 60, c.inkLeftOfX) << int(c.alignment);
        EXPECT_EQ(end > 60, c.inkRightOfX) << int(c.alignment);
        // Eight bold glyphs at 10 pixels an em are about 6 pixels apart.
        EXPECT_GT(end - first, 40);
        EXPECT_LT(end - first, 52);
        if (c.alignment == Alignment::center) {
            EXPECT_LE(std::abs((first + end) / 2 - 60), 2);
        }
    }
}

TEST(StageLabel, InkSitsOnTheBaselineInTheFontColour)
{
    auto scene = blackScene(40, 30);
    auto label = std::make_shared<LabelNode>("H");
    label->setFontSize(20);
    label->setFontColor({ 1, 0, 0, 1 });
    label->setPosition({ 20, 10 });
    scene->addChild(label);
    Image image = renderAt(*scene, 40, 30);
    int top = image.height, bottom = 0;
    bool fullInk = false;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            Pixel p = pixelAt(image, x, y);
            if (p == black)
                continue;
            EXPECT_EQ(p.g, 0);
            fullInk = fullInk || p == red;
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
        }
    }
    EXPECT_TRUE(fullInk);
    // Baseline at scene y 10 is image row 20; a capital H rises about 15 pixels from it.
    EXPECT_EQ(bottom, 20);
    EXPECT_NEAR(top, 5, 2);
}

// A line along pixel edges covers the pixels a sprite of the line's width centred on it covers:
// those on its left and above.
TEST(StageLabel, FileNamesCannotHideOrReorderTheirCharacters)
{
    auto drawn = [](const std::string& text) {
        auto scene = blackScene(160, 20);
        auto label = std::make_shared<LabelNode>(text);
        label->setFontSize(10);
        label->setHorizontalAlignmentMode(LabelNode::HorizontalAlignment::left);
        label->setPosition({ 2, 6 });
        scene->addChild(label);
        return renderAt(*scene, 160, 20);
    };
    // The override shows as a stand-in where it stands, and the letters after it keep their order.
    Image overridden = drawn("photo\u202Egnp.exe");
    EXPECT_EQ(overridden, drawn("photo\u2B1Agnp.exe"));
    EXPECT_NE(drawn("report\u200B.txt"), drawn("report.txt"));
}

TEST(StageShape, StrokesCoverPixelsOnOneSideOfAnEdge)
{
    auto scene = blackScene(4, 4);
    // A step: along y = 1 from x 0 to 2, up to y = 3, on to x = 4.
    auto path = ShapeNode::polyline({ { 0, 1 }, { 2, 1 }, { 2, 3 }, { 4, 3 } });
    path->setStrokeColor({ 1, 0, 0, 1 });
    scene->addChild(path);
    Image image = renderAt(*scene, 4, 4);
    const char* expected[] = {
        "..##",
        ".#..",
        "##..",
        "....",
    };
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(pixelAt(image, x, y), expected[y][x] == '#' ? red : black) << x << "," << y;
    }
}

TEST(StageShape, ClosedShapesFillInsideTheStroke)
{
    auto scene = blackScene(6, 6);
    auto box = ShapeNode::rect({ 1, 1, 4, 4 });
    box->setStrokeColor({ 1, 0, 0, 1 });
    box->setFillColor({ 0, 0, 1, 1 });
    scene->addChild(box);
    Image image = renderAt(*scene, 6, 6);
    EXPECT_EQ(pixelAt(image, 2, 2), blue);
    EXPECT_EQ(pixelAt(image, 1, 4), red);
    EXPECT_EQ(pixelAt(image, 0, 0), black);

    auto ring = ShapeNode::ellipse({ -10, -4, 20, 8 });
    EXPECT_EQ(ring->points().size(), 64u);
    Renderer renderer;
    auto image2 = renderer.image(*ring);
    ASSERT_TRUE(image2.ok());
    EXPECT_EQ(image2->width, 22); // -10.5 ... 10.5 widened to whole units
    EXPECT_EQ(pixelAt(*image2, 10, 4), clear);
}

// The face is monospace, so the width counts characters: UTF-8 sequences are one character each
// and a broken byte is one replacement character.
TEST(StageLabel, WidthCountsCharactersOfUtf8Text)
{
    Renderer renderer;
    auto widthOf = [&](const char* text) {
        LabelNode label(text);
        label.setFontSize(12);
        auto image = renderer.image(label);
        return image.ok() ? image->width : -1;
    };
    int two = widthOf("ab");
    ASSERT_GT(two, 0);
    EXPECT_EQ(widthOf("\xC3\xA9\xC3\xA9"), two); // two e-acute
    EXPECT_EQ(widthOf("\xE2\x9C\x93z"), two); // a check mark and z
    EXPECT_EQ(widthOf("a\xFF"), two); // a broken byte
    EXPECT_EQ(widthOf("abcd"), 2 * two);
}

// Colour emoji keep their own colours whatever the label's colour; the label's alpha fades them.
TEST(StageLabel, ColourEmojiKeepTheirColours)
{
    auto yellowest = [](double alpha) {
        auto scene = blackScene(40, 30);
        auto label = std::make_shared<LabelNode>("\U0001F600");
        label->setFontSize(20);
        label->setFontColor({ 1, 1, 1, alpha });
        label->setPosition({ 20, 10 });
        scene->addChild(label);
        Image image = renderAt(*scene, 40, 30);
        int best = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                Pixel p = pixelAt(image, x, y);
                best = std::max(best, std::min<int>(p.r, p.g) - p.b);
            }
        }
        return best;
    };
    int opaque = yellowest(1);
    EXPECT_GT(opaque, 120);
    EXPECT_LT(yellowest(0.5), opaque * 3 / 4);
}
