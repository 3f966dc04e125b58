/*
 * Drives the studio page in Chromium through WebDriver and checks what the page shows and, where
 * an action should reach further, what the program then holds in its settings, key store, world
 * folder and rendered wallpaper. The fixture saves a generated world before the shared browser
 * fixture is set up, so the tests find it among the others, and takes it away again afterwards.
 * Page steps run in a lambda given to inBrowser; values needed later leave it through captured
 * references, and checks on the program's own state follow the call.
 */
#include "core/HalfWorld/Foundation/WorldLibrary.h"
#include "tests/core/App/StudioBrowserFixture.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace dioravel;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The studio's Desktop page in the browser, with a made world on offer.
class StudioPageInBrowser : public dioravel::testing::StudioBrowserFixture {
protected:
    void SetUp() override
    {
        // A skip or a failed save leaves SetUp before the base SetUp has run. GoogleTest then
        // passes over the test body but still calls TearDown.
        if (auto missing = test::WebDriver::missing())
            GTEST_SKIP() << "Browser tests need Chromium: " << *missing;
        WorldSpec made = WorldSpec::village();
        made.id = "tide-pools";
        made.name = "Tide pools";
        made.layout = WorldSpec::Layout::generated;
        ASSERT_TRUE(WorldLibrary::save(made).ok());
        StudioBrowserFixture::SetUp();
    }
    void TearDown() override
    {
        WorldLibrary::remove("tide-pools");
        StudioBrowserFixture::TearDown();
    }

    // Renders the first window and takes its first pixel for the whole wallpaper, scaling each
    // byte to 0..1, so 51 becomes 0.2. A failed or empty render gives a default Color instead of a
    // read from an empty buffer. At least one window must exist.
    Color wallpaperColour()
    {
        Result<Image> picture = delegate->windows().front()->skView().render();
        if (!picture || picture->pixels.empty())
            return {};
        const std::uint8_t* pixel = picture->pixels.data();
        return { pixel[0] / 255.0, pixel[1] / 255.0, pixel[2] / 255.0, pixel[3] / 255.0 };
    }
};

TEST_F(StudioPageInBrowser, ShowsTheWorldsAndSwitchesPages)
{
    // Stays -1 when the page set no mark, which fails the check after the browser run.
    double firstState = -1;
    inBrowser([&](test::WebDriver& browser) {
        EXPECT_EQ(browser.script("return document.getElementById('names').textContent;"), "Village \u00b7 Placeholder");
        // Arrays compare in order, so this also fixes the made world's place between arctic and
        // lake.
        EXPECT_EQ(browser.script("return [...document.querySelectorAll('.world')].map(w => w.dataset.id);"),
            (json { "village", "arctic", "tide-pools", "lake" }));
        EXPECT_EQ(browser.script("return document.querySelector('.world.showing').dataset.id;"), "village");
        // An image that failed to load also counts as complete; only a natural width above 0 shows
        // that it has a picture.
        EXPECT_TRUE(browser.waitFor("return [...document.querySelectorAll('.world img')].every(i => i.complete && i.naturalWidth > 0);"))
            << "every pill has its picture";
        json mark = browser.script("const m = performance.getEntriesByName('first-state')[0]; return m ? m.startTime : -1;");
        firstState = mark.is_number() ? mark.get<double>() : -1;
        EXPECT_TRUE(shot(browser, "desktop"));

        browser.click(*browser.find("#tab-mood"));
        EXPECT_TRUE(browser.waitFor("return !document.getElementById('page-mood').hidden && document.getElementById('page-desktop').hidden;"));
        EXPECT_TRUE(shot(browser, "mood"));
        browser.click(*browser.find("#tab-desktop"));
        EXPECT_TRUE(browser.waitFor("return !document.getElementById('page-desktop').hidden;"));
        // Rounded first, so a body laid out at 479.6 pixels still counts as 480.
        EXPECT_EQ(browser.script("return Math.round(document.body.getBoundingClientRect().width) >= 480;"), true);
    });
    EXPECT_GT(firstState, 0);
    std::cout << "first state event painted " << firstState << " ms after navigation\n";
}

