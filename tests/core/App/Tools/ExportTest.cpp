/*
 * Exports the placeholder art once for the whole suite and then reads it back in three ways: as
 * single pictures, as an avatar folder and as the planes of a world folder. The tests of the
 * fixture share that one result and leave it unchanged, so their order does not matter. A separate
 * test makes the export fail and checks its status and message.
 */
#include "core/App/Tools/Export.h"

#include "core/SideView/AvatarSource.h"
#include "core/SideView/PlaceholderAvatar.h"
#include "core/SideView/Placeholders.h"
#include "core/SideView/WorldSource.h"
#include "platform/files/Files.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>

namespace dioravel {
namespace {

// One export into a folder that does not exist yet, read by the tests of the suite.
struct ExportedSet : ::testing::Test {
    // An optional, so that the folder is made when the suite starts and removed when it ends, not
    // when the program's statics are destroyed.
    static inline std::optional<test::TempFolder> temporary;
    static inline std::filesystem::path folder;
    // Starts at a value that is not success, so an export that was not run cannot pass for a good
    // one.
    static inline int status = -1;
    static inline std::vector<std::string> lines;

    static void SetUpTestSuite()
    {
        test::CapturedLog log;
        temporary.emplace();
        folder = *temporary / "set" / "nested";
        status = Export::run(folder);
        // The log is local to the set-up, so its lines are copied out before it goes.
        lines = log.lines;
    }
    static void TearDownTestSuite() { temporary.reset(); }
};

TEST_F(ExportedSet, WritesThePlaceholderArtSet)
{
    ASSERT_EQ(status, 0);
    EXPECT_EQ(lines, (std::vector<std::string> { "Exported placeholders to " + folder.string() }));

    std::vector<std::string> expected { "1-sky.png", "2-far-background.png", "3-ground.png", "4-foreground.png" };
    for (auto anim : allAvatarAnims) {
        for (int i = 0; i < PlaceholderAvatar::frameCount(anim); ++i)
            expected.push_back("avatar-" + std::string(name(anim)) + "-" + std::to_string(i) + ".png");
    }
    // The loop above follows frameCount, so the literal 27 is what notices when an animation gains
    // or loses a frame.
    EXPECT_EQ(expected.size(), 4u + 27u);
    for (const auto& file : expected)
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / file)) << file;
    EXPECT_EQ(ImageIO::read(folder / "3-ground.png").value(), Placeholders::groundPlane());
    EXPECT_EQ(ImageIO::read(folder / "avatar-climb-3.png").value(), PlaceholderAvatar::frames(AvatarAnim::climb)[3]);

    auto sheet = ImageIO::read(folder / "avatar" / "sheet.png");
    ASSERT_TRUE(sheet);
    // With cells of 64 by 80, this is eight columns and six rows. The pixel checked below is (148,
    // 290), inside column 2 of row 3, and index 3 is its alpha.
    EXPECT_EQ(sheet->width, 512);
    EXPECT_EQ(sheet->height, 480);
    EXPECT_EQ(sheet->pixel(64 * 2 + 20, 3 * 80 + 50)[3], 0); // no third sit frame: transparent
}

TEST_F(ExportedSet, AvatarFolderLoadsBackAsThePlaceholder)
{
    auto loaded = AvatarSource::loadFolder(folder / "avatar");
    ASSERT_TRUE(loaded) << loaded.error().message;
    auto placeholder = AvatarSource::placeholder();
    // The folder is called "avatar", so this id cannot come from the folder's name.
    EXPECT_EQ(loaded->id, "placeholder");
    EXPECT_EQ(loaded->cellSize, placeholder.cellSize);
    EXPECT_EQ(loaded->feet, placeholder.feet);
    EXPECT_EQ(loaded->bodyHeight, 43);
    EXPECT_EQ(loaded->bodyWidth, 26);
    for (auto anim : allAvatarAnims) {
        EXPECT_EQ(loaded->fps(anim), placeholder.fps(anim));
        // The counts must agree before the loop, which uses one index for both lists.
        ASSERT_EQ(loaded->frames(anim).size(), placeholder.frames(anim).size());
        for (std::size_t i = 0; i < placeholder.frames(anim).size(); ++i)
            EXPECT_EQ(loaded->frames(anim)[i]->image(), placeholder.frames(anim)[i]->image()) << name(anim) << i;
    }
}

TEST_F(ExportedSet, PlanesWithAManifestMakeAWorldFolder)
{
    test::TempFolder temporaryWorld;
    auto world = temporaryWorld / "world";
    std::filesystem::create_directories(world);
    // The sky picture is left out on purpose: the two colours in the manifest have to give the
    // same sky as the placeholder's.
    for (const char* plane : { "2-far-background.png", "3-ground.png", "4-foreground.png" })
        std::filesystem::copy_file(folder / plane, world / plane);
    ASSERT_TRUE(Files::writeAtomically(world / "manifest.json",
        R"({"sky": ["#7ec8f0", "#d8f0ff"], "planes": {"far": "2-far-background.png", "ground": "3-ground.png", "front": "4-foreground.png"}})"));
    auto loaded = WorldSource::loadFolder(world);
    ASSERT_TRUE(loaded) << loaded.error().message;
    auto placeholders = WorldSource::placeholders();
    EXPECT_TRUE(loaded->generated);
    EXPECT_EQ(*loaded->ground, *placeholders.ground);
    EXPECT_EQ(*loaded->front, *placeholders.front);
    EXPECT_EQ(*loaded->sky, *placeholders.sky);
}

TEST(Export, FailedWriteNamesThePathAndFails)
{
    test::CapturedLog log;
    test::TempFolder base;
    ASSERT_TRUE(Files::writeAtomically(base / "file", "not a folder"));
    // "file" is a regular file, so no folder can be made below it, whatever rights the test runs
    // with.
    auto folder = base / "file" / "out";
    EXPECT_EQ(Export::run(folder), 1);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.lines[0].starts_with("Could not write " + folder.string() + ": ")) << log.lines[0];
}

}
}
