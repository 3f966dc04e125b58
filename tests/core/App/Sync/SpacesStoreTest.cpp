/*
 * Checks the SpacesStore functions that work on picture entries in memory: telling snapshot files
 * from the user's pictures by path, putting our choices into the workspaces' entries, and taking
 * them out again. Entries go in as a map from entry path to choice, and the result is compared
 * with that map, so a test sees both what changed and what had to stay. The paths are plain text;
 * the tests create none of these files.
 */
#include "core/App/Sync/SpacesStore.h"
#include "tests/core/App/Sync/FakePictureStore.h"

#include <gtest/gtest.h>

namespace dioravel::testing {
namespace {

namespace fs = std::filesystem;

const fs::path folder = "/home/u/.local/share/Havrelle/snapshots";
const PictureChoice lakePicture { "/home/u/Pictures/lake.jpg", "5" };
const PictureChoice hillsPicture { "/home/u/Pictures/hills.png", "3" };
const PictureChoice oursA { (folder / "screen0-a.png").string(), "fill" };
const PictureChoice oursB { (folder / "screen1-b.png").string(), "fill" };

// The check has to compare resolved path components, not text. "snapshots-old" begins with the
// text "snapshots" but is another folder, and "snapshots/../mine.png" starts inside the folder but
// ends outside it. The folder itself does not count as inside, with or without a slash at its end.
TEST(SpacesStore, PathsInsideTheSnapshotFolderCompareWholeComponents)
{
    struct Case {
        const char* file;
        bool inside;
    } cases[] = {
        { "/home/u/.local/share/Havrelle/snapshots/screen0-a.png", true },
        { "/home/u/.local/share/Havrelle/snapshots/sub/x.png", true },
        { "/home/u/.local/share/Havrelle/snapshots/../snapshots/x.png", true },
        { "/home/u/.local/share/Havrelle/snapshots-old/x.png", false },
        { "/home/u/.local/share/Havrelle/snapshotsx.png", false },
        { "/home/u/.local/share/Havrelle/snapshots/../mine.png", false },
        { "/home/u/.local/share/Havrelle/snapshots", false },
        { "/home/u/.local/share/Havrelle/snapshots/", false },
        { "relative/snapshots/x.png", false },
        { "", false },
    };
    for (const Case& one : cases) {
        EXPECT_EQ(SpacesStore::isInside(one.file, folder), one.inside) << one.file;
        // A trailing slash gives an fs::path an empty last component, which a component by
        // component comparison would fail to match unless it is dropped.
        EXPECT_EQ(SpacesStore::isInside(one.file, folder.string() + "/"), one.inside) << one.file << " (folder/)";
    }
    EXPECT_FALSE(SpacesStore::isOurs(std::nullopt, folder));
}

TEST(SpacesStore, ApplyEverywhereGivesEachMonitorItsOwnChoiceOnEveryWorkspace)
{
    PictureEntries store {
        place("DP-1", "0", lakePicture),
        place("DP-1", "1", std::nullopt),
        place("DP-1", "3", hillsPicture),
        place("HDMI-1", "0", lakePicture),
        place("VGA-1", "0", hillsPicture),
        { "shared", PictureEntry { "", "", lakePicture } },
        { "shared-dark", PictureEntry { "", "", std::nullopt } },
    };
    // HDMI-1 is written first, yet the shared entries below are expected to take DP-1's oursA. So
    // the "first output" does not follow the order of this list; DP-1 comes first by name.
    PictureEntries applied = SpacesStore::applyEverywhere(store, { { "HDMI-1", oursB }, { "DP-1", oursA } });

    // Each listed monitor on every workspace, a workspace without a picture included; a monitor
    // without a choice keeps its own; entries every monitor shares take the first output's.
    EXPECT_EQ(applied.at("DP-1/0").choice, oursA);
    EXPECT_EQ(applied.at("DP-1/1").choice, oursA);
    EXPECT_EQ(applied.at("DP-1/3").choice, oursA);
    EXPECT_EQ(applied.at("HDMI-1/0").choice, oursB);
    EXPECT_EQ(applied.at("VGA-1/0").choice, hillsPicture);
    EXPECT_EQ(applied.at("shared").choice, oursA);
    EXPECT_EQ(applied.at("shared-dark").choice, oursA);
    // Nothing is added: a workspace the store lacks stays absent.
    EXPECT_EQ(applied.size(), store.size());
    // With no choices there is no first output either, so even the shared entries keep what they
    // had.
    EXPECT_EQ(SpacesStore::applyEverywhere(store, {}), store);
}

TEST(SpacesStore, ImageChoiceNeedsAStoreThatShowsPictures)
{
    PictureEntries shows { place("DP-1", "0", lakePicture) };
    PictureEntries showsNone { place("DP-1", "0", std::nullopt) };
    EXPECT_EQ(SpacesStore::imageChoice(shows, folder / "k-a.png", "fill"),
        (PictureChoice { (folder / "k-a.png").string(), "fill" }));
    // A store whose entries all lack a picture gives the same answer as an empty one: no choice.
    EXPECT_EQ(SpacesStore::imageChoice(showsNone, folder / "k-a.png", "fill"), std::nullopt);
    EXPECT_EQ(SpacesStore::imageChoice({}, folder / "k-a.png", "fill"), std::nullopt);
}

TEST(SpacesStore, RemovingOursPutsBackTheMostShownPictureElseTheRememberedOne)
{
    // The map sorts its keys, so screen0's "/home/u/old.png" is the first remembered picture
    // although screen1 is written first. It holds only a file; the style comes from the "fill"
    // passed to removingOurs, while a picture found in the store returns with its own style.
    const std::map<std::string, fs::path> originals { { "screen1", hillsPicture.file }, { "screen0", "/home/u/old.png" } };
    struct Case {
        const char* what;
        PictureEntries store;
        std::map<std::string, fs::path> originals;
        std::optional<PictureChoice> replacement; // absent: the store comes back unchanged
    } cases[] = {
        { "two of lake, one of hills",
            { place("A", "0", lakePicture), place("A", "1", oursA), place("A", "2", hillsPicture), place("B", "0", lakePicture),
                place("B", "1", oursB) },
            originals, lakePicture },
        { "equal counts: the first met",
            { place("A", "0", hillsPicture), place("A", "1", lakePicture), place("A", "2", oursA) }, originals, hillsPicture },
        { "every entry ours: the remembered picture of the first key",
            { place("A", "0", oursA), place("B", "0", oursB) }, originals,
            PictureChoice { "/home/u/old.png", "fill" } },
        { "every entry ours, nothing remembered", { place("A", "0", oursA) }, {}, std::nullopt },
        { "the remembered picture is ours too", { place("A", "0", oursA) },
            { { "screen0", folder / "screen0-b.png" } }, std::nullopt },
        { "nothing of ours", { place("A", "0", lakePicture), place("A", "1", hillsPicture) }, originals, std::nullopt },
    };
    for (const Case& one : cases) {
        PictureEntries cleaned = SpacesStore::removingOurs(one.store, folder, one.originals, "fill");
        // Without a replacement our entries stay in the store, so only cases that have one can
        // demand that none is left.
        EXPECT_FALSE(one.replacement && SpacesStore::holdsOurs(cleaned, folder)) << one.what;
        for (const auto& [path, entry] : one.store) {
            bool ours = SpacesStore::isOurs(entry.choice, folder);
            // Entries that are not ours must come back unchanged even when a replacement exists:
            // in the first case hills stays on A/2 while A/1 and B/1 become lake.
            std::optional<PictureChoice> expected = ours && one.replacement ? one.replacement : entry.choice;
            EXPECT_EQ(cleaned.at(path).choice, expected) << one.what << ": " << path;
        }
    }
}

}
}
