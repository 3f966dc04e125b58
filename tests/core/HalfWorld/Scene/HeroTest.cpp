/*
 * Checks how a hero is drawn, how its frame is chosen for a moment in time and how it is loaded.
 * The drawing tests read single pixels of the built-in art. The pose tests give a hero short
 * strips and compare the texture returned for a facing, a state and a time with an entry of those
 * strips. The folder tests write a manifest and a sheet to a temporary folder and load them, and
 * the set tests build a hero from strips in memory. No state passes from one test to the next.
 */
#include "core/HalfWorld/Scene/Hero.h"
#include "core/HalfWorld/Scene/PlayerArt.h"
#include "core/World/AvatarSet.h"
#include "platform/image/Image.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace dioravel;
using namespace dioravel::test;

namespace {

// Pixels are compared with these values exactly, alpha included, so a changed colour in the
// drawing has to be changed here too.
constexpr RGBA outlineColour { 31, 26, 36, 255 };
constexpr RGBA hood { 47, 59, 74, 255 };
constexpr RGBA skin { 240, 200, 160, 255 };
constexpr RGBA dark { 42, 34, 48, 255 };
constexpr RGBA trousers { 59, 52, 70, 255 };
constexpr RGBA belt { 91, 63, 42, 255 };
constexpr RGBA tunic { 217, 131, 44, 255 };

// The rows of column x that hold a colour.
std::vector<int> rowsOf(const Canvas& canvas, int x, RGBA colour)
{
    std::vector<int> rows;
    // Rows are added from the top down, so the result can be compared with a sorted literal list.
    // A colour the column lacks gives an empty list.
    for (int y = 0; y < canvas.height(); ++y) {
        if (canvas.get(x, y) == colour)
            rows.push_back(y);
    }
    return rows;
}

TEST(PlayerArt, StandingFrontViewFollowsTheRecipe)
{
    Canvas front = PlayerArt::draw(Facing::down, 0);
    ASSERT_EQ(front.width(), 16);
    ASSERT_EQ(front.height(), 22);
    EXPECT_EQ(front.get(7, 1), outlineColour); // outline above the hood
    EXPECT_EQ(front.get(7, 2), hood);
    EXPECT_EQ(front.get(5, 5), hood.scaled(0.8)); // brim shadow over the face's first row
    // The list is complete: it also says that no other row of the column is plain skin. Row 10
    // already belongs to the tunic.
    EXPECT_EQ(rowsOf(front, 7, skin), (std::vector<int> { 6, 7, 8, 9 }));
    EXPECT_EQ(front.get(6, 7), dark); // eyes
    EXPECT_EQ(front.get(9, 7), dark);
    EXPECT_EQ(front.get(7, 14), belt);
    EXPECT_EQ(front.get(7, 10), tunic);
    EXPECT_EQ(rowsOf(front, 5, trousers), (std::vector<int> { 17, 18 }));
    EXPECT_EQ(front.get(5, 19), dark); // boots
    EXPECT_EQ(front.get(5, 20), outlineColour);
    // Below the outline the canvas is empty. Only alpha is checked, as the colour of a transparent
    // pixel does not show.
    EXPECT_EQ(front.get(7, 21).a, 0);
}

TEST(PlayerArt, FrontViewIsSymmetricInShape)
{
    Canvas front = PlayerArt::draw(Facing::down, 0);
    for (int y = 0; y < front.height(); ++y) {
        // Walking the left half is enough, as x is paired with 15 - x: column 0 with 15, column 7
        // with 8. Only coverage is compared, so the shading may differ from side to side.
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(front.get(x, y).a > 0, front.get(15 - x, y).a > 0) << x << ", " << y;
    }
}

TEST(PlayerArt, SteppingBobsTheBodyButNotTheStandingBoot)
{
    Canvas step1 = PlayerArt::draw(Facing::down, 1);
    Canvas step2 = PlayerArt::draw(Facing::down, 2);
    // A standing boot keeps row 19, as in frame 0, while the lifted one is at row 18. Frame 2
    // swaps the two columns.
    EXPECT_EQ(step1.get(9, 19), dark); // the right leg stands
    EXPECT_EQ(step1.get(5, 18), dark); // the left is lifted
    EXPECT_EQ(step2.get(5, 19), dark);
    EXPECT_EQ(step2.get(9, 18), dark);
    EXPECT_EQ(step1.get(7, 15), belt); // one row lower than standing
    EXPECT_EQ(step1.get(7, 3), hood);
}

TEST(PlayerArt, LeftAndRightShareLegsAndBoots)
{
    for (int frame = 0; frame < 3; ++frame) {
        Canvas left = PlayerArt::draw(Facing::left, frame);
        Canvas right = PlayerArt::draw(Facing::right, frame);
        // Rows 17 to 19 hold the trousers and boots. They are compared at the same x, without
        // mirroring, so the legs must be the same pixels in both views and in all three frames.
        for (int y = 17; y < 20; ++y) {
            for (int x = 0; x < 16; ++x)
                EXPECT_EQ(left.get(x, y), right.get(x, y)) << frame << ": " << x << ", " << y;
        }
    }
}

TEST(Facing, RawValues)
{
    EXPECT_EQ(facingFromRaw(2), Facing::left);
    // A number that stands for no facing gives nullopt, above the range and below zero alike, so
    // no value outside the enum gets through.
    EXPECT_EQ(facingFromRaw(4), std::nullopt);
    EXPECT_EQ(facingFromRaw(-1), std::nullopt);
}

std::vector<TexturePtr> strip(int n)
{
    std::vector<TexturePtr> frames;
    for (int i = 0; i < n; ++i) {
        // The index is stored as red, so the frames of a strip differ in content too.
        std::vector<std::uint8_t> pixel { std::uint8_t(i), 0, 0, 255 };
        frames.push_back(Texture::fromStraight(1, 1, pixel));
    }
    return frames;
}

Hero sideViewHero()
{
    Hero hero;
    // Idle has 2 frames at 4 a second, walk 4 at 10 and run 6 at 14. The lengths and rates all
    // differ, so that a wrong strip or rate is likely to show as a wrong texture. The empty braces
    // leave out the strips for down and up; carry and turn stay unset.
    hero.art = Hero::SideView { { strip(2), 4, {}, {} }, { strip(4), 10, {}, {} }, { strip(6), 14, {}, {} } };
    return hero;
}

TEST(HeroPose, DirectionalArtAlternatesStepsEvery016Seconds)
{
    Hero hero = Hero::wanderer();
    // Index 0 holds the frames for down: the standing one, then the two steps. This is a reference
    // into the hero, which has to outlive it.
    const auto& down = std::get<Hero::Directional>(hero.art)[0];
    // Standing ignores the time, so 5 seconds still gives frame 0. When walking, 0.1 / 0.16 is
    // below 1 and gives the first step, and 0.2 / 0.16 = 1.25 gives the second.
    EXPECT_EQ(hero.pose(Facing::down, Facing::right, false, false, 5).texture, down[0]);
    EXPECT_EQ(hero.pose(Facing::down, Facing::right, true, false, 0.1).texture, down[1]);
    EXPECT_EQ(hero.pose(Facing::down, Facing::right, true, false, 0.2).texture, down[2]);
    // Directional art has its own drawing for left, so nothing is mirrored.
    EXPECT_FALSE(hero.pose(Facing::left, Facing::left, true, false, 0.2).mirrored);
}

TEST(HeroPose, SideViewMirrorsTowardTheLastSide)
{
    Hero hero = sideViewHero();
    const auto& side = std::get<Hero::SideView>(hero.art);
    // Up is no side and has no strip here, so the walk frames are used and the last side, left,
    // decides the mirroring. 0.25 s at 10 frames a second is 2.5, hence frame 2.
    HeroFrame up = hero.pose(Facing::up, Facing::left, true, false, 0.25);
    EXPECT_EQ(up.texture, side.walk.frames[2]);
    EXPECT_TRUE(up.mirrored);
    // A facing that is itself a side outweighs the last side, in both directions.
    EXPECT_FALSE(hero.pose(Facing::right, Facing::left, true, false, 0).mirrored);
    EXPECT_TRUE(hero.pose(Facing::left, Facing::right, false, false, 0).mirrored);
    // 0.5 s at 14 frames a second is frame 7, which wraps round the six run frames to 1.
    EXPECT_EQ(hero.pose(Facing::right, Facing::right, true, true, 0.5).texture, side.run.frames[1]);
}

TEST(HeroPose, CarryNeedsFramesForTheFacing)
{
    Hero hero = sideViewHero();
    EXPECT_EQ(hero.carryPose(Facing::right, Facing::right, 0), std::nullopt);
    // The third member is the strip for down and the fourth the one for up. With the fourth
    // missing, up gives nothing: unlike pose, carryPose does not let the side frames stand in.
    hero.carry = Hero::Anim { strip(2), 8, strip(2), std::nullopt };
    EXPECT_TRUE(hero.carryPose(Facing::left, Facing::right, 0)->mirrored);
    EXPECT_NE(hero.carryPose(Facing::down, Facing::right, 0), std::nullopt);
    EXPECT_EQ(hero.carryPose(Facing::up, Facing::right, 0), std::nullopt);
}

TEST(HeroPose, TurnHoldsItsLastFrame)
{
    Hero hero = sideViewHero();
    EXPECT_EQ(hero.turnPose(Facing::left, 0), std::nullopt);
    hero.turn = Hero::Anim { strip(4), 12, std::nullopt, std::nullopt };
    // 10 s at 12 frames a second is frame 120. A turn stops at its last index, 3, where walk and
    // run would wrap.
    EXPECT_EQ(hero.turnPose(Facing::right, 10)->texture, hero.turn->frames[3]);
    EXPECT_TRUE(hero.turnPose(Facing::left, 0)->mirrored);
}

// A temporary avatar folder with a manifest and an opaque white sheet. The default 64 by 64 sheet
// holds four columns and four rows of 16 by 16 cells, which decides whether the strips in the
// manifests below fit: row 3 is the last one.
struct AvatarFolder {
    TempFolder folder;

