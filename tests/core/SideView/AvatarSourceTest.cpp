/*
 * Checks how an avatar is loaded from a folder holding a manifest and a sheet picture. The fixture
 * keeps a manifest in memory that tests alter; it reaches the disk through writeManifest or
 * failure, and the sheet through writeSheet, so both must be written before a load that needs
 * them. loadFolder hands back an error, whereas load logs it and returns the placeholder avatar.
 * The remaining tests cover the placeholder itself and the measuring of a body from the alpha of a
 * frame.
 */
#include "core/SideView/AvatarSource.h"

#include "TestFiles.h"

#include "core/SideView/PlaceholderAvatar.h"
#include "platform/files/Files.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace dioravel {
namespace {

using nlohmann::json;

// An avatar folder on disk: a 512 x 480 sheet of 64 x 80 cells, each with a body block.
struct AvatarFolder : ::testing::Test {
    test::TempFolder temp;
    std::filesystem::path folder = temp.path();
    test::CapturedLog log;
    json manifest;

    AvatarFolder()
    {
        json anims;
        // The enum value serves as the row, so the animations must fit the sheet's six rows, 0 to
        // 5.
        for (auto anim : allAvatarAnims)
            anims[std::string(name(anim))] = { { "row", int(anim) }, { "frames", 2 } };
        manifest = { { "id", "fox-01" }, { "sheet", "sheet.png" }, { "cell", { 64, 80 } }, { "feet", { 32, 76 } }, { "anims", anims } };
    }

    void writeSheet(int bodyAlpha = 255)
    {
        auto sheet = Image::blank(512, 480);
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 512; ++x) {
                int cx = x % 64, cy = y % 80;
                // The block spans rows 33 to 75 and columns 20 to 45 of each cell, so a body
                // measures 43 by 26. Just the alpha is set, since that alone decides what counts
                // as body.
                if (cy >= 33 && cy <= 75 && cx >= 20 && cx < 46)
                    sheet.pixel(x, y)[3] = std::uint8_t(bodyAlpha);
            }
        }
        test::writePicture(folder / "sheet.png", sheet);
    }

    void writeManifest() { ASSERT_TRUE(Files::writeAtomically(folder / "manifest.json", manifest.dump())); }

    // Loads and returns the one message of a failed load.
    std::string failure()
    {
        // Saves the current manifest but not the sheet, so a test that should get past the sheet
        // has to call writeSheet first.
        writeManifest();
        auto loaded = AvatarSource::loadFolder(folder);
        return loaded ? "<loaded>" : loaded.error().message;
    }
};

TEST_F(AvatarFolder, LoadsFramesRatesAndBody)
{
    writeSheet();
    // Eight frames of 64 fill the 512 wide sheet exactly, the longest clip it can hold. Run sets
    // no fps and so falls back to 14.
    manifest["anims"]["walk"] = { { "row", 5 }, { "frames", 8 }, { "fps", 6 } };
    // Row 99 is far outside the sheet, but as west isn't read it neither fails the load nor adds a
    // direction.
    manifest["anims"]["run"]["rows"] = { { "south", 1 }, { "north", 2 }, { "west", 99 } };
    writeManifest();
    auto set = AvatarSource::load(folder);
    EXPECT_EQ(log.lines, (std::vector<std::string> { "Loaded avatar \"fox-01\" from " + folder.string() + " (64x80 cell)" }));
    EXPECT_EQ(set.id, "fox-01");
    ASSERT_EQ(set.frames(AvatarAnim::walk).size(), 8u);
    EXPECT_EQ(set.frames(AvatarAnim::walk)[7]->width(), 64);
    EXPECT_EQ(set.fps(AvatarAnim::walk), 6);
    EXPECT_EQ(set.fps(AvatarAnim::run), 14);
    EXPECT_EQ(set.bodyHeight, 43);
    EXPECT_EQ(set.bodyWidth, 26);
    EXPECT_EQ(set.feet, (Point { 32, 76 }));
    EXPECT_EQ(set.directional[AvatarAnim::run].size(), 2u); // west is never read
    EXPECT_TRUE(set.turn.empty());
    EXPECT_EQ(set.turnFps, 12);
    EXPECT_EQ(set.action(AvatarAction::grab), nullptr);
}

