/*
 * Checks what KestrowMap makes of a campus folder: the building list, the picture cut to the map's
 * height, the scaled copies and preview, the sway mask, and where a map point lands on a screen.
 * Most tests write a small folder with campusFolder, add the image files they need, and then load
 * the map, so files that load should see have to be written first. Failures come in two strengths:
 * readPlaces returns an error that names the file, while load falls back to defaults and logs.
 * Sway masks are built on a pool without threads, so callers get them when the queue is drained.
 */
#include "core/Campus/KestrowMap.h"
#include "core/HalfWorld/Baked/BakedWorlds.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/runloop/WorkerPool.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace dioravel;

namespace {

namespace fs = std::filesystem;

// The first two names differ only in letter case, which makes the order of the list matter for
// lookups. The third has a letter outside ASCII, and "note" is a key the reader has to pass over.
const std::string twoBuildings = R"({"image": [400, 300], "buildings": [
    {"name": "Harlow Hall", "x": 120.5, "y": 80, "w": 40, "h": 30.0},
    {"name": "harlow hall", "x": 10, "y": 20, "w": 4, "h": 3},
    {"name": "Édifice Nord", "x": 300, "y": 250, "w": 50, "h": 20}], "note": "ignored"})";

// Writes no picture, so a test that needs one adds it afterwards. The path below the temp folder
// is one that BakedWorlds finds when given the temp folder itself.
fs::path campusFolder(const test::TempFolder& temp, const std::string& buildings)
{
    fs::path folder = temp / "worlds/kestrow-campus";
    fs::create_directories(folder);
    dioravel::testing::writeFile(folder / "manifest.json", "{}");
    dioravel::testing::writeFile(folder / KestrowMap::buildingsName, buildings);
    return folder;
}

// Each row's first pixel holds the row number (modulo 256), so a crop shows which rows were kept.
Image numberedRows(int width, int height)
{
    // The number wraps at 256, so row 299 holds 43.
    Image image = Image::blank(width, height);
    for (int y = 0; y < height; ++y)
        image.pixel(0, y)[3] = 255, image.pixel(0, y)[0] = std::uint8_t(y);
    return image;
}

}

// The list writes 40 without and 30.0 with a decimal point; both are read as whole numbers. The
// fraction in x, 120.5, is kept.
TEST(KestrowMapTest, ReadsBuildingsInFileOrder)
{
    test::TempFolder temp;
    auto places = KestrowMap::readPlaces(campusFolder(temp, twoBuildings) / KestrowMap::buildingsName);
    ASSERT_TRUE(places) << places.error().message;
    EXPECT_EQ(places->size, (Size { 400, 300 }));
    ASSERT_EQ(places->buildings.size(), 3u);
    EXPECT_EQ(places->buildings[0], (KestrowMap::Building { "Harlow Hall", 120.5, 80, 40, 30 }));
}

// Each text has one fault, and the message must name both the file and the place of the fault.
// Positions may have fractions but a width of 12.5 may not, and 1e12 is whole yet still refused as
// a width, so the size has an upper limit too.
TEST(KestrowMapTest, AnyBadPartFailsTheWholeFile)
{
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        { R"({"image": [400, 300, 0], "buildings": []})", "3 entries" },
        { R"({"image": [400], "buildings": []})", "1 entries" },
        { R"({"image": [400, 0], "buildings": []})", "positive whole" },
        { R"({"image": [400.5, 300], "buildings": []})", "positive whole" },
        { R"({"buildings": []})", "\"image\" is missing" },
        { R"({"image": [400, 300]})", "\"buildings\" is missing" },
        { R"({"image": [400, 300], "buildings": [{"name": "A", "x": 1, "y": 2, "w": 12.5, "h": 3}]})", "building 0: \"w\"" },
        { R"({"image": [400, 300], "buildings": [{"name": "A", "x": 1, "y": 2, "w": 12, "h": "3"}]})", "building 0: \"h\"" },
        { R"({"image": [400, 300], "buildings": [{"name": "A", "x": 1, "y": 2, "w": 1e12, "h": 3}]})", "building 0: \"w\"" },
        { R"({"image": [400, 300], "buildings": [{"name": "A", "y": 2, "w": 1, "h": 3}]})", "building 0: \"x\"" },
        { R"({"image": [400, 300], "buildings": [{"x": 1, "y": 2, "w": 1, "h": 3}]})", "building 0: \"name\"" },
        { R"({"image": [400, 300], "buildings": [7]})", "building 0: not an object" },
        { R"([1, 2])", "not a JSON object" },
        { R"({"image": [400, 300], "buildings": [)", "not valid JSON" },
    };
    for (const Case& c : cases) {
        // A new folder for each row, so that no row reads the file of the one before.
        test::TempFolder temp;
        fs::path file = campusFolder(temp, c.text) / KestrowMap::buildingsName;
        auto places = KestrowMap::readPlaces(file);
        ASSERT_FALSE(places) << c.text;
        EXPECT_NE(places.error().message.find(file.string()), std::string::npos) << places.error().message;
        EXPECT_NE(places.error().message.find(c.reason), std::string::npos) << places.error().message;
    }
}

