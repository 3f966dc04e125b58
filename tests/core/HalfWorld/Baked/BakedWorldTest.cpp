/*
 * Checks loading a baked world from a folder with a JSON manifest, a PNG picture and two
 * raw-deflated layers, and finding that folder. SyntheticWorld holds a good world in memory: a
 * test changes its fields first, then calls write, and only then loads, since the loader sees
 * nothing but the files. deflateRaw packs the layers, and one test feeds its output straight to
 * rawInflate. Later tests go through BakedWorlds, which finds the folder by an environment
 * variable or from a start folder and hands its world to WorldMap. Captured log lines tell one
 * kind of failure from another.
 */
#include "core/HalfWorld/Baked/BakedWorlds.h"
#include "core/HalfWorld/Baked/RawInflate.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "platform/files/Files.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

namespace dioravel {
namespace {

namespace fs = std::filesystem;
using test::CapturedLog;
using test::ScopedEnv;
using test::TempFolder;

// Window bits of -15 make zlib write a bare deflate stream, with no zlib header or checksum, which
// is the form rawInflate reads. deflateBound sizes the output for the worst case, so a single
// deflate call with Z_FINISH must reach Z_STREAM_END; the string is then cut to the bytes really
// written.
std::string deflateRaw(const std::vector<std::uint8_t>& data)
{
    z_stream stream {};
    EXPECT_EQ(deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&stream, uLong(data.size())), '\0');
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A 20 x 10 world with tiles of 8: the picture's colour is its column, the depth of a pixel its
// row + 100, and the walk mask open except where `blocked` says.
struct SyntheticWorld {
    static constexpr int width = 20;
    static constexpr int height = 10;
    nlohmann::json manifest {
        { "width", width },
        { "height", height },
        { "margin", 4 },
        { "tile", 8 },
        { "spawn", { 5, 6 } },
        { "focus", { 10, 5 } },
        { "crowns", { { 3, 4 }, { 1, 2, 3 } } },
        { "layers", nlohmann::json::array() },
    };
    // Round brackets matter here: they give 200 bytes of value 1, one for each pixel, while braces
    // would give a vector of just the two numbers.
    std::vector<std::uint8_t> walk = std::vector<std::uint8_t>(width * height, 1);
    std::vector<std::uint8_t> depth;
    Image picture = Image::blank(width, height);

    // Each depth is stored as two bytes, low byte first, row by row: row 3 has depth 103 and is
    // stored as 103, 0. The whole layer is 20 x 10 x 2 = 400 bytes, and one byte less makes the
    // load fail.
    SyntheticWorld()
    {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = picture.pixel(x, y);
                p[0] = std::uint8_t(x * 10), p[1] = 50, p[2] = 60, p[3] = 255;
                std::uint16_t d = std::uint16_t(y + 100);
                depth.push_back(std::uint8_t(d & 0xFF));
                depth.push_back(std::uint8_t(d >> 8));
            }
        }
    }

    // ASSERT_TRUE returns from the function it stands in, so this must return void. A failed write
    // ends only this method: the calling test goes on with whatever files it has.
    void write(const fs::path& folder) const
    {
        ASSERT_TRUE(Files::writeAtomically(folder / "manifest.json", manifest.dump()));
        ASSERT_TRUE(ImageIO::writePng(folder / "world.png", picture));
        ASSERT_TRUE(Files::writeAtomically(folder / "depth.bin", deflateRaw(depth)));
        ASSERT_TRUE(Files::writeAtomically(folder / "walk.bin", deflateRaw(walk)));
    }
};

const std::string incompleteEnd = " is incomplete or does not match its manifest";

TEST(RawInflate, InflatesWithinItsCapAndRefusesMoreOrAShortStream)
{
    std::vector<std::uint8_t> data(100000, 7);
    std::string packed = deflateRaw(data);
    auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(packed.data()), packed.size());
    EXPECT_EQ(rawInflate(bytes, data.size() + 1).value(), data);
    // The cap is the most bytes the result may have. One byte under the real 100000 gives no value
    // rather than a cut-off result, and half of the packed stream gives none even with room to
    // spare.
    EXPECT_FALSE(rawInflate(bytes, data.size() - 1));
    EXPECT_FALSE(rawInflate(bytes.first(bytes.size() / 2), data.size() + 1));
}

