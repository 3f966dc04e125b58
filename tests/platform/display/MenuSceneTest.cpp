#include "platform/display/MenuScene.h"
#include "platform/stage/Renderer.h"
#include "platform/stage/Scene.h"
#include "platform/text/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dioravel {
namespace {

constexpr int zoom = 2;

MenuItem entry(std::string title, bool enabled = true)
{
    MenuItem item;
    item.title = std::move(title);
    item.action = [] {};
    item.enabled = enabled;
    return item;
}

std::vector<MenuItem> sample()
{
    MenuItem world;
    world.title = "World";
    world.submenu = [] { return std::vector<MenuItem> { entry("Village") }; };
    MenuItem checked = entry("Soundtrack");
    checked.checked = true;
    MenuItem label;
    label.title = "Nothing to do";
    return { entry("Open Studio"), checked, MenuItem::line(), world, entry("Quit Others", false), label };
}

Pixel at(const Image& image, int x, int y)
{
    const std::uint8_t* p = image.pixel(x, y);
    return { p[0], p[1], p[2], p[3] };
}

// Rows are found by their device pixels; a separator, a disabled entry and one that does nothing
// never light, and lighting the lit row again changes nothing.
TEST(MenuScene, RowsAreFoundByPixelAndOnlyChoosableOnesLight)
{
    MenuScene menu(sample(), zoom);
    for (std::size_t i = 0; i < menu.items().size(); ++i) {
        PixelBox box = menu.itemBox(i);
        EXPECT_EQ(menu.itemAt(box.left + 1, box.top), i);
        EXPECT_EQ(menu.itemAt(box.right - 1, box.bottom - 1), i);
        if (i > 0) {
            EXPECT_EQ(box.top, menu.itemBox(i - 1).bottom);
        }
    }
    EXPECT_FALSE(menu.itemAt(-1, menu.itemBox(0).top));
    EXPECT_FALSE(menu.itemAt(0, menu.itemBox(0).top - 1));
    EXPECT_FALSE(menu.itemAt(menu.pixelWidth(), menu.itemBox(0).top));

    struct Case {
        std::size_t index;
        bool lights;
    };
    for (Case c : { Case { 0, true }, Case { 1, true }, Case { 2, false }, Case { 3, true }, Case { 4, false },
             Case { 5, false } }) {
        menu.highlight(std::nullopt);
        EXPECT_EQ(menu.highlight(c.index), c.lights) << c.index;
        EXPECT_EQ(menu.highlighted().has_value(), c.lights) << c.index;
    }
    EXPECT_TRUE(menu.highlight(0));
    EXPECT_FALSE(menu.highlight(0));
    EXPECT_TRUE(menu.highlight(std::nullopt));
}

// The lit row is drawn in its own colour, and going back to none draws the menu as it was.
TEST(MenuScene, TheLitRowIsDrawnAndPutBack)
{
    MenuScene menu(sample(), zoom);
    Renderer renderer;
    auto draw = [&] {
        auto image = renderer.render(*menu.scene(), menu.pixelWidth(), menu.pixelHeight(), zoom);
        EXPECT_TRUE(image.ok());
        return image.ok() ? *image : Image {};
    };
    Image plain = draw();
    ASSERT_EQ(plain.width, menu.pixelWidth());
    PixelBox row = menu.itemBox(0);
    // Left of the text, inside the frame.
    int x = 6 * zoom;
    int y = (row.top + row.bottom) / 2;
    menu.highlight(0);
    Image lit = draw();
    EXPECT_NE(at(lit, x, y), at(plain, x, y));
    EXPECT_EQ(at(lit, x, menu.itemBox(1).top + 1), at(plain, x, menu.itemBox(1).top + 1));
    menu.highlight(std::nullopt);
    EXPECT_EQ(draw(), plain);
}

// A made world's name can be any length: the menu keeps its first characters, whole.
TEST(MenuScene, LongTitlesEndInAnEllipsis)
{
    std::string longName;
    for (int i = 0; i < 50; ++i)
        longName += "e\u0301";
    longName += "ab";
    MenuScene menu({ entry(longName), entry("Short") }, zoom);
    const std::string& title = menu.items()[0].title;
    EXPECT_EQ(Text::graphemeCount(title), MenuScene::maxTitleCharacters);
    EXPECT_EQ(title.substr(title.size() - 3), "\u2026");
    EXPECT_EQ(title.substr(0, 3), "e\u0301");
    EXPECT_EQ(menu.items()[1].title, "Short");
    MenuScene longer({ entry(longName + longName), entry("Short") }, zoom);
    EXPECT_EQ(longer.pixelWidth(), menu.pixelWidth()) << "however long the name";
}

}
}
