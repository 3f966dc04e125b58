/*
 * Saves a selection, reads its file back and checks that loading drops a folder that has gone
 * while keeping the rest.
 */
#include "core/App/Settings/StudioSelection.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

using namespace dioravel;
namespace fs = std::filesystem;

TEST(StudioSelection, KeepsOnlyFoldersThatAreStillThere)
{
    test::TempFolder folder;
    fs::create_directories(folder / "worlds" / "forest");
    std::string world = (folder / "worlds" / "forest").string();
    std::string gone = (folder / "avatars" / "deleted").string();
    fs::path file = folder / "Havrelle" / "selection.json";

    // Both paths are written as given, and the Havrelle folder is made on the way; whether they
    // exist is asked on load.
    StudioSelection::save(file, { world, gone });
    EXPECT_EQ(dioravel::testing::readFile(file), "{\n  \"avatar\": \"" + gone + "\",\n  \"world\": \"" + world + "\"\n}\n");
    std::optional<SavedSelection> loaded = StudioSelection::load(file);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->world, world);
    EXPECT_EQ(loaded->avatar, std::nullopt);

    // Unusable text gives no selection at all, whereas a folder that has gone empties just its own
    // field.
    for (const char* text : { "{\"world\": 5}", "[]", "not json", "" }) {
        dioravel::testing::writeFile(file, text);
        EXPECT_EQ(StudioSelection::load(file).has_value(), false) << text;
    }
    EXPECT_FALSE(StudioSelection::load(folder / "missing.json"));
}
