/*
 * Saves prop art to a folder with CustomPropStore, reads it back, and in between overwrites or
 * blocks the files to see what loading makes of them. A prop key becomes a file stem; beside it
 * lie a picture (.png), its measures (.json) and, for a library creature, a creature file (.lib)
 * that wins over the picture. A malformed file is logged and renamed with .corrupt added.
 * drawing() supplies the plain art and with() the path of one file of a stem.
 */
#include "core/HalfWorld/Library/PropsFolder.h"

#include "core/HalfWorld/Library/LibraryCustoms.h"
#include "platform/files/Files.h"
#include "tests/core/HalfWorld/Library/TestLibrary.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Appends text to the file name, where replace_extension would drop what is there: "w_p.json" with
// ".corrupt" must give "w_p.json.corrupt", not "w_p.corrupt".
fs::path with(fs::path stem, const char* extension)
{
    stem += extension;
    return stem;
}

PropArt drawing()
{
    // The measures below differ from those loading fills in for absent fields (shadow radii 6 and
    // 2, blocker width 0, sway -1), so a field lost on the way to disk shows up as a failed
    // comparison.
    auto canvas = std::make_shared<Canvas>(5, 4);
    canvas->rect(1, 0, 3, 4, { 140, 100, 60, 255 });
    canvas->set(2, 1, { 250, 220, 90, 255 });
    PropArt art(canvas, 2, 3, { 1, 2, 5, 1.5 }, { 3, 2 });
    art.sway = 0.25;
    art.glow = { { 2, 1 } }; // not kept on disk
    art.customKey = "w|lamp";
    return art;
}

TEST(PropsFolder, StemsOfKeys)
{
    fs::path folder = "/props";
    // Letters, digits and hyphens stay; the bar, space, slash and dot each become an underscore.
    // Replacement goes byte by byte: the accented letter is two bytes in UTF-8, hence the two
    // underscores at the end.
    const std::vector<std::pair<const char*, const char*>> cases {
        { "harbour-3|old-stone-fox", "harbour-3_old-stone-fox" },
        { "w 1|a/b.c\xC3\xA9", "w_1_a_b_c__" },
    };
    for (const auto& [key, stem] : cases)
        EXPECT_EQ(CustomPropStore::file(folder, key), folder / stem) << key;
    // Different keys can share a stem, here w_a_b, so a key cannot be recovered from a file name.
    EXPECT_EQ(CustomPropStore::file(folder, "w|a.b"), CustomPropStore::file(folder, "w|a/b"));
}

TEST(PropsFolder, ADrawingReadsBackWithItsMeasures)
{
    test::TempFolder temp;
    fs::path folder = temp / "props";
    PropArt art = drawing();
    CustomPropStore::saveDisk(folder, art, "harbour-3|old-stone-fox");
    std::optional<CustomPropStore::DiskArt> read = CustomPropStore::loadDisk(folder, "harbour-3|old-stone-fox");
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->interim);
    EXPECT_EQ(*read->art.canvas, *art.canvas);
    EXPECT_EQ(read->art.footX, 2);
    EXPECT_EQ(read->art.footY, 3);
    EXPECT_EQ(read->art.shadow.dx, 1);
    EXPECT_EQ(read->art.shadow.dy, 2);
    EXPECT_EQ(read->art.shadow.rx, 5);
    EXPECT_EQ(read->art.shadow.ry, 1.5);
    EXPECT_EQ(read->art.blocker.w, 3);
    EXPECT_EQ(read->art.blocker.h, 2);
    EXPECT_EQ(read->art.sway, 0.25);
    EXPECT_TRUE(read->art.glow.empty());
    // The key was set on the saved art, yet it does not come back: the caller already holds the
    // key it loaded with.
    EXPECT_FALSE(read->art.customKey);
    EXPECT_FALSE(read->art.isCustom);

    // A stand-in kept when drawing ran out of time reads back as interim; the next final drawing
    // clears the mark.
    CustomPropStore::saveDisk(folder, art, "harbour-3|old-stone-fox", true);
    EXPECT_TRUE(CustomPropStore::loadDisk(folder, "harbour-3|old-stone-fox")->interim);
    CustomPropStore::saveDisk(folder, art, "harbour-3|old-stone-fox");
    EXPECT_FALSE(CustomPropStore::loadDisk(folder, "harbour-3|old-stone-fox")->interim);

    // The blank 1 x 1 art is never kept: it would stand for the prop in every later run.
    CustomPropStore::saveDisk(folder, PropArt(std::make_shared<Canvas>(1, 1), 0, 0, {}, {}), "w|gone", true);
    EXPECT_FALSE(fs::exists(with(CustomPropStore::file(folder, "w|gone"), ".json")));
    EXPECT_FALSE(CustomPropStore::loadDisk(folder, "w|gone"));
}

