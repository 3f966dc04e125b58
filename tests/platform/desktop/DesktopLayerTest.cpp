#include "platform/desktop/DesktopLayer.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/FolderWatch.h"
#include "platform/desktop/IconArt.h"
#include "platform/desktop/Thumbnails.h"
#include "platform/display/View.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/display/headless/HeadlessWindow.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/runloop/WorkerPool.h"
#include "platform/stage/PixelMath.h"
#include "platform/stage/Scene.h"
#include "platform/stage/SpriteNode.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace dioravel;
using dioravel::test::TempFolder;
using dioravel::testing::writeFile;

namespace {

constexpr double frameInterval = 1.0 / View::maxFramesPerSecond;

// A 400 x 300 screen at scale 2 showing a still scene, with the Desktop's icons over it. The
// grid has two rows: its first slots are (336, 252), (336, 148), (240, 252).
struct DesktopView : ::testing::Test {
    VirtualClock clock { 10 };
    MainQueue queue { clock };
    WorkerPool pool { queue, 0 };
    TempFolder desktopFolder;
    TempFolder home;
    Screen screen { { 0, 0, 400, 300 }, { 0, 0, 400, 300 }, 2, "headless-0" };
    HeadlessDisplay display { queue, { screen } };
    std::unique_ptr<Window> window = display.makeWindow(screen);
    std::shared_ptr<Scene> scene = std::make_shared<Scene>(Size { 400, 300 });
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<Thumbnails> thumbnails;
    std::unique_ptr<DesktopLayer> layer;
    std::vector<std::filesystem::path> opened;
    std::unique_ptr<DesktopInput> input;

    void SetUp() override
    {
        scene->backgroundColor = { 0.2, 0.5, 0.3, 1 };
        writeFile(desktopFolder / "notes.txt", "n");
        std::filesystem::create_directory(desktopFolder / "Docs");
    }
    void open()
    {
        desktop = std::make_unique<Desktop>(DesktopFolder(desktopFolder.path()),
            std::make_unique<DesktopPositions>(home / "positions.json"),
            Desktop::Services { [this] { return std::vector<Screen> { screen }; }, {}, {}, {} });
        thumbnails = std::make_unique<Thumbnails>(pool, [this](const std::string& name) { desktop->touch(name); });
        layer = std::make_unique<DesktopLayer>(*desktop, *thumbnails, screen);
        input = std::make_unique<DesktopInput>(*desktop, [this](const std::filesystem::path& item) { opened.push_back(item); });
        window->view().addLayer(layer.get());
        window->orderFront();
        window->view().presentScene(scene);
        queue.advance(frameInterval);
    }
    void TearDown() override
    {
        if (layer)
            window->view().removeLayer(layer.get());
    }
    const Image& frame() { return static_cast<HeadlessWindow&>(*window).lastFrame(); }
    // The scene drawn whole, with every icon's picture laid over it once, pixel by pixel.
    Image expected()
    {
        // A renderer of its own: the view's would then draw its next frame whole, so a frame
        // drawn from what it kept would never be compared with a full redraw.
        const View& view = window->view();
        Image image = *Renderer().render(*view.scene(), view.pixelWidth(), view.pixelHeight(), view.zoom());
        for (const DesktopIcon& icon : desktop->icons()) {
            const Image* thumbnail = icon.kind == IconKind::image
                ? thumbnails->get(desktop->folder() / icon.name, icon.modified, IconArt::iconPixels(screen.backingScaleFactor))
                : nullptr;
            Image picture = IconArt::draw({ icon.name, icon.kind, thumbnail, desktop->selected() == icon.name }, screen.backingScaleFactor);
            PixelBox at = layer->boxOf(icon.centre);
            for (int y = std::max(at.top, 0); y < std::min(at.bottom, image.height); ++y) {
                for (int x = std::max(at.left, 0); x < std::min(at.right, image.width); ++x)
                    PixelMath::blend<BlendMode::alpha>(picture.pixel(x - at.left, y - at.top), image.pixel(x, y));
            }
        }
        return image;
    }
    void click(Point at, int count = 1) { input->press({ at, Click::Button::Left, count }); }
};

}

