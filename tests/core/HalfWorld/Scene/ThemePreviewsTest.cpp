/*
 * Checks how ThemePreviews gets a picture for a theme: by drawing it, by reusing one already held
 * under the same id, by reading a stored file, or by taking a baked world's own image. Each test
 * works in a temporary folder of its own, so no stored picture leaks from one to the next. A
 * second ThemePreviews on the same folder plays a later run, since the two share nothing but the
 * files, and drawn() tells a fresh drawing from a reused one.
 */
#include "core/HalfWorld/Scene/ThemePreviews.h"
#include "core/HalfWorld/Baked/BakedWorlds.h"
#include "core/HalfWorld/Baked/LoadedBakedWorld.h"
#include "platform/files/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

namespace fs = std::filesystem;

Theme generatedTheme(std::string id)
{
    WorldSpec spec = WorldSpec::arctic();
    spec.id = std::move(id);
    spec.layout = WorldSpec::Layout::generated;
    spec.seed = 5;
    return Theme { spec };
}

TEST(ThemePreviews, SizesFollowTheTile)
{
    test::TempFolder folder;
    ThemePreviews previews(folder.path(), {});
    auto village = previews.preview(Theme::village()); // 32-pixel tiles
    EXPECT_EQ(village->width, 768);
    EXPECT_EQ(village->height, 432);
    auto arctic = previews.preview(Theme::arctic());
    EXPECT_EQ(arctic->width, 384);
    EXPECT_EQ(arctic->height, 216);
    EXPECT_TRUE(folder.names().empty()); // built-in worlds keep no file
}

TEST(ThemePreviews, DrawnOncePerId)
{
    test::TempFolder folder;
    ThemePreviews previews(folder.path(), {});
    auto first = previews.preview(generatedTheme("made-1"));

    Theme sameId = generatedTheme("made-1");
    sameId.spec.seed = 99;
    // Compares pointers, so the very same image must come back: the id alone is the key, and the
    // changed seed goes unnoticed.
    EXPECT_EQ(previews.preview(sameId), first);
    EXPECT_EQ(previews.drawn(), 1);
}

TEST(ThemePreviews, GeneratedWorldsAreStoredAndReusedFromDisk)
{
    test::TempFolder folder;
    std::shared_ptr<const Image> drawn;
    {
        // The inner scope ends this instance before the next begins, leaving the file as the only
        // way for the picture to pass on.
        ThemePreviews previews(folder.path(), {});
        drawn = previews.preview(generatedTheme("made-2"));
        ASSERT_TRUE(fs::exists(*previews.file("made-2")));
    }
    ThemePreviews nextRun(folder.path(), {});
    auto loaded = nextRun.preview(generatedTheme("made-2"));
    EXPECT_EQ(nextRun.drawn(), 0);
    EXPECT_EQ(*loaded, *drawn);

    // An unreadable file is drawn again and replaced.
    ASSERT_TRUE(Files::writeAtomically(*nextRun.file("made-3"), "not a picture"));
    ThemePreviews third(folder.path(), {});
    EXPECT_EQ(third.preview(generatedTheme("made-3"))->width, 384);
    EXPECT_EQ(third.drawn(), 1);
    EXPECT_TRUE(ImageIO::read(*third.file("made-3")));
}

TEST(ThemePreviews, IdsThatAreNotPlainFileNamesAreDrawnButNeverStored)
{
    test::TempFolder folder;
    ThemePreviews previews(folder.path() / "library", {});
    // The length of 10 keeps the embedded null and what follows; without it the string would end
    // at "nul", a plain name.
    const std::string ids[] = { "../escaped", "a/b", "..", "", std::string("nul\0inside", 10) };
    for (const std::string& name : ids) {
        EXPECT_FALSE(previews.file(name)) << name;
        EXPECT_EQ(previews.preview(generatedTheme(name))->width, 384) << name;
    }
    EXPECT_FALSE(fs::exists(folder.path() / "escaped.png"));
    EXPECT_FALSE(fs::exists(folder.path() / "library" / "previews"));
}

TEST(ThemePreviews, AFoundBakedWorldGivesItsOwnPicture)
{
    LoadedBakedWorld::Parts parts;
    parts.tile = 8;
    parts.focus = { 10, 10 };
    parts.image = Image::blank(20, 20);
    // One entry per pixel: 20 x 20 = 400.
    parts.depth.assign(400, 0);
    parts.walk.assign(400, 1);
    auto world = std::make_shared<LoadedBakedWorld>(std::move(parts));
    BakedWorld::setSource([world](const WorldSpec&) -> std::shared_ptr<const BakedWorld> { return world; });
    test::TempFolder folder;
    ThemePreviews previews(folder.path(), {});
    auto picture = previews.preview(Theme { WorldSpec::kestrow() });
    // The source is static and would outlive this test, so it is cleared before the check.
    BakedWorld::setSource(nullptr);
    EXPECT_EQ(picture.get(), &world->preview());
}

}
}