TEST_F(AvatarFolder, FailureMessages)
{
    writeSheet();
    auto sheetPath = (std::filesystem::absolute(folder) / "sheet.png").string();
    struct Case {
        const char* name;
        std::function<void(json&)> change;
        std::string message;
    };
    // The sheet holds 480 / 80 = 6 rows and 512 / 64 = 8 columns, so row 6 and a ninth frame are
    // the first ones outside. The huge row fits a signed 64-bit integer and decodes, but times 80
    // it would not fit, so the bounds check must not wrap round. For "/nope.png", joining paths in
    // the usual way would drop the folder, so the loader has to treat the name as relative.
    const std::vector<Case> cases {
        { "two problems", [](json& m) { m["cell"] = { 8, 80 }; m["anims"].erase("climb"); },
            "cell is [8, 80], must be [w, h] with each side 16 to 256; missing animation \"climb\"" },
        { "not decodable", [](json& m) { m.erase("feet"); }, (std::filesystem::absolute(folder) / "manifest.json").string() + ": \"feet\" is missing" },
        { "east row outside", [](json& m) { m["anims"]["walk"]["row"] = 6; }, "\"walk\" row 6 is outside the 512x480 sheet" },
        { "nine frames", [](json& m) { m["anims"]["walk"] = { { "row", 5 }, { "frames", 9 } }; }, "\"walk\" row 5 is outside the 512x480 sheet" },
        { "huge frame count", [](json& m) { m["anims"]["walk"]["frames"] = 4000000000000ll; }, "\"walk\" row 1 is outside the 512x480 sheet" },
        { "huge row", [](json& m) { m["anims"]["idle"]["row"] = 9000000000000000000ll; }, "\"idle\" row 9000000000000000000 is outside the 512x480 sheet" },
        { "north row outside", [](json& m) { m["anims"]["walk"]["rows"] = { { "north", 9 } }; }, "\"walk\" north row 9 is outside the sheet" },
        { "missing sheet", [](json& m) { m["sheet"] = "nope.png"; }, "cannot open " + (std::filesystem::absolute(folder) / "nope.png").string() + ": No such file or directory" },
        { "sheet named from the root stays in the folder", [](json& m) { m["sheet"] = "/nope.png"; },
            "cannot open " + (std::filesystem::absolute(folder) / "nope.png").string() + ": No such file or directory" },
    };
    for (const auto& c : cases) {
        auto m = manifest;
        c.change(m);
        // failure() writes the member, so the changed copy is swapped in and then out again;
        // without the second swap the changes would pile up from case to case.
        std::swap(manifest, m);
        EXPECT_EQ(failure(), c.message) << c.name;
        std::swap(manifest, m);
    }
}

TEST_F(AvatarFolder, MissingManifestFallsBackWithOneSentence)
{
    auto set = AvatarSource::load(folder);
    auto manifestPath = (std::filesystem::absolute(folder) / "manifest.json").string();
    // The sentence names the folder as it was passed in but the manifest by its absolute path.
    EXPECT_EQ(log.lines, (std::vector<std::string> { "Could not load avatar from " + folder.string() + ": missing " + manifestPath + ". Using the placeholder avatar." }));
    EXPECT_EQ(set.id, "placeholder");
}

TEST_F(AvatarFolder, BodyPixelsNeedAlphaAbove128)
{
    // Alpha 128 is just below what counts as body, so the whole block vanishes and the idle frame
    // has nothing to measure.
    writeSheet(128);
    EXPECT_EQ(failure(), "the first idle frame is empty");
}

TEST_F(AvatarFolder, OversizedSheetIsRefusedAsUnreadable)
{
    test::writeOversizedPicture(folder / "sheet.png");
    EXPECT_EQ(failure(), (std::filesystem::absolute(folder) / "sheet.png").string() + ": " + test::oversizedPictureReason);
}