TEST_F(StudioPageInBrowser, ChoosingAWorldChangesTheWallpaper)
{
    // The starting colour is checked too, or the last check could pass on a wallpaper that was
    // arctic all along.
    EXPECT_EQ(wallpaperColour(), dioravel::testing::worldColour("village"));
    inBrowser([&](test::WebDriver& browser) {
        browser.click(*browser.find(".world[data-id='arctic']"));
        EXPECT_TRUE(browser.waitFor("return document.querySelector('.world.showing').dataset.id === 'arctic';"));
        EXPECT_EQ(browser.script("return document.getElementById('names').textContent;"), "Arctic \u00b7 Placeholder");
        EXPECT_TRUE(shot(browser, "chosen"));
    });
    EXPECT_EQ(defaults.string(WallpaperWorld::worldKey), "arctic");
    EXPECT_EQ(wallpaperColour(), dioravel::testing::worldColour("arctic"));
}

TEST_F(StudioPageInBrowser, AMadeWorldIsDeletedFromItsMenu)
{
    inBrowser([&](test::WebDriver& browser) {
        // dispatchEvent runs the listeners before it returns, so the menu's state is read at once,
        // without waitFor.
        browser.script("const pill = document.querySelector(\".world[data-id='arctic']\");"
                       "pill.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, clientX: 200, clientY: 120 }));");
        EXPECT_EQ(browser.script("return document.getElementById('menu').hidden;"), true) << "a built-in world has no menu";
        browser.script("const pill = document.querySelector(\".world[data-id='tide-pools']\");"
                       "pill.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, clientX: 200, clientY: 120 }));");
        EXPECT_EQ(browser.script("return document.getElementById('menu').textContent;"), "Delete Tide pools");
        EXPECT_TRUE(shot(browser, "delete-menu"));
        browser.click(*browser.find("#menu li"));
        EXPECT_TRUE(browser.waitFor("return !document.querySelector(\".world[data-id='tide-pools']\");"));
    });
    EXPECT_FALSE(fs::exists(WorldLibrary::folder() / "tide-pools.json"));
}

TEST_F(StudioPageInBrowser, AKeyIsEnteredAndRemovedAndTheSetupChecksShow)
{
    // Must be text the page would not contain by itself, because the test searches the whole
    // markup for it.
    constexpr const char* value = "sk-page-test-value-42";
    json setup;
    inBrowser([&](test::WebDriver& browser) {
        setup = browser.script("return [...document.querySelectorAll('#setup .row')].map(r => r.dataset.check);");
        browser.click(*browser.find("[data-key='ANTHROPIC_API_KEY'] button"));
        auto field = browser.find("[data-key='ANTHROPIC_API_KEY'] input[type='password']");
        // A failed ASSERT leaves only the lambda; the checks below the browser run still happen.
        ASSERT_TRUE(field);
        browser.type(*field, value);
        EXPECT_TRUE(shot(browser, "key-entry"));
        // The row's first button, which opened the field before, now saves what was typed.
        browser.click(*browser.find("[data-key='ANTHROPIC_API_KEY'] button"));
        EXPECT_TRUE(browser.waitFor("return document.querySelector(\"[data-key='ANTHROPIC_API_KEY']\").textContent.includes('Replace');"));
        EXPECT_EQ(browser.script("return document.documentElement.outerHTML.includes(arguments[0]);", { value }), false)
            << "the page never holds the saved key";
        EXPECT_TRUE(shot(browser, "key-saved"));
        browser.click(*browser.find("[data-key='ANTHROPIC_API_KEY'] button:last-of-type"));
        EXPECT_TRUE(browser.waitFor("return document.querySelector(\"[data-key='ANTHROPIC_API_KEY']\").textContent.includes('Add key');"));
    });
    EXPECT_EQ(setup, (json { "display", "sound", "microphone", "model-server", "key" }));
    EXPECT_EQ(keys.value("ANTHROPIC_API_KEY"), std::nullopt);
    EXPECT_TRUE(fs::exists(keys.file()));
}

}
