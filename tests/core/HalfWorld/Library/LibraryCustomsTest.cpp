/*
 * Checks how custom props get their art from the asset library instead of a drawing. match() picks
 * an asset from the prop's name and size, shrink() and shrunk() reduce canvases and art by a whole
 * divisor, and anim() cuts an asset's strip into the frames of its states. The matching and
 * animation tests write a small library, load it and keep a SharedLibrary in scope, because
 * match() is given the prop alone. The remaining tests work on bare canvases, art and animations.
 */
#include "core/HalfWorld/Library/LibraryCustoms.h"
#include "tests/core/HalfWorld/Library/TestLibrary.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

using nlohmann::json;
using test::TestLibrary;

LayoutPlan::CustomProp named(std::string name, std::string size = "medium")
{
    LayoutPlan::CustomProp p;
    p.name = std::move(name);
    p.size = std::move(size);
    return p;
}

// The extra keys replace whole top-level entries, since update() does not merge nested objects by
// default: passing "states" drops the idle state given here. A state is a first frame and a number
// of frames, so { 0, 2 } means frames 0 and 1.
json creature(const char* id, json extra = json::object())
{
    json manifest = { { "id", id }, { "category", "creature" }, { "size", { 8, 8 } }, { "frames", 2 }, { "states", { { "idle", { 0, 2 } } } } };
    manifest.update(extra);
    return manifest;
}

TEST(LibraryCustoms, MatchingPropNamesToCreatures)
{
    TestLibrary lib;
    Canvas sheet = TestLibrary::strip(8, 8, 2);
    lib.asset("creature/dragon", creature("dragon", { { "tags", { "fire" } } }), &sheet);
    lib.asset("creature/fox", creature("fox"), &sheet);
    lib.asset("creature/ghost-wolf", creature("ghost-wolf"), &sheet);
    lib.asset("creature/blob", creature("blob", { { "tags", { "monster" } } }), &sheet);
    // Written out in full because creature() would give it the states it must lack.
    lib.asset("creature/cat", json { { "id", "cat" }, { "category", "creature" }, { "size", { 8, 8 } } }, &sheet);
    lib.asset("effect/ghost", creature("ghost", { { "category", "effect" } }), &sheet);
    lib.asset("structure/wolf_den", creature("wolf_den", { { "category", "structure" } }), &sheet);
    test::SharedLibrary shared(lib.load());

    // The last word of the name is its head and has to be found in the asset: in "Dragon statue"
    // that is "statue", which nothing here has. The words before it must be known to the asset or
    // neutral. The final row shows that a possessive ending is ignored.
    const std::vector<std::pair<const char*, const char*>> cases {
        { "Dragon statue", "" }, // it only depicts a dragon
        { "Giant Dragon", "dragon" }, // "giant" is neutral
        { "Fire dragon", "dragon" }, // "fire" is known through the tag
        { "Red fox", "" }, // "red" is neither known nor neutral
        { "Wolf", "ghost-wolf" }, // the creature beats the den, whose last id word is not the head
        { "Ghost", "ghost" }, // no extra id word beats one extra word
        { "Monster", "" }, // a generic head found only among tags
        { "Cat", "" }, // no states and no "fantasy" tag
        { "", "" },
        { "The dragon's", "dragon" },
    };
    for (const auto& [name, id] : cases) {
        std::optional<LibraryAsset> found = LibraryCustoms::match(named(name));
        EXPECT_EQ(found ? found->id : "", id) << name;
    }
}

TEST(LibraryCustoms, AStructureFitsALargeProp)
{
    TestLibrary lib;
    Canvas sheet = TestLibrary::strip(8, 8, 2);
    // One id in two categories: equal scores keep the creature, which sorts first, but a large
    // or house-sized prop prefers the structure.
    lib.asset("creature/tower", creature("tower"), &sheet);
    lib.asset("structure/tower", creature("tower", { { "category", "structure" } }), &sheet);
    test::SharedLibrary shared(lib.load());
    EXPECT_EQ(LibraryCustoms::match(named("tower", "medium"))->category, "creature");
    EXPECT_EQ(LibraryCustoms::match(named("tower", "large"))->category, "structure");
    EXPECT_EQ(LibraryCustoms::match(named("tower", "house"))->category, "structure");
}