TEST(PropsFolder, MeasuresTakeDefaultsAndWholeFeet)
{
    test::TempFolder temp;
    CustomPropStore::saveDisk(temp.path(), drawing(), "w|p");
    fs::path measures = with(CustomPropStore::file(temp.path(), "w|p"), ".json");
    // Only the measures are overwritten; the picture from the save above stays, so the load still
    // succeeds.
    ASSERT_TRUE(Files::writeAtomically(measures, R"({"footX": 3.9, "footY": -2.5})"));
    std::optional<CustomPropStore::DiskArt> read = CustomPropStore::loadDisk(temp.path(), "w|p");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->art.footX, 3);
    // Fractions are cut towards zero: -2.5 gives -2, where rounding down would give -3.
    EXPECT_EQ(read->art.footY, -2);
    // From here on the fields are absent from the JSON. The saved drawing had 5, 1.5, 1, 3 and
    // 0.25 in these places, so the values can only be defaults.
    EXPECT_EQ(read->art.shadow.rx, 6);
    EXPECT_EQ(read->art.shadow.ry, 2);
    EXPECT_EQ(read->art.shadow.dx, 0);
    EXPECT_EQ(read->art.blocker.w, 0);
    EXPECT_EQ(read->art.sway, -1);
}

TEST(PropsFolder, BrokenFilesAreMovedAsideAndNamed)
{
    struct Case {
        const char* extension;
        std::string bytes;
        const char* fault;
    };
    // Each row spoils one file and names the words its log line must hold. The padded object is
    // valid JSON of 5012 bytes, so size alone rejects it. 1e300 is a valid number but fits no int.
    // The picture row has an empty fault, which find() matches at once, so there only the path in
    // the log is checked.
    const std::vector<Case> cases {
        { ".json", "[1, 2]", "not a JSON object" },
        { ".json", R"({"footX": "left"})", "\"footX\" is not a number" },
        { ".json", R"({"footY": 1e300})", "\"footY\" is out of range" },
        { ".json", "{\"footX\": 1" + std::string(5000, ' ') + "}", "larger than" },
        { ".json", "{\"footX\": ", "not valid JSON" },
        { ".png", "\x89PNG\r\n\x1a\n not really", "" },
    };
    for (const Case& c : cases) {
        test::TempFolder temp;
        CustomPropStore::saveDisk(temp.path(), drawing(), "w|p");
        fs::path broken = with(CustomPropStore::file(temp.path(), "w|p"), c.extension);
        ASSERT_TRUE(Files::writeAtomically(broken, c.bytes));
        // Capturing starts after the setup, so the single line expected below comes from the load.
        test::CapturedLog log;
        EXPECT_FALSE(CustomPropStore::loadDisk(temp.path(), "w|p")) << c.bytes;
        ASSERT_EQ(log.lines.size(), 1u) << c.bytes;
        EXPECT_NE(log.lines[0].find(broken.string()), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find(c.fault), std::string::npos) << log.lines[0];
        EXPECT_TRUE(fs::exists(with(broken, ".corrupt"))) << c.bytes;
    }
}