TEST_F(DesktopView, IconsAreDrawnOverTheSceneAsAFullRedrawWouldDrawThem)
{
    open();
    EXPECT_EQ(frame(), expected());
    // Docs is first: a folder's blue inside its square; the scene's green far from any icon.
    PixelBox docs = layer->boxOf({ 336, 252 });
    const std::uint8_t* inside = frame().pixel(docs.left + 96, docs.top + 80);
    EXPECT_GT(inside[2], 180);
    EXPECT_EQ(frame().pixel(10, 10)[1], 128);
}

TEST_F(DesktopView, AChangedFolderRedrawsOnlyTheIconsThatChanged)
{
    open();
    writeFile(desktopFolder / "zebra.png", "not really a picture");
    desktop->reload();
    std::vector<PixelBox> damage;
    layer->takeDamage(damage);
    // The new icon lands in the third slot; nothing else moves.
    EXPECT_EQ(damage, (std::vector<PixelBox> { layer->boxOf({ 240, 252 }) }));

    desktop->reload();
    queue.advance(frameInterval);
    EXPECT_EQ(frame(), expected());

    std::filesystem::rename(desktopFolder / "notes.txt", desktopFolder / "renamed.txt");
    desktop->reload();
    queue.drain();
    queue.advance(frameInterval);
    EXPECT_EQ(frame(), expected());
}