TEST(LibraryCustoms, NothingMatchesInAnEmptyLibrary)
{
    TestLibrary lib;
    test::SharedLibrary shared(lib.load());
    EXPECT_FALSE(LibraryCustoms::match(named("dragon")));
}

TEST(LibraryCustoms, Shrink)
{
    // Red holds the column and green the row, so comparing colours tells which source pixel was
    // sampled.
    Canvas c(5, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x)
            c.set(x, y, { std::uint8_t(10 * x), std::uint8_t(10 * y), 0, 255 });
    }
    // Sizes round down, 5 / 2 = 2 and 3 / 2 = 1. Each target pixel reads the middle of its block,
    // at 2x + 1 and 2y + 1, so (1, 0) comes from (3, 1).
    Canvas half = LibraryCustoms::shrink(c, 2);
    ASSERT_EQ(half.width(), 2);
    ASSERT_EQ(half.height(), 1);
    EXPECT_EQ(half.get(0, 0), c.get(1, 1));
    EXPECT_EQ(half.get(1, 0), c.get(3, 1));
    Canvas tenth = LibraryCustoms::shrink(c, 10); // samples (5, 5), outside
    // 5 / 10 would be 0; the width is held at 1 or more.
    ASSERT_EQ(tenth.width(), 1);
    EXPECT_EQ(tenth.get(0, 0), RGBA {});
}

TEST(LibraryCustoms, ShrunkArtDividesItsMeasures)
{
    // The numbers are odd on purpose: the foot is in whole pixels and rounds down, 5 to 2 and 7 to
    // 3, while the shadow keeps its fraction, 3 to 1.5.
    PropArt art(std::make_shared<Canvas>(8, 8), 5, 7, { 2, 0, 6, 3 }, { 16, 8 });
    art.glow = { { 1, 1 } };
    art.customKey = "k";
    art.isCustom = true;
    art.natural = true;
    art.sway = 0.3;
    PropArt s = LibraryCustoms::shrunk(art, 2);
    EXPECT_EQ(s.canvas->width(), 4);
    EXPECT_EQ(s.footX, 2);
    EXPECT_EQ(s.footY, 3);
    EXPECT_EQ(s.shadow.rx, 3);
    EXPECT_EQ(s.shadow.ry, 1.5);
    EXPECT_EQ(s.blocker.w, 8);
    // Glow points are dropped and not scaled. The key and the custom mark go as well, so a caller
    // that needs them must set them again; the natural flag and the sway carry over.
    EXPECT_TRUE(s.glow.empty());
    EXPECT_FALSE(s.customKey);
    EXPECT_FALSE(s.isCustom);
    EXPECT_TRUE(s.natural);
    EXPECT_EQ(s.sway, 0.3);
}