    AvatarFolder(const std::string& manifest, int sheetWidth = 64, int sheetHeight = 64)
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a test loads it.
        std::ofstream(folder / "manifest.json") << manifest;
        std::vector<std::uint8_t> pixels(std::size_t(sheetWidth * sheetHeight * 4), 255);
        auto written = ImageIO::writePng(folder / "sheet.png", ImageIO::fromStraight(sheetWidth, sheetHeight, pixels));
        // ASSERT_TRUE returns from the function it is in, which a constructor does not allow,
        // hence the EXPECT.
        EXPECT_TRUE(written);
    }
};

std::string manifest(const std::string& id, const std::string& cell, const std::string& anims)
{
    // The cell and the animations are pasted in as raw JSON, so a test can pass malformed text
    // through them.
    return R"({"id": ")" + id + R"(", "sheet": "sheet.png", "cell": )" + cell + R"(, "feet": [8, 14], "anims": {)" + anims
        + "}}";
}

// The three animations a folder must have. Idle gives no rate, walk gives 0, and run names its row
// by direction instead of with "row", so loading them takes each of these paths.
const std::string threeAnims = R"("idle": {"frames": 2, "row": 0}, "walk": {"frames": 4, "row": 1, "fps": 0},
    "run": {"frames": 4, "rows": {"east": 3}, "fps": 14})";