TEST_F(DesktopView, PressSelectsDragMovesAndKeepsAndDoubleClickOpens)
{
    open();
    click({ 336, 148 });
    EXPECT_EQ(desktop->selected(), "notes.txt");
    queue.advance(frameInterval);
    EXPECT_EQ(frame(), expected());

    // Within the slop nothing moves.
    input->drag({ PointerDrag::Phase::moved, { 339, 148 } });
    EXPECT_FALSE(input->dragging());
    input->drag({ PointerDrag::Phase::moved, { 300, 120.4 } });
    EXPECT_TRUE(input->dragging());
    EXPECT_EQ(desktop->position("notes.txt"), (Point { 300, 120 }));
    EXPECT_FALSE(desktop->positions().position("notes.txt"));
    queue.advance(frameInterval);
    EXPECT_EQ(frame(), expected());
    input->drag({ PointerDrag::Phase::released, { 200, 100 } });
    EXPECT_EQ(desktop->positions().position("notes.txt"), (Point { 200, 100 }));
    EXPECT_EQ(DesktopPositions(home / "positions.json").position("notes.txt"), (Point { 200, 100 }));
    queue.advance(frameInterval);
    EXPECT_EQ(frame(), expected());

    click({ 200, 100 });
    click({ 200, 100 }, 2);
    EXPECT_EQ(opened, (std::vector<std::filesystem::path> { desktopFolder / "notes.txt" }));
    // A press on empty Desktop clears the selection.
    click({ 20, 20 });
    EXPECT_EQ(desktop->selected(), std::nullopt);
    click({ 20, 20 }, 2);
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(DesktopView, PicturesShowTheirThumbnailOnceMade)
{
    Image picture = Image::blank(40, 20);
    for (std::size_t i = 0; i < picture.pixels.size(); i += 4) {
        picture.pixels[i] = 250;
        picture.pixels[i + 3] = 255;
    }
    ASSERT_TRUE(ImageIO::writePng(desktopFolder / "red.png", picture));
    open();
    queue.drain();
    queue.advance(frameInterval);
    EXPECT_EQ(frame(), expected());
    // The picture's middle, inside the third slot's icon square: red, fitted to 128 x 64 pixels.
    PixelBox red = layer->boxOf({ 240, 252 });
    const std::uint8_t* middle = frame().pixel(red.left + 96, red.top + 64);
    EXPECT_EQ(middle[0], 250);
    EXPECT_EQ(middle[1], 0);
}

// The scene changes under the icons every frame: each frame, drawn from what the last one kept,
// still shows what a full redraw shows while an icon is selected, dragged, and removed.
TEST_F(DesktopView, IconsOverAChangingSceneStayExactAsTheyChange)
{
    // A striped bar that runs right along the icons' top row, under Docs and notes' new place:
    // as it moves, every pixel under it changes.
    Image stripes = Image::blank(30, 1);
    for (int x = 0; x < 30; ++x) {
        std::uint8_t* pixel = stripes.pixel(x, 0);
        pixel[0] = std::uint8_t(x % 3 * 120);
        pixel[1] = std::uint8_t(x % 2 * 200);
        pixel[3] = 255;
    }
    auto bar = std::make_shared<SpriteNode>(Texture::make(std::move(stripes)), Size { 30, 60 });
    bar->setPosition({ 220, 240 });
    scene->addChild(bar);
    open();
    const std::function<void()> changes[] = {
        [&] {},
        [&] { click({ 336, 252 }); },
        [&] { input->drag({ PointerDrag::Phase::moved, { 300, 250 } }); },
        [&] { input->drag({ PointerDrag::Phase::released, { 280, 240 } }); },
        [&] { click({ 20, 20 }); },
        [&] {
            std::filesystem::remove(desktopFolder / "notes.txt");
            desktop->reload();
            queue.drain();
        },
    };
    for (int f = 0; f < 60; ++f) {
        bar->setPosition({ bar->position().x + 3, bar->position().y });
        if (f % 10 == 5)
            changes[std::size_t(f / 10)]();
        queue.advance(frameInterval);
        ASSERT_EQ(frame(), expected()) << "frame " << f;
    }
}

TEST(FolderWatch, ReportsChangesOnceTheySettle)
{
    VirtualClock clock;
    MainQueue queue { clock };
    TempFolder folder;
    int reports = 0;
    FolderWatch watch(queue, folder.path(), [&] { ++reports; });
    ASSERT_TRUE(watch.watching());
    writeFile(folder / "a.txt", "a");
    std::filesystem::rename(folder / "a.txt", folder / "b.txt");
    queue.runOnce(1);
    queue.advance(FolderWatch::settleDelay / 2);
    EXPECT_EQ(reports, 0);
    queue.advance(FolderWatch::settleDelay);
    EXPECT_EQ(reports, 1);
}

// A folder that is not there yet is found by the events of the folders above it, with no virtual
// time passing: no timer looks for it, so a program waiting for its Desktop wakes for nothing.
TEST(FolderWatch, FindsAFolderThatComesLaterWithoutLookingAgain)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        const char* folder;
        std::function<void(const fs::path& root)> before; // what is there when the watch starts
        std::vector<std::function<void(const fs::path& root)>> steps; // each then settles in turn
    };
    const auto make = [](const char* name) { return [name](const fs::path& root) { fs::create_directory(root / name); }; };
    const Case cases[] = {
        { "made", "later", nullptr, { make("later") } },
        { "made with the folders above it at once", "a/b/c", nullptr,
            { [](const fs::path& root) { fs::create_directories(root / "a" / "b" / "c"); } } },
        { "made a level at a time", "a/b/c", nullptr, { make("a"), make("a/b"), make("a/b/c") } },
        { "moved into place", "later", nullptr,
            { make("elsewhere"), [](const fs::path& root) { fs::rename(root / "elsewhere", root / "later"); } } },
        { "removed and made again", "later", make("later"),
            { [](const fs::path& root) { fs::remove(root / "later"); }, make("later") } },
        { "the folder above it removed first", "a/later", make("a"),
            { [](const fs::path& root) { fs::remove(root / "a"); }, make("a"), make("a/later") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualClock clock;
        MainQueue queue { clock };
        TempFolder root;
        if (c.before)
            c.before(root.path());
        int reports = 0;
        FolderWatch watch(queue, root.path() / c.folder, [&] { ++reports; });
        EXPECT_EQ(watch.watching(), fs::is_directory(root.path() / c.folder));
        for (const auto& step : c.steps) {
            step(root.path());
            // Events take a moment to arrive; time stands still meanwhile.
            while (queue.runOnce(0.05) > 0) {
            }
        }
        EXPECT_TRUE(watch.watching());
        EXPECT_EQ(queue.now(), 0);
        queue.advance(FolderWatch::settleDelay);
        EXPECT_EQ(reports, 1);

        // Once found it tells of its entries.
        writeFile(root.path() / c.folder / "a.txt", "a");
        queue.runOnce(1);
        queue.advance(FolderWatch::settleDelay);
        EXPECT_EQ(reports, 2);
    }
}
