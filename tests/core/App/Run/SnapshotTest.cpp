/*
 * Runs a whole wallpaper session on headless screens under a virtual clock and checks what the
 * snapshot leaves behind: the exit status, the last log lines and the written PNG. A test sets
 * content and options first, because launch() builds the delegate from them, then advances the
 * queue to AppDelegate::snapshotDelay and only afterwards reads the results. Images are compared
 * either with the window's last frame or as one colour per 4-point column. The last two tests need
 * no delegate and call SnapshotFilter directly on a scene or a string.
 */
#include "tests/core/App/Run/RecordedParts.h"
#include "tests/core/App/Run/WallpaperFixture.h"

#include "core/App/Run/SnapshotFilter.h"
#include "platform/image/Image.h"
#include "platform/stage/Scene.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

namespace dioravel::testing {
namespace {

using Lines = std::vector<std::string>;

constexpr Color green { 0, 1, 0, 1 };
constexpr Color red { 1, 0, 0, 1 };
constexpr Color grey { 0.5, 0.5, 0.5, 1 };
constexpr Color yellow { 1, 1, 0, 1 };
constexpr Color magenta { 1, 0, 1, 1 };

// Changes the node it is given and returns the same pointer, so a call can be nested inside
// addChild.
std::shared_ptr<Node> tagged(std::shared_ptr<Node> node, std::string_view layer, double z)
{
    node->userData[std::string(Node::layerKey)] = std::string(layer);
    node->zPosition = z;
    return node;
}

// Columns 4 points wide across a 32 x 20 scene: ground (z 0), avatar (z 4), two untagged
// sprites (z 2), an effects container (z 10) holding a small sprite and a tint over the whole
// view, and a ui column (z 20).
void layeredContent(Scene& scene)
{
    double height = scene.size.height;
    // Eight points make two of the 4-point columns that columns() reads, so an unfiltered picture
    // has green at indexes 0 and 1 and red at 2 and 3.
    scene.addChild(tagged(column(green, 0, 8, height), "ground", 0));
    scene.addChild(tagged(column(red, 8, 8, height), "avatar", 4));
    // Two separate nodes with the same depth and no layer: the filter's log line is expected to
    // count them together as "2 x untagged SpriteNode z2".
    for (double x : { 16, 20 }) {
        auto untagged = column(grey, x, 4, height);
        untagged->zPosition = 2;
        scene.addChild(untagged);
    }
    // The children keep zPosition 0 and get their depth from this container, so a band of -5 to 5
    // drops them although their own value lies inside it.
    auto effects = tagged(std::make_shared<Node>(), "effects", 10);
    effects->addChild(column(yellow, 24, 4, height));
    // Spans the full scene width, which is what makes the layer filter treat it as a view-wide
    // grade. The expected log line names z0, its own zPosition, not the container's 10.
    auto tint = column({ 1, 1, 1, 0.25 }, 0, scene.size.width, height);
    effects->addChild(tint);
    scene.addChild(effects);
    scene.addChild(tagged(column(magenta, 28, 4, height), "ui", 20));
}

// The colour of each 4-point column of the first screen's picture, read in its middle row.
std::vector<Pixel> columns(const Image& image)
{
    std::vector<Pixel> colours;
    // Starts at 2 to read the inside of each column, away from its edges: at scale 1 a width of 32
    // gives x = 2, 6, ... 30, eight colours.
    for (int x = 2; x < image.width; x += 4) {
        const std::uint8_t* p = image.pixel(x, image.height / 2);
        colours.push_back({ p[0], p[1], p[2], p[3] });
    }
    return colours;
}

// What a filtered snapshot holds where no kept node was drawn: the scene's background is gone too.
const Pixel clear {};
const Pixel G { 0, 255, 0, 255 };
const Pixel R { 255, 0, 0, 255 };
const Pixel Y { 255, 255, 0, 255 };
// Half of 255 is 127.5, and the expected byte is that rounded up.
const Pixel E { 128, 128, 128, 255 };
const Pixel M { 255, 0, 255, 255 };

class Snapshot : public WallpaperTest {
protected:
    // Runs before each test body, so a test can still replace content or options as long as it
    // does so before launch().
    void SetUp() override
    {
        content = layeredContent;
        options.snapshot = output;
    }

    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed read is recorded
    // as a test failure and an empty image is handed back.
    Image written()
    {
        auto image = ImageIO::read(output);
        EXPECT_TRUE(image.ok());
        return image.ok() ? *image : Image {};
    }