TEST(LoadedBakedWorld, LoadsTheLayersOfASyntheticWorld)
{
    TempFolder folder;
    SyntheticWorld synthetic;
    synthetic.manifest["background"] = "#102030";
    synthetic.write(folder.path());
    auto world = LoadedBakedWorld::load(folder.path());
    ASSERT_TRUE(world);
    EXPECT_EQ(world->width(), 20);
    EXPECT_EQ(world->height(), 10);
    EXPECT_EQ(world->margin(), 4);
    EXPECT_EQ(world->spawn(), (MapPoint { 5, 6 }));
    EXPECT_EQ(world->focus(), (MapPoint { 10, 5 }));
    ASSERT_EQ(world->crowns().size(), 1u); // the three-number entry is ignored
    EXPECT_EQ(world->crowns()[0], (MapPoint { 3, 4 }));
    // The colour is read as hexadecimal pairs, 0x10 = 16, 0x20 = 32 and 0x30 = 48, with full alpha
    // added.
    EXPECT_EQ(world->background(), (RGBA { 16, 32, 48, 255 }));
    // The layer is indexed by row * width + column, so this is row 3, column 7, with depth 3 +
    // 100. Swapped bytes would read as 26368.
    EXPECT_EQ(world->depth()[3 * 20 + 7], 103);
    EXPECT_EQ(world->image(), synthetic.picture);
    ASSERT_TRUE(world->groundTexture());
    EXPECT_EQ(world->groundTexture()->width(), 20);
    EXPECT_EQ(world->groundTexture()->filtering(), Filtering::nearest);
}

// 85 per cent of 64 pixels is 54.4, yet 54 is enough and 53 is not, so for tiles of 8 the cut lies
// between these two. The blocked pixels fill a tile from its top left: i = 0 to 7 take row 0 and
// the rest start row 1.
TEST(LoadedBakedWorld, TileGridNeedsEightyFivePercentWalkableAndDropsPartialTiles)
{
    TempFolder folder;
    SyntheticWorld synthetic;
    // Tile (0, 0) keeps 54 of 64 walkable pixels, tile (1, 0) only 53.
    for (int i = 0; i < 10; ++i)
        synthetic.walk[std::size_t(i / 8) * 20 + std::size_t(i % 8)] = 0;
    for (int i = 0; i < 11; ++i)
        synthetic.walk[std::size_t(i / 8) * 20 + 8 + std::size_t(i % 8)] = 0;
    synthetic.write(folder.path());
    auto world = LoadedBakedWorld::load(folder.path());
    ASSERT_TRUE(world);
    const auto& grid = world->tileGrid();
    // Ten rows hold one whole tile of 8; the two rows left over get no tile.
    ASSERT_EQ(grid.size(), 1u);
    ASSERT_EQ(grid[0].size(), 2u); // 20 / 8: the partial column is dropped
    EXPECT_EQ(grid[0][0], Tile::lower);
    EXPECT_EQ(grid[0][1], Tile::face);
}