TEST(LibraryCustoms, AnimationStatesFromTheStrip)
{
    TestLibrary lib;
    Canvas sheet = TestLibrary::strip(8, 8, 5); // one frame short of the walk
    // The walk asks for frames 2 to 5, but the strip ends at frame 4, so three of the four remain.
    // A missing frame shortens the state and does not void the animation.
    lib.asset("creature/fox", creature("fox", { { "frames", 6 }, { "states", { { "idle", { 0, 2 } }, { "walk", { 2, 4 } } } } }), &sheet);
    lib.asset("creature/hare", creature("hare", { { "frames", 6 }, { "motion", { { "kind", "hop" } } }, { "states", { { "walk", { 0, 2 } } } } }), &sheet);
    auto library = lib.load();
    test::SharedLibrary shared(library);
    const LibraryAsset& fox = *library->asset("fox");

    std::optional<PropAnim> anim = LibraryCustoms::anim(fox, 1, { 8, 8 });
    ASSERT_TRUE(anim);
    EXPECT_EQ(anim->states.at("idle").size(), 2u);
    EXPECT_EQ(anim->states.at("walk").size(), 3u); // frame 5 lies beyond the sheet
    EXPECT_EQ(anim->states.at("walk")[0]->get(0, 0), TestLibrary::frameColour(2));
    EXPECT_TRUE(anim->facesRight);
    EXPECT_EQ(anim->wander, 12);
    ASSERT_TRUE(anim->source);
    EXPECT_EQ(anim->source->id, "fox");

    struct Case {
        std::int64_t divide;
        LibraryCustoms::FrameSize size;
        double wander; // -1: no animation
    };
    // The size passed in must equal the asset's frame size over the divisor: 8 / 2 = 4 fits, while
    // 4 or 91 with divisor 1 does not and gives no animation.
    for (const Case& c : { Case { 2, { 4, 4 }, 12 }, Case { 1, { 4, 4 }, -1 }, Case { 1, { 91, 8 }, -1 } }) {
        std::optional<PropAnim> a = LibraryCustoms::anim(fox, c.divide, c.size);
        EXPECT_EQ(a ? a->wander : -1, c.wander) << c.divide << " " << c.size.w;
    }
    EXPECT_FALSE(LibraryCustoms::anim(*library->asset("hare"), 1, { 8, 8 })); // no idle state

    std::optional<PropArt> art = LibraryCustoms::art(fox, 2);
    ASSERT_TRUE(art && art->anim);
    EXPECT_EQ(art->canvas->width(), 4);
    // The divisor is recorded with the asset's id in the animation's source.
    EXPECT_EQ(art->anim->source->divide, 2);
}

TEST(LibraryCustoms, WanderDependsOnWidthAndMotion)
{
    TestLibrary lib;
    Canvas wide = TestLibrary::strip(91, 4, 1);
    // At 91 wide this creature stays in place, while the 8 wide fox above wanders 12. The hopper
    // is one pixel narrower and gets 8.
    lib.asset("creature/still", creature("still", { { "size", { 91, 4 } }, { "frames", 1 }, { "states", { { "idle", { 0, 1 } } } } }), &wide);
    lib.asset("creature/hop", creature("hop", { { "size", { 90, 4 } }, { "frames", 1 }, { "motion", { { "kind", "hop" } } }, { "states", { { "idle", { 0, 1 } } } } }), &wide);
    auto library = lib.load();
    test::SharedLibrary shared(library);
    EXPECT_EQ(LibraryCustoms::anim(*library->asset("still"), 1, { 91, 4 })->wander, 0);
    EXPECT_EQ(LibraryCustoms::anim(*library->asset("hop"), 1, { 90, 4 })->wander, 8);
}

TEST(LibraryCustoms, AnUnreadableSheetSkipsEveryFrameWithALine)
{
    TestLibrary lib;
    // The asset has a manifest but no sheet.
    lib.asset("creature/fox", creature("fox"));
    auto library = lib.load();
    test::SharedLibrary shared(library);
    test::CapturedLog log;
    EXPECT_FALSE(LibraryCustoms::anim(*library->asset("fox"), 1, { 8, 8 }));
    // One line for each of the two idle frames. With no frame left there is no animation at all.
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST(PropAnim, FlippedTwiceGivesBackEveryPixel)
{
    PropAnim anim;
    auto frame = std::make_shared<Canvas>(3, 2);
    // One marked pixel, off centre: column 0 of 3 mirrors to column 2, and the row stays 1.
    frame->set(0, 1, { 9, 8, 7, 200 });
    anim.states["idle"] = { frame };
    anim.wander = 8;
    PropAnim once = anim.flipped();
    EXPECT_FALSE(once.facesRight);
    EXPECT_EQ(once.states.at("idle")[0]->get(2, 1), (RGBA { 9, 8, 7, 200 }));
    EXPECT_EQ(once.wander, 8);
    PropAnim twice = once.flipped();
    EXPECT_TRUE(twice.facesRight);
    // The comparison with the first frame also shows that flipped() works on copies and leaves the
    // shared canvas as it was.
    EXPECT_EQ(*twice.states.at("idle")[0], *frame);
}

}
}