    // Can be initialised from folder because the fixture's base class members are constructed
    // first.
    std::filesystem::path output = folder / "shot.png";
};

TEST_F(Snapshot, WritesTheFirstWindowAfterThreeSecondsAndEnds)
{
    content = [](Scene& scene) { scene.addChild(column(red, 4, 8, scene.size.height)); };
    AppDelegate& app = launch();
    // The run ends by itself: nothing to stop with Ctrl+C.
    EXPECT_EQ(log.lines.back(), "Dioravel running.");
    // Stops a hundredth of a second short of the delay to show that neither the file nor the exit
    // status comes early; the next advance covers the rest.
    queue.advance(AppDelegate::snapshotDelay - 0.01);
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_FALSE(app.exitStatus());

    queue.advance(0.01);
    EXPECT_EQ(app.exitStatus(), 0);
    EXPECT_EQ(log.lines.back(), "wrote " + output.string());
    // What the screen shows, and goes on showing: no frame follows the snapshot.
    EXPECT_EQ(written(), headless(0).lastFrame());
    // Counted after the run has ended, so another second on the virtual clock must leave it
    // unchanged.
    auto frames = app.windows()[0]->skView().frameCount();
    queue.advance(1.0);
    EXPECT_EQ(app.windows()[0]->skView().frameCount(), frames);
}

// The run does not end while the voice test's sentence is being judged, as when a slow start
// brings both the voice test's time and the snapshot's at once: the outcome is told first.
TEST_F(Snapshot, WaitsForTheVoiceTestsOutcome)
{
    struct Case {
        const char* name;
        double judgedAt; // seconds after the launch
    } cases[] = {
        { "judged before the snapshot's time", AppDelegate::snapshotDelay - 0.5 },
        { "judged after it", AppDelegate::snapshotDelay + 1.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases write the same path. Without this, the second would find the first one's
        // picture and fail the check that nothing is written yet.
        std::filesystem::remove(output);
        Calls calls;
        RecordedVoice voice(calls);
        services.voice = &voice;
        options.voiceTest = "what a day";
        AppDelegate& app = launch();
        queue.advance(c.judgedAt);
        // Stops here if no callback was set, since the test calls it below to deliver the outcome.
        ASSERT_TRUE(voice.judged);
        EXPECT_FALSE(app.exitStatus());
        EXPECT_FALSE(std::filesystem::exists(output));

        voice.judged();
        // Judged 1 second late, the snapshot is already due and the run ends inside judged().
        // Judged 0.5 seconds early, the run goes on and the advance below supplies the missing
        // 0.5.
        const bool due = c.judgedAt >= AppDelegate::snapshotDelay;
        EXPECT_EQ(app.exitStatus().has_value(), due) << "taken once judged, not before its time";
        // The late case would give -1.0 here; the clamp turns it into an advance of zero.
        queue.advance(std::max(0.0, AppDelegate::snapshotDelay - c.judgedAt));
        EXPECT_EQ(app.exitStatus(), 0);
        EXPECT_EQ(log.lines.back(), "wrote " + output.string());
    }
}

TEST_F(Snapshot, AFailedWriteOrNoWindowEndsWithStatusOne)
{
    struct Case {
        const char* name;
        std::filesystem::path output;
        std::vector<Screen> screens;
        std::string reason; // the line after "snapshot failed"
    } cases[] = {
        { "a file for a folder", folder / "defaults.json" / "shot.png", headlessScreens("32x20@1"), "cannot make folder " + (folder / "defaults.json").string() },
        { "folder in the way", folder.path(), headlessScreens("32x20@1"), "cannot write " + folder.path().string() },
        { "no screen", folder / "shot.png", {}, "no window" },
    };
    // The first case needs defaults.json to be there as a plain file, so that no folder can be
    // made at that path.
    defaults.setBoolean("written", true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options.snapshot = c.output;
        // Replaces the fixture's two screens before the delegate is built; the last case passes an
        // empty list and so gets no window.
        display.setScreens(c.screens);
        AppDelegate& app = launch();
        queue.advance(AppDelegate::snapshotDelay);
        EXPECT_EQ(app.exitStatus(), 1);
        ASSERT_GE(log.lines.size(), 2u);
        EXPECT_EQ(log.lines[log.lines.size() - 2], "snapshot failed");
        // Compares only the beginning, so the logged line may go on after the expected reason.
        EXPECT_TRUE(log.lines.back().starts_with(c.reason)) << log.lines.back();
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "shot.png"));
}

TEST_F(Snapshot, FiltersByDepthBandAndLayer)
{
    // Expected colours run left to right, one per column. Band ends are inclusive: 20 to 30 keeps
    // the ui column at exactly 20. With both filters set, the band 0 to 5 has already dropped the
    // effects at depth 10, so their layer finds nothing and no grade is reported.
    struct Case {
        const char* name;
        std::optional<SnapshotFilter::ZBand> band;
        std::optional<std::string> layer;
        std::vector<Pixel> expected;
        Lines hidden;
    } cases[] = {
        { "band", SnapshotFilter::ZBand { -5, 5 }, {}, { G, G, R, R, E, E, clear, clear }, {} },
        { "band at the top", SnapshotFilter::ZBand { 20, 30 }, {},
            { clear, clear, clear, clear, clear, clear, clear, M }, {} },
        { "avatar layer", {}, "avatar", { clear, clear, R, R, clear, clear, clear, clear },
            { "hidden: 2 x untagged SpriteNode z2" } },
        { "effects layer leaves the grade out", {}, "effects", { clear, clear, clear, clear, clear, clear, Y, clear },
            { "hidden: 2 x untagged SpriteNode z2", "hidden: 1 x view-wide grade, left out: z0" } },
        { "band first, then the layer", SnapshotFilter::ZBand { 0, 5 }, "effects",
            { clear, clear, clear, clear, clear, clear, clear, clear }, { "hidden: 2 x untagged SpriteNode z2" } },
        { "a layer nobody has", {}, "weather", { clear, clear, clear, clear, clear, clear, clear, clear },
            { "hidden: 2 x untagged SpriteNode z2" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigns both parts at once, so a band or layer from the previous case does not carry
        // over.
        options.snapshotFilter = { c.band, c.layer };
        log.lines.clear();
        AppDelegate& app = launch();
        queue.advance(AppDelegate::snapshotDelay);
        // Must stop on failure: the output path is shared, and reading on could compare the
        // previous case's picture.
        ASSERT_EQ(app.exitStatus(), 0);
        EXPECT_EQ(columns(written()), c.expected);
        Lines expectedLines = c.hidden;
        expectedLines.push_back("wrote " + output.string());
        // Looks at the tail of the log only: with two hidden lines, the last three lines must be
        // those two in order and then "wrote". The cast keeps the iterator arithmetic signed.
        EXPECT_EQ(Lines(log.lines.end() - long(expectedLines.size()), log.lines.end()), expectedLines);
    }
}

TEST_F(Snapshot, AMultiplyingEffectIsAGradeWhateverItsSize)
{
    content = [](Scene& scene) {
        auto effects = tagged(std::make_shared<Node>(), "effects", 0);
        auto shade = column(yellow, 0, 4, scene.size.height);
        // At 4 of 32 points this is far from view-wide, so the blend mode alone must get it left
        // out; its red sibling with the default mode stays.
        shade->blendMode = BlendMode::multiply;
        effects->addChild(shade);
        effects->addChild(column(red, 4, 4, scene.size.height));
        scene.addChild(effects);
    };
    options.snapshotFilter.layer = "effects";
    AppDelegate& app = launch();
    queue.advance(AppDelegate::snapshotDelay);
    ASSERT_EQ(app.exitStatus(), 0);
    auto colours = columns(written());
    EXPECT_EQ(colours[0], clear);
    EXPECT_EQ(colours[1], R);
}

TEST_F(Snapshot, UnfilteredKeepsTheBackground)
{
    AppDelegate& app = launch();
    queue.advance(AppDelegate::snapshotDelay);
    ASSERT_EQ(app.exitStatus(), 0);
    Image image = written();
    // Index 7 is read at x = 30, in the ui column. At depth 20 it lies above the tint at 10, so
    // its magenta is not lightened.
    EXPECT_EQ(columns(image)[7], M);
    EXPECT_EQ(image.pixel(0, 0)[3], 255);
}

TEST(SnapshotFilter, AContainerStaysForWhatItHoldsAndHiddenNodesStayHidden)
{
    Scene scene({ 32, 20 });
    auto container = column(red, 0, 4, 20);
    container->zPosition = 50;
    auto inside = column(green, 4, 4, 20);
    // Depths add up along the tree: 50 - 45 = 5, just inside the band. The sibling stays at 50 and
    // is dropped, while the container, itself at 50, is kept for this child.
    inside->zPosition = -45;
    auto outside = column(green, 8, 4, 20);
    container->addChild(inside);
    container->addChild(outside);
    auto hidden = column(green, 12, 4, 20);
    // Its depth of 0 is within the band, so only this flag can exclude it.
    hidden->isHidden = true;
    scene.addChild(container);
    scene.addChild(hidden);

    SnapshotFilter filter { SnapshotFilter::ZBand { -5, 5 }, std::nullopt };
    auto selection = filter.select(scene);
    auto kept = [&](const Node& node) { return selection.filter.keep(node, {}); };
    EXPECT_TRUE(kept(*container));
    EXPECT_TRUE(kept(*inside));
    EXPECT_FALSE(kept(*outside));
    EXPECT_FALSE(kept(*hidden));
}

TEST(SnapshotFilter, ReadsADepthBandOfExactlyTwoNumbers)
{
    using Band = std::optional<SnapshotFilter::ZBand>;
    // Text is split at commas, and blank or non-numeric pieces are skipped before counting:
    // "3,x,4" still gives two numbers. "5 4" is not one number, so "5 4,1" leaves only the 1 and
    // gives no band.
    struct Case {
        const char* text;
        Band band;
    } cases[] = {
        { "-5,5", SnapshotFilter::ZBand { -5, 5 } },
        { " -5 ,\t5 ", SnapshotFilter::ZBand { -5, 5 } },
        { "0.25,,1e1", SnapshotFilter::ZBand { 0.25, 10 } },
        { "3,x,4", SnapshotFilter::ZBand { 3, 4 } },
        { "5", std::nullopt },
        { "a,b", std::nullopt },
        { "1,2,3", std::nullopt },
        { "", std::nullopt },
        { "5 4,1", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SnapshotFilter::parseZBand(c.text), c.band) << c.text;
}

}
}