TEST(PropsFolder, ACrashedWriteNeverPairsANewPictureWithOldMeasures)
{
    test::TempFolder temp;
    CustomPropStore::saveDisk(temp.path(), drawing(), "w|p");
    fs::path stem = CustomPropStore::file(temp.path(), "w|p");
    // The picture cannot be replaced (a folder stands in its way): the old measures must not
    // survive to describe a picture they were not written for.
    fs::remove(with(stem, ".png"));
    // The old picture must be gone before a folder can take its name. The child makes that folder
    // non-empty, so a plain remove cannot clear it out of the way.
    fs::create_directories(with(stem, ".png") / "blocked");
    CustomPropStore::saveDisk(temp.path(), drawing(), "w|p");
    // Holds only if saving drops the old measures before it tries to replace the picture; the
    // other order would leave them behind when the picture fails.
    EXPECT_FALSE(fs::exists(with(stem, ".json")));
    EXPECT_FALSE(CustomPropStore::loadDisk(temp.path(), "w|p"));
}

TEST(PropsFolder, LibraryCreatures)
{
    test::TestLibrary lib;
    Canvas sheet = test::TestLibrary::strip(8, 8, 2);
    lib.asset("creature/fox", { { "id", "fox" }, { "category", "creature" }, { "size", { 8, 8 } }, { "frames", 2 }, { "states", { { "idle", { 0, 2 } } } } }, &sheet);
    auto library = lib.load();
    // loadDisk is given just a folder and a key, so it has to find the creature in the
    // process-wide library. This guard must outlive the loads below.
    test::SharedLibrary shared(library);
    std::optional<PropArt> fox = LibraryCustoms::art(*library->asset("fox"), 2);
    ASSERT_TRUE(fox && fox->anim && fox->anim->source);

    test::TempFolder temp;
    fs::path creatureFile = with(CustomPropStore::file(temp.path(), "w|fox"), ".lib");
    CustomPropStore::saveDisk(temp.path(), *fox, "w|fox");
    // The creature file holds the asset id and the number given to LibraryCustoms::art, separated
    // by a space.
    EXPECT_EQ(Files::readWhole(creatureFile).value(), "fox 2");
    std::optional<CustomPropStore::DiskArt> read = CustomPropStore::loadDisk(temp.path(), "w|fox");
    ASSERT_TRUE(read && read->art.anim);
    EXPECT_TRUE(read->art.isCustom);
    EXPECT_EQ(*read->art.canvas, *fox->canvas);

    // Creature files that do not name a creature fall through to the picture: a malformed one is
    // moved aside, one naming an asset the library lacks today is kept for when it returns.
    const std::vector<std::pair<std::string, bool>> cases {
        { "fox two", true },
        { "fox 2 3", true },
        { "hare +2", false },
    };
    // These loads succeed because saving the creature also wrote its picture and measures. Without
    // a usable creature file the art comes back still, with no anim.
    for (const auto& [text, movedAside] : cases) {
        ASSERT_TRUE(Files::writeAtomically(creatureFile, text));
        test::CapturedLog log;
        read = CustomPropStore::loadDisk(temp.path(), "w|fox");
        ASSERT_TRUE(read) << text;
        EXPECT_FALSE(read->art.anim) << text;
        EXPECT_EQ(fs::exists(creatureFile), !movedAside) << text;
        EXPECT_EQ(log.lines.size(), movedAside ? 1u : 0u) << text;
        // Clears the renamed copy before the next case; removing a path that does not exist is no
        // error.
        fs::remove(with(creatureFile, ".corrupt"));
    }

    // A plain drawing written over the creature removes its creature file.
    ASSERT_TRUE(Files::writeAtomically(creatureFile, "fox 1"));
    // "fox 1" names a creature the library has, so if the file outlived this save, the next load
    // would return the fox instead of the new drawing.
    CustomPropStore::saveDisk(temp.path(), drawing(), "w|fox");
    EXPECT_FALSE(fs::exists(creatureFile));
    EXPECT_FALSE(CustomPropStore::loadDisk(temp.path(), "w|fox")->art.anim);
}

}
}
