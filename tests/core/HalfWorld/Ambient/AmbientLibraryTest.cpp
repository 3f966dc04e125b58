/*
 * Writes a library holding a single creature to disk, makes it the shared one and asks ambient art
 * for a kind it has and a kind it lacks. The bird must come from the sheet with its fit, the hawk
 * from the fallback drawing.
 */
#include "core/HalfWorld/Ambient/AmbientLibrary.h"
#include "core/HalfWorld/Ambient/AmbientArt.h"
#include "core/HalfWorld/Library/AssetLibrary.h"
#include "platform/image/Image.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace dioravel {
namespace {

// A creature of the program's asset library, drawn on disk, reaches ambient life as its birds.
TEST(AmbientLibrary, TheProgramsLibraryDrawsTheKindsItHas)
{
    test::TempFolder folder;
    const auto asset = folder / "library" / "creature" / "sparrow";
    std::filesystem::create_directories(asset);
    // The sheet is 20 wide for two frames of 10 side by side. The tag's capital letter must not
    // keep it from matching "bird".
    const nlohmann::json manifest = { { "id", "sparrow" }, { "category", "creature" }, { "tags", { "Bird", "small" } }, { "size", { 10, 40 } },
        { "frames", 2 }, { "anchor", { 5, 40 } }, { "scale", 2 } };
    std::ofstream(asset / "manifest.json") << manifest.dump();
    ASSERT_TRUE(ImageIO::writePng(asset / "sheet.png", Canvas(20, 40, { 90, 60, 40, 255 }).image()).ok());
    AssetLibrary::replaceShared(std::make_shared<AssetLibrary>(folder / "library"));

    AmbientArt art(AmbientLibrary::shared());
    int drawings = 0;
    auto drawn = [&] {
        ++drawings;
        return std::vector<Canvas> { Canvas(5, 3) };
    };
    EXPECT_EQ(art.frames("bird", drawn).size(), 2u);
    ASSERT_TRUE(art.fit("bird"));
    EXPECT_DOUBLE_EQ(art.fit("bird")->scale, 1.0 / 6) << "20 world pixels high: a third, at two asset pixels a world pixel";
    // The foot point (5, 40) in a 10 x 40 frame becomes 5/10 across and, counted from the bottom,
    // 0 up.
    EXPECT_EQ(art.fit("bird")->anchor, (Point { 0.5, 0 }));
    EXPECT_EQ(art.frames("hawk", drawn).size(), 1u) << "no hawk in the library: the drawing";
    EXPECT_EQ(drawings, 1);

    // The shared library outlives this test, so an empty one takes the sparrow's place for
    // whatever runs next.
    test::TempFolder empty;
    AssetLibrary::replaceShared(std::make_shared<AssetLibrary>(empty.path()));
}

}
}