TEST_F(AvatarFolder, OptionalAnimationsNeverFailTheLoad)
{
    writeSheet();
    // South row 40 is off the sheet and is dropped by itself, leaving east from "row" and north.
    // For a required animation such as walk, a direction outside the sheet fails the load instead.
    manifest["anims"]["turn"] = { { "frames", 2 }, { "row", 0 }, { "rows", { { "south", 40 }, { "north", 1 } } } };
    // With south alone there is no east row to play, so grab is left out; carry goes because it
    // has no frames.
    manifest["anims"]["grab"] = { { "frames", 3 }, { "rows", { { "south", 2 } } } };
    manifest["anims"]["carry"] = { { "frames", 0 }, { "row", 1 } };
    manifest["anims"]["drop"] = { { "frames", 5 }, { "row", 1 } };
    writeManifest();
    auto set = AvatarSource::load(folder);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0], "Avatar \"fox-01\": \"grab\" has no usable east row; left out");
    EXPECT_EQ(set.turn.size(), 2u);
    EXPECT_FALSE(set.turn.contains(AvatarDirection::south));
    EXPECT_EQ(set.turnFps, 12);
    EXPECT_EQ(set.action(AvatarAction::grab), nullptr);
    EXPECT_EQ(set.action(AvatarAction::carry), nullptr);
    ASSERT_NE(set.action(AvatarAction::drop), nullptr);
    // No contact or fps was given, so drop gets the default for 5 frames, which is 1, and a rate
    // of 8.
    EXPECT_EQ(set.action(AvatarAction::drop)->contact, 1);
    EXPECT_EQ(set.action(AvatarAction::drop)->fps, 8);
}

TEST_F(AvatarFolder, ContactIsClampedIntoTheClip)
{
    writeSheet();
    // Five frames have the indices 0 to 4, so 9 is pulled down to 4 and -2 up to 0, while 2 is
    // kept.
    for (auto [contact, expected] : { std::pair { 9, 4 }, std::pair { -2, 0 }, std::pair { 2, 2 } }) {
        manifest["anims"]["drop"] = { { "frames", 5 }, { "row", 1 }, { "contact", contact } };
        writeManifest();
        auto loaded = AvatarSource::loadFolder(folder);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->action(AvatarAction::drop)->contact, expected) << contact;
    }
}

TEST(AvatarSource, WithoutAFolderThePlaceholderSilently)
{
    // Having no folder is a normal choice and not a failure, so unlike a missing manifest it must
    // log nothing.
    test::CapturedLog log;
    auto set = AvatarSource::load(std::nullopt);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(set.id, "placeholder");
    EXPECT_EQ(set.bodyHeight, 43);
    EXPECT_EQ(set.bodyWidth, 26);
    EXPECT_EQ(set.cellSize, (Size { 64, 80 }));
    EXPECT_EQ(set.feet, (Point { 32, 76 }));
    EXPECT_TRUE(set.turn.empty());
    EXPECT_EQ(set.turnFps, 12);
    for (auto action : allAvatarActions)
        EXPECT_EQ(set.action(action), nullptr);
    for (auto anim : allAvatarAnims) {
        EXPECT_EQ(int(set.frames(anim).size()), PlaceholderAvatar::frameCount(anim));
        EXPECT_EQ(set.fps(anim), defaultFps(anim));
    }
}

TEST(AvatarSource, MeasureFindsTopAndWidestRow)
{
    auto frame = Image::blank(64, 80);
    // A frame with no body pixel gives zero for both sizes, not a negative or leftover extent.
    EXPECT_EQ(AvatarSource::measure(frame, 76), (AvatarSource::BodySize { 0, 0 }));
    frame.pixel(10, 33)[3] = 255;
    frame.pixel(5, 50)[3] = 200;
    frame.pixel(30, 50)[3] = 129;
    frame.pixel(40, 60)[3] = 128; // not body
    // Height runs from the top body row to the feet line: 76 - 33 = 43. Width is the extent within
    // a row, gaps included: row 50 reaches from 5 to 30, so 30 - 5 + 1 = 26. Alpha 129 is the
    // lowest that counts.
    EXPECT_EQ(AvatarSource::measure(frame, 76), (AvatarSource::BodySize { 43, 26 }));
}

}
}