// The box runs from x - hw to x + hw and from y - hh to y + hh, and the pixels its ends fall in
// count as part of it. An end at 19.0 is still column 19, while 20.0 is column 20 and outside. A
// left end of 0.2 - 0.5 = -0.3 must count as column -1; cutting it to 0 would let the box stand.
TEST(LoadedBakedWorld, CanStandReadsTheWalkMaskInsideThePicture)
{
    TempFolder folder;
    SyntheticWorld synthetic;
    synthetic.walk[5 * 20 + 10] = 0;
    synthetic.write(folder.path());
    auto world = LoadedBakedWorld::load(folder.path());
    ASSERT_TRUE(world);
    struct Case {
        double x, y, hw, hh;
        bool stands;
    } cases[] = {
        { 3, 3, 1, 1, true },
        { 10.5, 5.5, 0.2, 0.2, false }, // the blocked pixel
        { 13, 5, 1.5, 1, true }, // a box beside it
        { 18.5, 5, 0.5, 0.5, true }, // touches x = 19 from inside
        { 19.5, 5, 0.5, 0.5, false }, // one pixel further
        { 0.2, 5, 0.5, 0.5, false }, // reaches x = -1
        { 5, 9.5, 0.2, 0.6, false }, // reaches row 10
        { 25, 5, 0.5, 0.5, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(world->canStand(c.x, c.y, c.hw, c.hh), c.stands) << c.x << ", " << c.y;
}

TEST(LoadedBakedWorld, CropIsOpaqueInsideTransparentOutsideAndUnpremultiplies)
{
    TempFolder folder;
    SyntheticWorld synthetic;
    std::uint8_t* half = synthetic.picture.pixel(1, 1);
    half[0] = 60, half[1] = 30, half[2] = 0, half[3] = 128; // premultiplied (120, 60, 0) at half alpha
    synthetic.write(folder.path());
    auto world = LoadedBakedWorld::load(folder.path());
    ASSERT_TRUE(world);

    EXPECT_FALSE(world->crop(0, 0, 0, 4));
    // The cut starts at (-2, -1), so its pixel (x, y) shows picture (x - 2, y - 1), and its first
    // two columns and first row lie outside.
    auto cut = world->crop(-2, -1, 5, 4);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->pixel(0, 0)[3], 0); // outside on the left
    EXPECT_EQ(cut->pixel(4, 0)[3], 0); // outside at the top
    const std::uint8_t* inside = cut->pixel(4, 1); // picture (2, 0)
    EXPECT_EQ((std::array { inside[0], inside[1], inside[2], inside[3] }), (std::array<std::uint8_t, 4> { 20, 50, 60, 255 }));
    const std::uint8_t* translucent = cut->pixel(3, 2); // picture (1, 1)
    EXPECT_EQ(translucent[3], 255);
    // Undoing the premultiplication gives 60 * 255 / 128 = 119.5 and 30 * 255 / 128 = 59.8, hence
    // the tolerance of 1.
    EXPECT_NEAR(translucent[0], 120, 1);
    EXPECT_NEAR(translucent[1], 60, 1);

    // The optional last argument picks pixels by index: index 0 passes and stays opaque, index 1
    // fails and turns transparent though it lies inside the picture.
    auto kept = world->crop(0, 0, 4, 2, [](std::size_t index) { return index % 2 == 0; });
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->pixel(0, 0)[3], 255);
    EXPECT_EQ(kept->pixel(1, 0)[3], 0);
}

TEST(LoadedBakedWorld, PreviewIsTheFocusWindowAtTwiceThePreviewSize)
{
    TempFolder folder;
    SyntheticWorld synthetic;
    synthetic.write(folder.path());
    auto world = LoadedBakedWorld::load(folder.path());
    ASSERT_TRUE(world);
    const Image& preview = world->preview();
    ASSERT_EQ(preview.width, 768);
    ASSERT_EQ(preview.height, 432);
    // Focus (10, 5): picture (0, 0) lands at (384 - 10, 216 - 5).
    EXPECT_EQ(preview.pixel(374, 211)[3], 255);
    EXPECT_EQ(preview.pixel(373, 211)[3], 0);
    // The same address on a second call means the preview is kept by the world and not built
    // afresh.
    EXPECT_EQ(&world->preview(), &preview);
}