TEST(HeroFolder, ReadsNamesRowsAndRates)
{
    struct Case {
        std::string id;
        std::string name;
    };
    // The number at the end of an id is dropped and an empty part before a dash is skipped. An id
    // without any word is kept as it is.
    for (const Case& c : { Case { "fox-01", "Fox" }, Case { "-x", "X" }, Case { "---", "---" } }) {
        AvatarFolder folder(manifest(c.id, "[16, 16]", threeAnims + R"(, "turn": {"frames": 3, "row": 2})"));
        auto hero = Hero::avatar(folder.folder.path());
        ASSERT_TRUE(hero) << hero.error().message;
        EXPECT_EQ(hero->name, c.name);
        const auto& side = std::get<Hero::SideView>(hero->art);
        EXPECT_EQ(side.idle.fps, 10);
        EXPECT_EQ(side.walk.fps, 10); // fps 0 takes the default
        EXPECT_EQ(side.run.fps, 14);
        ASSERT_TRUE(hero->turn);
        // The turn gives no rate either, but its default is 12 and not the 10 of idle and walk.
        EXPECT_EQ(hero->turn->fps, 12);
        // The feet are at x = 8 in a cell 16 wide.
        EXPECT_EQ(hero->anchor.x, 0.5);
        EXPECT_EQ(hero->scale, 0.5);
    }
}