TEST(KestrowMapTest, ABadOrMissingFolderGivesTheDefaults)
{
    test::TempFolder temp;
    // Building A is well formed and only the image size is wrong. If A could still be found, part
    // of a bad file would have been used.
    fs::path folder = campusFolder(temp, R"({"image": [400, 300, 0], "buildings": [{"name": "A", "x": 1, "y": 2, "w": 1, "h": 3}]})");
    test::CapturedLog log;
    // The log spans both rounds, the bad folder first and then no folder at all, so the count
    // below is their total.
    for (const std::optional<fs::path>& where : { std::optional(folder), std::optional<fs::path>() }) {
        KestrowMap map = KestrowMap::load(where);
        EXPECT_EQ(map.places().size, KestrowMap::defaultSize);
        EXPECT_TRUE(map.places().buildings.empty());
        EXPECT_EQ(map.building("A"), nullptr);
        EXPECT_FALSE(map.picture());
        EXPECT_FALSE(map.scaled({ 10, 10 }));
    }
    // Only the folder that exists has something wrong to report: its list and its missing picture.
    EXPECT_EQ(log.lines.size(), 2u);
}

// The whole name has to match: a trailing space is not trimmed and a first word alone finds
// nothing. The É is a capital in both the query and the name, so that row shows that the letter
// passes through unharmed while the letters around it are compared without case.
TEST(KestrowMapTest, BuildingLookupIgnoresOnlyLetterCase)
{
    test::TempFolder temp;
    KestrowMap map = KestrowMap::load(campusFolder(temp, twoBuildings));
    struct Case {
        const char* query;
        const char* found; // nullptr: none
        double x;
    };
    const Case cases[] = {
        { "HARLOW HALL", "Harlow Hall", 120.5 }, // the earlier of two that differ in case
        { "harlow hall", "Harlow Hall", 120.5 },
        { "Harlow Hall ", nullptr, 0 },
        { "Harlow", nullptr, 0 },
        { "ÉDIFICE NORD", "Édifice Nord", 300 },
    };
    for (const Case& c : cases) {
        const KestrowMap::Building* building = map.building(c.query);
        if (!c.found) {
            EXPECT_EQ(building, nullptr) << c.query;
            // Skips the checks below, which would read through a null pointer.
            continue;
        }
        ASSERT_NE(building, nullptr) << c.query;
        EXPECT_EQ(building->name, c.found);
        EXPECT_EQ(building->x, c.x);
    }
}

TEST(KestrowMapTest, PictureIsCutToTheMapHeightFromTheTop)
{
    struct Case {
        int width, height;
        int keptHeight;
    };
    // The map is 400 x 300; a picture's width is never cut.
    const Case cases[] = { { 500, 340, 300 }, { 400, 200, 200 }, { 400, 300, 300 } };
    for (const Case& c : cases) {
        test::TempFolder temp;
        fs::path folder = campusFolder(temp, twoBuildings);
        ASSERT_TRUE(ImageIO::writePng(folder / KestrowMap::pictureName, numberedRows(c.width, c.height)));
        KestrowMap map = KestrowMap::load(folder);
        ASSERT_TRUE(map.picture());
        EXPECT_EQ(map.picture()->width, c.width);
        ASSERT_EQ(map.picture()->height, c.keptHeight);
        // The last kept row tells which end was cut. With 340 rows cut to 300 it must be row 299,
        // which holds 43; cutting from the top instead would leave row 339, which holds 83.
        EXPECT_EQ(map.picture()->pixel(0, c.keptHeight - 1)[0], std::uint8_t(c.keptHeight - 1));
    }
}

