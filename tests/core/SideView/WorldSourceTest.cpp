/*
 * Checks how a world is read from a folder holding a manifest.json and pictures, and which words
 * come back when that fails. loadFolder hands back either a world or an error message; load turns
 * such an error into one printed line and the placeholder world. The WorldFolder fixture puts
 * three blank planes on disk and keeps a valid manifest in memory, so a test changes the manifest,
 * writes it out and then loads, in that order. A bad plane or sky fails the load, whereas a sway
 * picture that cannot be read is left out.
 */
#include "core/SideView/WorldSource.h"

#include "TestFiles.h"

#include "core/SideView/Placeholders.h"
#include "platform/files/Files.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace dioravel {
namespace {

using nlohmann::json;

TEST(WorldSource, SkyColours)
{
    struct Case {
        const char* text;
        std::optional<RGBA> colour;
    };
    // Each pair of hex digits gives one channel and alpha is 255: 7e is 7 * 16 + 14 = 126, c8 is
    // 200, f0 is 240. One leading # may be left out, but exactly six characters must follow it. In
    // "+0f0f0" the five digits after the sign read as 00f0f0, hence red 0.
    const std::vector<Case> cases {
        { "#7ec8f0", RGBA { 126, 200, 240, 255 } },
        { " #7EC8F0\t", RGBA { 126, 200, 240, 255 } },
        { "d8f0ff", RGBA { 216, 240, 255, 255 } },
        { "+0f0f0", RGBA { 0, 240, 240, 255 } }, // the sign counts among the six characters
        { "##7ec8f0", std::nullopt },
        { "#7ec8f", std::nullopt },
        { "#7ec8f0a", std::nullopt },
        { "7ec8g0", std::nullopt },
        { "-7ec8f", std::nullopt },
        { "\n7ec8f0", std::nullopt }, // only spaces and tabs are trimmed
        { "", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(WorldSource::color(c.text), c.colour) << '"' << c.text << '"';
}

TEST(WorldSource, PlaceholderWorld)
{
    test::CapturedLog log;
    auto world = WorldSource::load(std::nullopt);
    // Having no folder is an ordinary choice and not a failure, so nothing may be printed.
    EXPECT_TRUE(log.lines.empty());
    EXPECT_FALSE(world.generated);
    EXPECT_EQ(world.skyTop, (RGBA { 126, 200, 240, 255 }));
    // These are the default colours #7ec8f0 and #d8f0ff; the whole picture is compared, not just
    // its top colour.
    EXPECT_EQ(*world.sky, Placeholders::sky({ 126, 200, 240 }, { 216, 240, 255 }));
    EXPECT_EQ(*world.ground, Placeholders::groundPlane());
    EXPECT_EQ(world.front->width, 896);
    EXPECT_FALSE(world.village || world.swayGround || world.swayFront || world.ambience || world.libraryRoot);
    EXPECT_EQ(world.description, "");
}

// A world folder at <temp>/worlds/meadow with 896 x 512 planes.
struct WorldFolder : ::testing::Test {
    // Must stay the first member: root and folder are initialised from it, and members are
    // initialised in the order of their declaration.
    test::TempFolder temp;
    std::filesystem::path root = temp.path();
    std::filesystem::path folder = root / "worlds" / "meadow";
    test::CapturedLog log;
    // The JSON library turns a braced list into an object when each element is itself a pair
    // starting with a string, and into an array otherwise. So "planes" becomes an object and "sky"
    // an array of two strings.
    json manifest = { { "id", "meadow" }, { "sky", { "#7ec8f0", "#d8f0ff" } },
        { "planes", { { "far", "far.png" }, { "ground", "ground.png" }, { "front", "front.png" } } } };

    WorldFolder()
    {
        // The planes are written here but the manifest is not, so a test has to call writeManifest
        // or failure before it loads.
        std::filesystem::create_directories(folder);
        for (const char* name : { "far.png", "ground.png", "front.png" })
            writePicture(name, Image::blank(896, 512));
    }

    // Hides the free function of the same name, which is why that one is called with its
    // namespace. The name is taken relative to the world folder, so "../outside.png" lands in
    // worlds.
    void writePicture(const std::string& name, const Image& image) { test::writePicture(folder / name, image); }
    // ASSERT_TRUE returns from the function it stands in and so needs a void one; a failed write
    // ends this helper, not the test that called it.
    void writeManifest(const std::string& text) { ASSERT_TRUE(Files::writeAtomically(folder / "manifest.json", text)); }

    // Writes the manifest, loads the folder and folds both outcomes into one string, so that a
    // single comparison also catches a load that unexpectedly succeeds.
    std::string failure(const json& m)
    {
        writeManifest(m.dump());
        auto loaded = WorldSource::loadFolder(folder);
        return loaded ? "<loaded>" : loaded.error().message;
    }
};

TEST_F(WorldFolder, LoadsEverythingTheManifestNames)
{
    auto ground = Image::blank(896, 512);
    // One opaque pixel sets this ground apart from the blank one the fixture wrote, so the
    // comparison below shows that the file's own pixels were read.
    ground.pixel(3, 500)[3] = 255;
    writePicture("ground.png", ground);
    writePicture("sway.png", Image::blank(896, 512));
    manifest["village"] = { { "x", 300 }, { "y", 52 } };
    // The front sway picture does not exist. The load must still succeed with swayFront empty, and
    // without a second printed line.
    manifest["sway"] = { { "ground", "sway.png" }, { "front", "absent.png" } };
    manifest["description"] = "a meadow by a lake";
    manifest["ambience"] = { { "biome", "lake" }, { "particles", { "petal" } }, { "spots", { { "water", { { 1, 2, 3, 4 } } } } } };
    // A key the loader does not know must not fail the load.
    manifest["unknown"] = { 1, 2, 3 };
    writeManifest(manifest.dump());

    auto world = WorldSource::load(folder);
    EXPECT_EQ(log.lines, (std::vector<std::string> { "Loaded world from " + folder.string() }));
    EXPECT_TRUE(world.generated);
    EXPECT_EQ(*world.ground, ground);
    EXPECT_EQ(world.village, (Point { 300, 52 }));
    ASSERT_TRUE(world.swayGround);
    EXPECT_FALSE(world.swayFront);
    EXPECT_EQ(world.description, "a meadow by a lake");
    ASSERT_TRUE(world.ambience);
    EXPECT_EQ(world.ambience->biome, "lake");
    EXPECT_EQ(world.ambience->spots->water, (std::vector<std::vector<double>> { { 1, 2, 3, 4 } }));
    // The library lies beside the worlds folder, two levels above the world: <temp>/worlds/meadow
    // gives <temp>/library. The fixture does not create it, so the path is set whether or not it
    // exists.
    EXPECT_EQ(world.libraryRoot, std::filesystem::absolute(root) / "library");
}

TEST_F(WorldFolder, NamedFilesStayInsideTheFolder)
{
    // A leading slash counts from the world folder, not from the root of the file system. The next
    // name passes through "sub", which does not exist, so the ".." has to be resolved on the
    // path's text.
    manifest["planes"]["far"] = "/far.png";
    EXPECT_EQ(failure(manifest), "<loaded>");
    manifest["planes"]["far"] = "sub/../far.png";
    EXPECT_EQ(failure(manifest), "<loaded>");

    // The outside picture really exists and has the right size, so the names that reach it are
    // refused for where they lead and not because opening them fails.
    writePicture("../outside.png", Image::blank(896, 512));
    auto folderPath = std::filesystem::absolute(folder);
    for (const char* name : { "../outside.png", "/../outside.png", "sub/../../outside.png", ".." }) {
        manifest["planes"]["far"] = name;
        EXPECT_EQ(failure(manifest), "\"" + std::string(name) + "\" names a file outside " + folderPath.string());
    }
}

// Which file, what is wrong and where; never the parser's exception text.
TEST_F(WorldFolder, ManifestProblemsNameTheFile)
{
    auto folderPath = std::filesystem::absolute(folder);
    auto manifestPath = (folderPath / "manifest.json").string();
    writeManifest("{\n  \"id\": \"meadow\",\n  \"sky\": [\"#7ec8f0\" \"#d8f0ff\"]\n}\n");
    EXPECT_EQ(WorldSource::loadFolder(folder).error().message,
        manifestPath + ": not valid JSON at line 3, column 29: unexpected string literal; expected ']'");
    // The object is level 1 and its text before the brackets takes 8 columns. The first bracket
    // opens level 2, so the 128th, at column 8 + 128 = 136, opens level 129 and is refused.
    writeManifest("{ \"id\": " + std::string(1000, '[') + std::string(1000, ']') + " }");
    EXPECT_EQ(WorldSource::loadFolder(folder).error().message, manifestPath + ": nested deeper than 128 levels at line 1, column 136");
    // 2097152 spaces, twice the limit. The message is about size and not about JSON, so the limit
    // applies before parsing.
    writeManifest(std::string(2u << 20, ' '));
    EXPECT_EQ(WorldSource::loadFolder(folder).error().message, "cannot read " + manifestPath + ": larger than 1048576 bytes");
    std::filesystem::remove(folder / "manifest.json");
    // A directory in the manifest's place exists, so the message must differ from the "missing"
    // one for an absent file.
    std::filesystem::create_directory(folder / "manifest.json");
    EXPECT_EQ(WorldSource::loadFolder(folder).error().message, "cannot read " + manifestPath + ": Is a directory");

    EXPECT_EQ(WorldSource::loadFolder(folder / "absent").error().message, "there is no folder " + (folderPath / "absent").string());
    EXPECT_EQ(WorldSource::loadFolder(folder / "far.png").error().message, (folderPath / "far.png").string() + " is not a folder");
}

TEST_F(WorldFolder, SkyEntriesAfterTheSecondAreIgnored)
{
    manifest["sky"] = { " #7EC8F0\t", "d8f0ff", "anything" };
    writeManifest(manifest.dump());
    auto world = WorldSource::loadFolder(folder);
    ASSERT_TRUE(world);
    EXPECT_EQ(world->skyTop, (RGBA { 126, 200, 240, 255 }));
    EXPECT_EQ(*world->sky, Placeholders::sky({ 126, 200, 240 }, { 216, 240, 255 }));
}

TEST_F(WorldFolder, FailureMessages)
{
    auto folderPath = std::filesystem::absolute(folder);
    struct Case {
        const char* name;
        std::function<void(json&)> change;
        std::string message;
    };
    // A wrong key is named by its dotted path under the manifest's full path, and a null sky is
    // reported as missing. Wrong colours get one shared sentence without a path, whether there are
    // too few or one is malformed.
    const std::vector<Case> cases {
        { "one sky colour", [](json& m) { m["sky"] = { "#7ec8f0" }; }, "manifest sky needs two colours like \"#7ec8f0\"" },
        { "bad horizon", [](json& m) { m["sky"] = { "#7ec8f0", "#d8f0f" }; }, "manifest sky needs two colours like \"#7ec8f0\"" },
        { "no planes", [](json& m) { m.erase("planes"); }, (folderPath / "manifest.json").string() + ": \"planes\" is missing" },
        { "far as a number", [](json& m) { m["planes"]["far"] = 3; }, (folderPath / "manifest.json").string() + ": \"planes.far\" is not a string" },
        { "null sky", [](json& m) { m["sky"] = nullptr; }, (folderPath / "manifest.json").string() + ": \"sky\" is missing" },
        { "village without y", [](json& m) { m["village"] = { { "x", 3 } }; }, (folderPath / "manifest.json").string() + ": \"village.y\" is missing" },
        { "ambience of a wrong type", [](json& m) { m["ambience"] = { { "library", "shelf" } }; },
            (folderPath / "manifest.json").string() + ": \"ambience.library\" is not an array of strings" },
        { "bad spot list", [](json& m) { m["ambience"] = { { "spots", { { "flowers", { 1, 2 } } } } }; },
            (folderPath / "manifest.json").string() + ": \"ambience.spots.flowers\" is not an array of number arrays" },
        { "missing ground", [](json& m) { m["planes"]["ground"] = "none.png"; }, "cannot open " + (folderPath / "none.png").string() + ": No such file or directory" },
    };
    for (const auto& c : cases) {
        // Each case changes its own copy, so that one broken entry does not carry over into the
        // next case.
        auto m = manifest;
        c.change(m);
        EXPECT_EQ(failure(m), c.message) << c.name;
    }
    // Has to come after the loop, since failure writes the manifest anew for each case.
    std::filesystem::remove(folder / "manifest.json");
    EXPECT_EQ(WorldSource::loadFolder(folder).error().message, "missing " + (folderPath / "manifest.json").string());
}

TEST_F(WorldFolder, OversizedPicturesAreRefused)
{
    test::writeOversizedPicture(folder / "huge.png");
    // The same file is tried in two roles: as a sway picture it is dropped and the world still
    // loads, but as the ground plane below it fails the load with the decoder's reason.
    manifest["sway"] = { { "ground", "huge.png" } };
    writeManifest(manifest.dump());
    auto world = WorldSource::loadFolder(folder);
    ASSERT_TRUE(world);
    EXPECT_FALSE(world->swayGround);

    manifest["planes"]["ground"] = "huge.png";
    EXPECT_EQ(failure(manifest), (std::filesystem::absolute(folder) / "huge.png").string() + ": " + test::oversizedPictureReason);
}

TEST_F(WorldFolder, NullOptionalKeysCountAsAbsent)
{
    // For these optional keys null means the same as leaving them out, unlike a null sky, which
    // fails as a missing required key.
    manifest["village"] = nullptr;
    manifest["sway"] = nullptr;
    manifest["ambience"] = nullptr;
    EXPECT_EQ(failure(manifest), "<loaded>");
}

TEST_F(WorldFolder, FailedLoadPrintsOneSentenceAndFallsBack)
{
    manifest["planes"]["front"] = "gone.png";
    writeManifest(manifest.dump());
    auto world = WorldSource::load(folder);
    EXPECT_FALSE(world.generated);
    // The line wraps loadFolder's message between the folder as it was passed in and the note on
    // the fallback; the file inside the message has its absolute path.
    EXPECT_EQ(log.lines, (std::vector<std::string> { "Could not load world from " + folder.string() + ": cannot open " + (std::filesystem::absolute(folder) / "gone.png").string() + ": No such file or directory. Using the placeholder world." }));
}

TEST_F(WorldFolder, PlanesOfAnotherSizeAreStretchedNearest)
{
    // Half of 896 x 512 on both sides, so each source pixel fills a 2 x 2 block. Smooth scaling
    // would give alphas between 0 and 255 at the block's edges, which the points checked below
    // would show.
    auto small = Image::blank(448, 256);
    small.pixel(1, 0)[3] = 255;
    writePicture("far.png", small);
    writePicture("front.png", Image::blank(900, 512));
    writeManifest(manifest.dump());
    auto world = WorldSource::loadFolder(folder);
    ASSERT_TRUE(world);
    // Being only 4 pixels too wide is enough for scaling. The ground already has the right size
    // and prints nothing.
    EXPECT_EQ(log.lines, (std::vector<std::string> { "far.png is 448x256, scaling to 896x512", "front.png is 900x512, scaling to 896x512" }));
    EXPECT_EQ(world->far->width, 896);
    EXPECT_EQ(world->far->height, 512);
    // Source pixel (1, 0) becomes the hard-edged block (2...3, 0...1).
    for (auto [x, y, alpha] : { std::tuple { 1, 0, 0 }, std::tuple { 2, 0, 255 }, std::tuple { 3, 1, 255 }, std::tuple { 4, 0, 0 }, std::tuple { 2, 2, 0 } })
        EXPECT_EQ(world->far->pixel(x, y)[3], alpha) << x << "," << y;
}

}
}