TEST(HeroFolder, RefusesBrokenManifestsNamingTheFault)
{
    struct Case {
        std::string manifest;
        std::string message;
    };
    // Each message is a fragment to be found in the error. The two "rows" entries differ by one
    // brace: the extra one ends the JSON too early, while the balanced one parses and then fails
    // because a south row alone gives run no side frames. Nine idle frames need 144 pixels of a
    // sheet 64 wide.
    const Case cases[] = {
        { manifest("a", "[16, 0]", threeAnims), "\"cell\" must be above 0" },
        { manifest("a", "[16]", threeAnims), "exactly two" },
        { manifest("a", "[16, 16]", R"("idle": {"frames": 0, "row": 0}, "walk": {"frames": 1, "row": 1},
              "run": {"frames": 1, "row": 1})"),
            "\"anims.idle.frames\" is 0" },
        { manifest("a", "[16, 16]", R"("idle": {"frames": 1, "row": 0}, "walk": {"frames": -2, "row": 1},
              "run": {"frames": 1, "row": 1})"),
            "\"anims.walk.frames\" is -2" },
        { manifest("a", "[16, 16]", R"("idle": {"frames": 1, "row": 0}, "walk": {"frames": 1, "row": 1},
              "run": {"frames": 1, "rows": {"south": 1}}})"),
            "not valid JSON at line " },
        { manifest("a", "[16, 16]", R"("idle": {"frames": 1, "row": 0}, "walk": {"frames": 1, "row": 1},
              "run": {"frames": 1, "rows": {"south": 1}})"),
            "the \"run\" animation is missing" },
        { manifest("a", "[16, 16]", R"("idle": {"frames": 9, "row": 0}, "walk": {"frames": 1, "row": 1},
              "run": {"frames": 1, "row": 1})"),
            "the \"idle\" animation is missing or does not fit" },
    };
    for (const Case& c : cases) {
        AvatarFolder folder(c.manifest);
        auto hero = Hero::avatar(folder.folder.path());
        ASSERT_FALSE(hero) << c.manifest;
        EXPECT_NE(hero.error().message.find(c.message), std::string::npos) << hero.error().message;
        EXPECT_NE(hero.error().message.find("manifest.json"), std::string::npos);
    }
}