TEST(KestrowMapTest, ScaledRoundsToWholePixelsOfAtLeastOne)
{
    test::TempFolder temp;
    fs::path folder = campusFolder(temp, twoBuildings);
    ASSERT_TRUE(ImageIO::writePng(folder / KestrowMap::pictureName, numberedRows(400, 300)));
    KestrowMap map = KestrowMap::load(folder);
    struct Case {
        Size size;
        int width, height;
    };
    // 0.4 would round to 0 and is raised to 1, 200.5 rounds up to 201 and 99.49 down to 99. The
    // last size does not have the picture's proportions and is met exactly, so scaling may
    // stretch.
    const Case cases[] = { { { 0.4, 0.4 }, 1, 1 }, { { 200.5, 99.49 }, 201, 99 }, { { 800, 150 }, 800, 150 } };
    for (const Case& c : cases) {
        auto scaled = map.scaled(c.size);
        ASSERT_TRUE(scaled);
        EXPECT_EQ(scaled->width, c.width);
        EXPECT_EQ(scaled->height, c.height);
    }
}

// The larger of the two ratios of screen to map sets the scale. For 2560 x 1440 that is 2560 /
// 4120, which makes the picture 1513.63 high; the 73.63 too many are split, so the top edge lies
// at -36.82.
TEST(KestrowMapTest, ScreenPointFillsTheScreenKeepingTheAspect)
{
    KestrowMap map = KestrowMap::load(std::nullopt); // 4120 x 2436
    struct Case {
        const char* name;
        Rect frame; // y up, the primary screen 1440 high
        Point mapPoint;
        Point expected; // top-left global, y down
    };
    // The third screen stands on top of the primary one, so its upper edge is at 1440 - (1440 +
    // 1080) = -1080, and half its overhang of 55.22 lifts the map's corner to about -1107.6. The
    // narrow screen takes its scale from the height, which makes the picture 2435.47 wide and puts
    // its left edge 717.73 beyond the screen's.
    const Case cases[] = {
        // Scale 0.62136: the picture overhangs vertically and is cut evenly at top and bottom.
        { "primary, top-left", { 0, 0, 2560, 1440 }, { 0, 0 }, { 0, -36.82 } },
        { "primary, bottom-right", { 0, 0, 2560, 1440 }, { 4120, 2436 }, { 2560, 1476.82 } },
        { "above the primary", { 0, 1440, 1920, 1080 }, { 0, 0 }, { 0, -1107.62 } },
        // A narrow screen to the left overhangs sideways; the map's centre is the screen's.
        { "narrow, left, centre", { -1000, 0, 1000, 1440 }, { 2060, 1218 }, { -500, 720 } },
        { "off the shown part", { -1000, 0, 1000, 1440 }, { 0, 0 }, { -1717.73, 0 } },
    };
    for (const Case& c : cases) {
        Screen screen { c.frame, c.frame, 1, c.name };
        // The last argument is the height of the primary screen, needed to turn frames that count
        // upwards into points that count downwards.
        Point point = map.screenPoint(c.mapPoint.x, c.mapPoint.y, screen, 1440);
        EXPECT_NEAR(point.x, c.expected.x, 0.01) << c.name;
        EXPECT_NEAR(point.y, c.expected.y, 0.01) << c.name;
    }
}

// The same catalog is asked three times while the folder fills up, so the answer has to follow the
// disk and must not be remembered from the first call.
TEST(KestrowMapTest, AvailableNeedsTheFolderAndItsPictureFile)
{
    test::TempFolder temp;
    BakedWorlds catalog({ temp.path() });
    EXPECT_FALSE(KestrowMap::available(catalog));
    fs::path folder = campusFolder(temp, twoBuildings);
    EXPECT_FALSE(KestrowMap::available(catalog));
    // Whether the file is a readable picture plays no part.
    dioravel::testing::writeFile(folder / KestrowMap::pictureName, "not a picture");
    EXPECT_TRUE(KestrowMap::available(catalog));
}

namespace {

// A map whose sway mask is built on a pool without threads: the build runs when asked, and its
// result reaches the callers when the queue is drained.
struct SwayBuild {
    // Declared in the order of use: the queue takes the clock and the pool takes the queue.
    VirtualClock clock;
    MainQueue queue { clock };
    WorkerPool pool { queue, 0 };
};

}