// A manifest that can't be used is dropped without a word, while a usable one whose files don't
// match it logs one line. `change` edits the world before it is written and `after` edits the
// written folder. Either may be empty, and calling an empty std::function throws, hence the check
// before each call.
TEST(LoadedBakedWorld, ABadManifestGivesNoWorldSilentlyAndAMismatchSaysIncomplete)
{
    struct Case {
        const char* what;
        std::function<void(SyntheticWorld&)> change;
        std::function<void(const fs::path&)> after;
        bool saysIncomplete;
    } cases[] = {
        { "spawn of three numbers", [](SyntheticWorld& w) { w.manifest["spawn"] = { 1, 2, 3 }; }, {}, false },
        { "tile 0", [](SyntheticWorld& w) { w.manifest["tile"] = 0; }, {}, false },
        { "no layers", [](SyntheticWorld& w) { w.manifest.erase("layers"); }, {}, false },
        { "picture of another size", [](SyntheticWorld& w) { w.manifest["width"] = 21; }, {}, true },
        { "depth one byte short", [](SyntheticWorld& w) { w.depth.pop_back(); }, {}, true },
        { "walk one byte long", [](SyntheticWorld& w) { w.walk.push_back(1); }, {}, true },
        { "walk file missing", {}, [](const fs::path& f) { fs::remove(f / "walk.bin"); }, true },
        { "layer outside the folder",
            [](SyntheticWorld& w) { w.manifest["layers"] = { { { "name", "depth" }, { "file", "../depth.bin" } } }; }, {}, true },
        { "layer in a subfolder",
            [](SyntheticWorld& w) { w.manifest["layers"] = { { { "name", "walk" }, { "file", "sub/walk.bin" } } }; }, {}, true },
    };
    for (const Case& c : cases) {
        TempFolder folder;
        SyntheticWorld synthetic;
        if (c.change)
            c.change(synthetic);
        synthetic.write(folder.path());
        if (c.after)
            c.after(folder.path());
        // Created only once the files are set up, so that just the loader's lines are compared.
        CapturedLog log;
        EXPECT_FALSE(LoadedBakedWorld::load(folder.path())) << c.what;
        std::vector<std::string> expected;
        if (c.saysIncomplete)
            expected.push_back("Baked world at " + folder.path().string() + incompleteEnd);
        EXPECT_EQ(log.lines, expected) << c.what;
    }
}