TEST(HeroFolder, BadOptionalStripsAreDroppedAlone)
{
    // South row 9 and carry row 40 lie below the four-row sheet, and the turn has no frames. A
    // zero count refuses the whole hero when it is in idle, but in an optional strip it costs that
    // strip alone.
    AvatarFolder folder(manifest("fox", "[16, 16]",
        R"("idle": {"frames": 2, "row": 0, "rows": {"east": 0, "south": 9}}, "walk": {"frames": 2, "row": 1},
           "run": {"frames": 2, "row": 1}, "turn": {"frames": 0, "row": 2}, "carry": {"frames": 2, "row": 40})"));
    auto hero = Hero::avatar(folder.folder.path());
    ASSERT_TRUE(hero) << hero.error().message;
    EXPECT_EQ(std::get<Hero::SideView>(hero->art).idle.south, std::nullopt);
    EXPECT_FALSE(hero->turn);
    EXPECT_FALSE(hero->carry);
}

TEST(HeroFromAvatarSet, ScaleShadowAndFallbacks)
{
    AvatarSet set;
    set.id = "fox";
    set.cellSize = { 32, 40 };
    // The anchor is measured from the bottom of the cell: (40 - 36) / 40 = 0.1.
    set.feet = { 16, 36 };
    set.anims[std::size_t(AvatarAnim::idle)] = strip(2);
    set.anims[std::size_t(AvatarAnim::walk)] = strip(4);
    set.fpsByAnim[std::size_t(AvatarAnim::walk)] = 9;
    set.turn[AvatarDirection::east] = {};
    set.turn[AvatarDirection::south] = strip(3);
    struct Case {
        double bodyHeight;
        double bodyWidth;
        double scale;
        double shadowWidth;
    };
    // A body 36 high is halved, one of 35 is not. The shadow widths fit 0.45 of the scaled body
    // width with a floor of 5: 30 gives 13.5, while 20 at half scale (4.5) and 2 (0.9) both end at
    // 5.
    for (const Case& c : { Case { 36, 20, 0.5, 5 }, Case { 35, 30, 1, 13.5 }, Case { 24, 2, 1, 5 } }) {
        set.bodyHeight = c.bodyHeight;
        set.bodyWidth = c.bodyWidth;
        Hero hero = Hero::fromAvatarSet(set);
        EXPECT_EQ(hero.scale, c.scale);
        EXPECT_DOUBLE_EQ(hero.shadow.width, c.shadowWidth);
        EXPECT_EQ(hero.shadow.height, 2.5);
        EXPECT_EQ(hero.anchor.y, 0.1);
        const auto& side = std::get<Hero::SideView>(hero.art);
        EXPECT_EQ(side.run.frames, side.walk.frames); // no run frames: the walk
        EXPECT_EQ(side.run.fps, 9);
        EXPECT_FALSE(hero.turn); // east is found first, and it is empty
    }
}

TEST(HeroFromAvatarSet, ASetWithIdleAloneStillHasFramesToRunWith)
{
    AvatarSet set;
    set.cellSize = { 16, 16 };
    set.anims[std::size_t(AvatarAnim::idle)] = strip(2);
    Hero hero = Hero::fromAvatarSet(set);
    // With neither run nor walk frames the idle strip serves, as its length of 2 shows, so a
    // running pose still has a texture.
    EXPECT_EQ(std::get<Hero::SideView>(hero.art).run.frames.size(), 2u);
    EXPECT_NE(hero.pose(Facing::left, Facing::left, true, true, 3).texture, nullptr);
}

}

namespace {

// The fox the repository ships reads as a top-down hero: every animation, its turn and its carry,
// halved so that its drawing grid meets the map's pixels.
TEST(HeroFolder, TheShippedFoxIsAWholeHero)
{
    // Reads the source tree itself, so the tree must be there at run time. The frame counts below
    // are those of the shipped sheet and change with it.
    auto hero = Hero::avatar(std::filesystem::path(DIORAVEL_SOURCE_DIR) / "avatars" / "fox-01");
    ASSERT_TRUE(hero) << hero.error().message;
    EXPECT_EQ(hero->name, "Fox");
    const auto& side = std::get<Hero::SideView>(hero->art);
    for (const Hero::Anim* anim : { &side.idle, &side.walk, &side.run })
        EXPECT_FALSE(anim->frames.empty());
    EXPECT_EQ(side.walk.frames.size(), 8u);
    ASSERT_TRUE(hero->turn);
    EXPECT_EQ(hero->turn->frames.size(), 3u);
    ASSERT_TRUE(hero->carry);
    EXPECT_EQ(hero->carry->frames.size(), 8u);
    EXPECT_EQ(hero->scale, 0.5);
}

}