// The second request arrives before the first build has been delivered and joins it. Both
// callbacks then run in the order they were made and receive the same image object, and the single
// log line confirms a single build.
TEST(KestrowMapTest, TheSwayMaskIsBuiltOnceForEveryoneWhoAsksMeanwhile)
{
    test::TempFolder temp;
    fs::path folder = campusFolder(temp, twoBuildings);
    ASSERT_TRUE(ImageIO::writePng(folder / KestrowMap::pictureName, numberedRows(400, 300)));
    KestrowMap map = KestrowMap::load(folder);
    SwayBuild build;
    test::CapturedLog log;
    std::vector<std::pair<int, std::shared_ptr<const Image>>> calls;
    map.withSwayMask(build.pool, [&](const auto& mask) { calls.emplace_back(1, mask); });
    map.withSwayMask(build.pool, [&](const auto& mask) { calls.emplace_back(2, mask); });
    EXPECT_TRUE(calls.empty());
    build.queue.drain();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].first, 1);
    EXPECT_EQ(calls[1].first, 2);
    ASSERT_TRUE(calls[0].second);
    EXPECT_EQ(calls[0].second, calls[1].second);
    EXPECT_EQ(calls[0].second->width, 400);
    EXPECT_EQ(log.lines, (std::vector<std::string> { "Kestrow map: no sway.png; building a foliage mask from the picture." }));

    // No drain follows: with the mask at hand the callback runs inside the call itself.
    map.withSwayMask(build.pool, [&](const auto& mask) { calls.emplace_back(3, mask); });
    ASSERT_EQ(calls.size(), 3u) << "a built mask is handed out at once";
    EXPECT_EQ(calls[2].second, calls[0].second);
}

TEST(KestrowMapTest, ASwayPictureIsCutAsTheMapPicture)
{
    test::TempFolder temp;
    fs::path folder = campusFolder(temp, twoBuildings);
    ASSERT_TRUE(ImageIO::writePng(folder / KestrowMap::swayName, numberedRows(500, 320)));
    KestrowMap map = KestrowMap::load(folder);
    // Opened after load, which logs the missing picture in this folder; that line must not count
    // here.
    test::CapturedLog log;
    auto mask = map.buildSwayMask();
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->width, 500);
    // The building list gives the map a height of 300, so 20 of the 320 rows go, while the width
    // of 500 stays.
    EXPECT_EQ(mask->height, 300);
    EXPECT_TRUE(log.lines.empty()) << "the campus's own mask needs no word";
}

TEST(KestrowMapTest, WithoutAnyMaskNobodyIsCalledAndTheNextAskBuildsAgain)
{
    test::TempFolder temp;
    fs::path folder = campusFolder(temp, twoBuildings);
    KestrowMap map = KestrowMap::load(folder);
    SwayBuild build;
    test::CapturedLog log;
    int calls = 0;
    // A failed build drops the callback instead of calling it with an empty mask, so a caller
    // cannot count on being called back.
    map.withSwayMask(build.pool, [&](const auto&) { ++calls; });
    build.queue.drain();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(log.lines.empty()) << "without a picture nothing is said";

    // The file is added after the map was loaded, so the second build has to look at the folder
    // again and the earlier failure must not be kept.
    ASSERT_TRUE(ImageIO::writePng(folder / KestrowMap::swayName, numberedRows(400, 300)));
    map.withSwayMask(build.pool, [&](const auto&) { ++calls; });
    build.queue.drain();
    EXPECT_EQ(calls, 1);
}

// The height follows the picture: 300 * 384 / 400 is 288, and 2436 * 384 / 4120 is 227.04, rounded
// to 227. Without a picture the preview still exists, at 384 x 216.
TEST(KestrowMapTest, ThePreviewIs384PixelsWide)
{
    struct Case {
        int width, height;
        Size preview;
    };
    const Case cases[] = { { 400, 300, { 384, 288 } }, { 4120, 2436, { 384, 227 } }, { 0, 0, { 384, 216 } } };
    for (const Case& c : cases) {
        test::TempFolder temp;
        // A map 5000 high is taller than both pictures, so neither is cut before the preview is
        // made.
        fs::path folder = campusFolder(temp, R"({"image": [5000, 5000], "buildings": []})");
        // A width of 0 stands for a campus without a picture file.
        if (c.width) {
            ASSERT_TRUE(ImageIO::writePng(folder / KestrowMap::pictureName, numberedRows(c.width, c.height)));
        }
        test::CapturedLog log;
        KestrowMap map = KestrowMap::load(folder);
        const Image& preview = map.preview();
        EXPECT_EQ((Size { double(preview.width), double(preview.height) }), c.preview) << c.width;
        // The same address on the second call means that the image is kept, so the reference stays
        // good while the map lives.
        EXPECT_EQ(&map.preview(), &preview) << "made once";
    }
}