// A small folder may ask for a picture, layers and tile grid of gigabytes: refused, by name,
// before any layer is read.
TEST(LoadedBakedWorld, AManifestBeyondTheBoundsIsRefusedBeforeAnyLayerIsRead)
{
    // `fits` says which message is due, not whether loading works: all the cases fail to load. At
    // 4096 x 4096, tiles of 8 make 512 x 512 = 262144 tiles and pass the bounds, while tiles of 7
    // make 342225 and do not.
    struct Case {
        int width;
        int height;
        int tile;
        bool fits;
    } cases[] = {
        { 2000000000, 2000000000, 8, false },
        { 4096, 4097, 16, false }, // one row of pixels too many
        { 4096, 4096, 8, true }, // the most of both
        { 4096, 4096, 7, false }, // 585 x 585 tiles
        { 8192, 8192, 1, false }, // the largest picture, in tiles of one pixel
    };
    for (const Case& c : cases) {
        TempFolder folder;
        SyntheticWorld synthetic;
        synthetic.manifest["width"] = c.width;
        synthetic.manifest["height"] = c.height;
        synthetic.manifest["tile"] = c.tile;
        synthetic.write(folder.path());
        // With the picture gone, a case within the bounds gets as far as the files and is reported
        // incomplete. The others still report their size, which shows that the bounds are checked
        // first.
        fs::remove(folder / "world.png");
        CapturedLog log;
        EXPECT_FALSE(LoadedBakedWorld::load(folder.path()));
        ASSERT_EQ(log.lines.size(), 1u);
        const std::string start = "Baked world at " + folder.path().string() + (c.fits ? incompleteEnd : " is too large: " + (folder / "manifest.json").string() + " asks for " + std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_TRUE(log.lines[0].starts_with(start)) << log.lines[0];
    }
}

TEST(LoadedBakedWorld, LayerNamesComeFromTheManifest)
{
    TempFolder folder;
    SyntheticWorld synthetic;
    // Two entries claim the name walk and the first must win: mask.z exists after the rename but
    // other.z does not, so taking the second would fail the load. Depth has no entry and is still
    // found as depth.bin.
    synthetic.manifest["layers"] = { { { "name", "walk" }, { "file", "mask.z" } }, { { "name", "walk" }, { "file", "other.z" } } };
    synthetic.write(folder.path());
    fs::rename(folder / "walk.bin", folder / "mask.z");
    EXPECT_TRUE(LoadedBakedWorld::load(folder.path()));
}

TEST(BakedWorlds, TheThemeAppearsOnlyWhenTheFolderIsFound)
{
    TempFolder root;
    fs::path campus = root / "worlds" / "kestrow-campus";
    fs::create_directories(campus);
    SyntheticWorld().write(campus);
    fs::path deep = root / "a" / "b" / "c";
    fs::create_directories(deep);

    // Cleared first, because a value already set in the environment would decide the folder alone
    // and the search from `deep` would go untested.
    ScopedEnv unset(BakedWorlds::environmentKey, nullptr);
    // The search climbs from the start folder: a/b/c is empty, but its ancestor `root` holds
    // worlds/kestrow-campus.
    BakedWorlds found({ deep });
    EXPECT_EQ(found.locate(), campus);
    ASSERT_EQ(found.themes().size(), 1u);
    EXPECT_EQ(found.themes()[0].id(), "kestrow");
    EXPECT_EQ(found.themes()[0].spec.palette.background, (RGBA { 62, 74, 46, 255 }));

    BakedWorlds elsewhere({ TempFolder().path() });
    EXPECT_TRUE(elsewhere.themes().empty());
    EXPECT_FALSE(elsewhere.world(WorldSpec::kestrow()));

    // The variable decides alone, even with a campus folder beside the start.
    ScopedEnv named(BakedWorlds::environmentKey, (root / "a").string());
    BakedWorlds overridden({ deep });
    EXPECT_FALSE(overridden.locate());
    // The same object now finds the folder, so locate remembers neither the variable's old value
    // nor the earlier miss.
    named.set(campus.string());
    EXPECT_EQ(overridden.locate(), campus);
}

TEST(BakedWorlds, LoadsOnceAndAFailedFolderSaysSoOnce)
{
    TempFolder folder;
    SyntheticWorld synthetic;
    synthetic.write(folder.path());
    ScopedEnv named(BakedWorlds::environmentKey, folder.path().string());
    BakedWorlds good({});
    auto first = good.world(WorldSpec::kestrow());
    ASSERT_TRUE(first);
    // Equal shared pointers mean the same loaded object, not a second load with equal content.
    EXPECT_EQ(good.world(WorldSpec::kestrow()), first);
    EXPECT_FALSE(good.world(WorldSpec::village()));

    fs::remove(folder / "depth.bin");
    // A new catalogue is needed, since `good` already holds its world. Asked twice, this one fails
    // twice but logs once, so the failure is remembered too.
    BakedWorlds broken({});
    CapturedLog log;
    EXPECT_FALSE(broken.world(WorldSpec::kestrow()));
    EXPECT_FALSE(broken.world(WorldSpec::kestrow()));
    EXPECT_EQ(log.lines, (std::vector<std::string> { "Baked world at " + folder.path().string() + incompleteEnd }));
}

TEST(BakedWorlds, AMapOfTheBakedThemeTakesTheWorldsTilesAndPoints)
{
    TempFolder folder;
    SyntheticWorld synthetic;
    synthetic.write(folder.path());
    ScopedEnv named(BakedWorlds::environmentKey, folder.path().string());
    BakedWorlds catalog({});
    BakedWorld::setSource([&catalog](const WorldSpec& spec) -> std::shared_ptr<const BakedWorld> { return catalog.world(spec); });
    WorldMap map(Theme { WorldSpec::kestrow() });
    // The source is global and its lambda refers to the local `catalog`. It is taken away as soon
    // as the map is built, before a failed check can leave the test early; otherwise later maps
    // could call into a dead object.
    BakedWorld::setSource(nullptr);
    EXPECT_EQ(map.tile, 8);
    // 20 / 8 and 10 / 8 rounded down: the map has whole tiles only.
    EXPECT_EQ(map.cols, 2);
    EXPECT_EQ(map.rows, 1);
    EXPECT_EQ(map.spawn, (MapPoint { 5, 6 }));
    ASSERT_TRUE(map.baked);
}

}
}
