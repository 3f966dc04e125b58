/*
 * Checks the lake scene's layout, rod, timers, line and light, and the pictures LakeArt loads or
 * draws for it. The scene tests build a LakeScene on a LakeArt that must outlive it, hand it
 * rising times through step(), and then read its nodes. LakeArt looks for its pictures when they
 * are first asked for and remembers the outcome, so the log shows both the order of the lookups
 * and that they are not repeated. Tests that need the real plate read it from the source tree, and
 * the others write small pictures or leave the folders empty.
 */
#include "core/Lake/LakeScene.h"
#include "core/Lake/LakeArt.h"
#include "core/Lake/LakeClouds.h"
#include "core/World/Sky/Sky.h"
#include "platform/image/Image.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

using namespace dioravel;

namespace {

// A density of 0 keeps the ambience's animals, boat and rings out, so that sprites and timers seen
// by a test come from the scene itself. Tests that need the sky switch it on afterwards. The
// settings keep a bare pointer to art.
LakeSceneSettings quietSettings(LakeArt& art)
{
    LakeSceneSettings settings;
    settings.art = &art;
    settings.skyEnabled = false;
    settings.ambience.density = [] { return 0.0; };
    return settings;
}

// Looks at direct children only and compares texture pointers, not pixels, so it finds just the
// sprites that share that very texture.
std::size_t countTextured(const Node& layer, const TexturePtr& texture)
{
    return std::size_t(std::count_if(layer.children().begin(), layer.children().end(), [&](const auto& child) {
        auto sprite = std::dynamic_pointer_cast<SpriteNode>(child);
        return sprite && sprite->texture() == texture;
    }));
}

TEST(LakeSceneTest, FitCoversTheScreen)
{
    LakeArt art({});
    test::CapturedLog log;
    struct Case {
        Size size;
        // The larger of width / 1920 and height / 1080, so that the canvas leaves no gap. For 2560
        // x 1600 these are 1.333 and 1.481, and the height decides.
        double fit;
    } cases[] = { { { 1920, 1080 }, 1 }, { { 2560, 1600 }, 1600.0 / 1080 }, { { 1440, 900 }, 900.0 / 1080 }, { { 3840, 1080 }, 2 } };
    for (const Case& c : cases) {
        auto scene = std::make_shared<LakeScene>(c.size, quietSettings(art));
        EXPECT_DOUBLE_EQ(scene->fit(), c.fit);
        EXPECT_DOUBLE_EQ(scene->painting().size().width, 1920 * c.fit);
        // The canvas is centred: cut equally on both sides where it overflows.
        EXPECT_DOUBLE_EQ(scene->gridOrigin().x, c.size.width / 2 - 960 * c.fit);
    }
    // A size of 0 keeps the previous layout.
    auto scene = std::make_shared<LakeScene>(Size { 1920, 1080 }, quietSettings(art));
    // One side of 0 is enough for the size to be ignored, even though the other is usable.
    scene->resize({ 0, 500 });
    EXPECT_EQ(scene->fit(), 1);
}

TEST(LakeSceneTest, RodPoints)
{
    LakeArt art({});
    test::CapturedLog log;
    auto scene = std::make_shared<LakeScene>(Size { 1920, 1080 }, quietSettings(art));
    auto rest = scene->rodPoints({});
    Point butt = scene->design(LakeScene::rodButt);
    Point tip = scene->design(LakeScene::rodTip);
    for (int j = 0; j < LakeScene::rodPointCount; ++j) {
        // The points are evenly spaced, with t running from 0 at the butt to 1 at the tip in 14
        // steps.
        double t = j / 14.0;
        EXPECT_NEAR(rest[std::size_t(j)].x, butt.x + (tip.x - butt.x) * t, 1e-9);
        EXPECT_NEAR(rest[std::size_t(j)].y, butt.y + (tip.y - butt.y) * t, 1e-9);
    }
    // Only a load of length up to 1 counts.
    auto long_ = scene->rodPoints({ 0, 0, { 3, 4 } });
    // The load (3, 4) has length 5 and is scaled down to (0.6, 0.8), so both poses must give the
    // same rod.
    auto unit = scene->rodPoints({ 0, 0, { 0.6, 0.8 } });
    for (std::size_t j = 0; j < unit.size(); ++j) {
        EXPECT_NEAR(long_[j].x, unit[j].x, 1e-9);
        EXPECT_NEAR(long_[j].y, unit[j].y, 1e-9);
    }
    // The load bends the tip, not the butt; lean turns the butt about the fisher.
    EXPECT_EQ(unit.front(), rest.front());
    double length = std::hypot(tip.x - butt.x, tip.y - butt.y);
    // The tip moves sideways by the load's x times 0.28 of the rod's length, here 0.168 of it.
    EXPECT_NEAR(unit.back().x, tip.x + 0.6 * 0.28 * length, 1e-9);
    auto leaning = scene->rodPoints({ 0.3, 0, {} });
    Point fisher = scene->design(LakeScene::fisherAnchor);
    // An unchanged distance from the fisher shows a turn rather than a shift. The check after it
    // rules out a rod that did not move at all.
    EXPECT_NEAR(std::hypot(leaning.front().x - fisher.x, leaning.front().y - fisher.y),
        std::hypot(butt.x - fisher.x, butt.y - fisher.y), 1e-9);
    EXPECT_NE(leaning.front(), butt);
}

TEST(LakeSceneTest, ClockStepsAndTimers)
{
    LakeArt art({});
    test::CapturedLog log;
    auto scene = std::make_shared<LakeScene>(Size { 1920, 1080 }, quietSettings(art));
    EXPECT_EQ(scene->nextBirds(), 6);
    EXPECT_EQ(scene->nextRipple(), 3);
    scene->step(100);
    EXPECT_EQ(scene->clock(), 0); // the first frame counts as 0
    // Five seconds pass between the calls, but one step advances the clock by 0.1 at most, so a
    // stall does not set off everything that fell due in it.
    scene->step(105);
    EXPECT_DOUBLE_EQ(scene->clock(), 0.1); // a stall advances 0.1 s only
    // Glints, bubbles and leaves start on the first frame; no flock before 6 s, the first ring at 3 s.
    double time = 105;
    const TexturePtr& bird = LakeArt::bird()[0];
    // Loops on the scene's clock, which differs from the time passed in. A frame adds 1/30, so the
    // loop ends below 2.94 and the ring at 3 cannot have come yet.
    while (scene->clock() < 2.9) {
        time += 1.0 / 30;
        scene->step(time);
    }
    EXPECT_EQ(scene->nextRipple(), 3);
    while (scene->clock() < 3.05) {
        time += 1.0 / 30;
        scene->step(time);
    }
    // Moving on past 3 is the sign that the ring came and the next one was set.
    EXPECT_GT(scene->nextRipple(), 3);
    while (scene->clock() < 5.9) {
        time += 1.0 / 30;
        scene->step(time);
    }
    EXPECT_EQ(countTextured(scene->ambient(), bird), 0u);
    while (scene->clock() < 6.05) {
        time += 1.0 / 30;
        scene->step(time);
    }
    // Counts only the birds that wear the first wing frame at this moment, so the flock may be
    // larger than the number found.
    EXPECT_GE(countTextured(scene->ambient(), bird), 5u);
    // A fish wears one of three textures, so only the sum over all three gives the number of fish.
    EXPECT_EQ(countTextured(scene->ambient(), LakeArt::fish()[0]) + countTextured(scene->ambient(), LakeArt::fish()[1])
            + countTextured(scene->ambient(), LakeArt::fish()[2]),
        std::size_t(LakeScene::fishCount));
}

TEST(LakeSceneTest, LineOutHandsThePoseOverAndFadesTheIdleLine)
{
    LakeArt art({});
    test::CapturedLog log;
    auto scene = std::make_shared<LakeScene>(Size { 1920, 1080 }, quietSettings(art));
    double time = 0;
    for (int i = 0; i < 10; ++i)
        scene->step(time += 1.0 / 30);
    // The load of the idle pose, which the scene itself writes while the line is in.
    EXPECT_EQ(scene->pose.load, (Point { 0.2, -0.25 }));
    EXPECT_FALSE(scene->idleLine().isHidden());
    scene->lineOut = true;
    // Stands in for whoever moves the rod while the line is out. The scene must leave these values
    // alone until lineOut is false again.
    scene->pose = { 0.5, 1, { 0.7, 0 } };
    double ripple = scene->nextRipple();
    // 200 frames are 6.7 s, which takes the clock well past the ring due at 3 s, so an unchanged
    // timer means that rings were held back and not merely that none was due.
    for (int i = 0; i < 200; ++i)
        scene->step(time += 1.0 / 30);
    EXPECT_EQ(scene->pose.lean, 0.5); // left to the runner
    EXPECT_EQ(scene->bobber().alpha(), 0);
    EXPECT_EQ(scene->idleLine().alpha(), 0);
    EXPECT_EQ(scene->nextRipple(), ripple); // no rings while the line is out
    scene->lineOut = false;
    for (int i = 0; i < 60; ++i)
        scene->step(time += 1.0 / 30);
    EXPECT_GT(scene->bobber().alpha(), 0.8);
    // With the line back in, the scene writes the pose again and replaces the lean set above.
    EXPECT_NE(scene->pose.lean, 0.5);
}

// The plate's painted sun is the day's: by night the plate's own sky covers it and its glow is out,
// so that the sky's moon is the only body; by day nothing covers it. The sky's clouds are the
// lake's painted streaks for the time of day, as painted, not shapes filled with one colour.
TEST(LakeSceneTest, ByNightTheMoonIsTheOnlyBodyAndTheCloudsAreTheLakesOwn)
{
    LakeArt art({ std::filesystem::path(DIORAVEL_SOURCE_DIR) / "Lake" });
    ASSERT_NE(art.painting(), nullptr);
    struct Case {
        const char* name;
        double hour;
        bool covered;
        // Index of the picture within a cloud's set for the time of day: 0 at 13:00 and 2 at
        // 23:00.
        std::size_t phase;
    };
    for (const Case& c : { Case { "noon", 13, false, 0 }, Case { "midnight", 23, true, 2 } }) {
        SCOPED_TRACE(c.name);
        LakeSceneSettings settings = quietSettings(art);
        settings.skyEnabled = true;
        settings.clock = std::make_shared<FixedSkyClock>(c.hour);
        auto scene = std::make_shared<LakeScene>(Size { 1920, 1080 }, std::move(settings));
        // One step must be enough: the cover is then fully on or off, with no fade from another
        // time of day.
        scene->step(1);
        ASSERT_TRUE(scene->sky());
        EXPECT_EQ(!scene->sunCover().isHidden(), c.covered);
        EXPECT_EQ(scene->sunCover().alpha(), c.covered ? 1 : 0);
        // Day and night are read from the alpha of the node that holds the glow, not from the
        // glow's own.
        EXPECT_EQ(scene->sunGlow().parent()->alpha(), c.covered ? 0 : 1);
        const std::vector<Sky::CloudArt>& clouds = LakeClouds::art();
        std::vector<const SpriteNode*> shown = scene->sky()->cloudSprites();
        ASSERT_EQ(shown.size(), std::size_t(Sky::cloudSlots));
        for (std::size_t slot = 0; slot < shown.size(); ++slot) {
            // Slots beyond the number of clouds start over, so slot clouds.size() shows cloud 0
            // again.
            EXPECT_EQ(shown[slot]->texture(), clouds[slot % clouds.size()][c.phase]);
            // A blend of 0 leaves the texture's own colours untouched.
            EXPECT_EQ(shown[slot]->colorBlendFactor(), 0);
        }
    }
}

// The water glitters under whichever light is up: at noon the glints are the sun's, warm, over the
// water round the painted path; at 23:00 the painted path is covered and the glints are pale and
// gathered under the moon.
TEST(LakeSceneTest, TheGlitterFollowsTheLightThatIsUp)
{
    LakeArt art({ std::filesystem::path(DIORAVEL_SOURCE_DIR) / "Lake" });
    ASSERT_NE(art.painting(), nullptr);
    // Handed to the sky clock so that the moon at 23:00 does not depend on the day the test is
    // run.
    constexpr double fullMoon = 1706205240; // 2024-01-25 17:54 UTC
    for (double hour : { 12.0, 23.0 }) {
        SCOPED_TRACE(hour);
        const bool night = hour == 23;
        LakeSceneSettings settings = quietSettings(art);
        settings.skyEnabled = true;
        settings.clock = std::make_shared<FixedSkyClock>(hour, SunTimes {}, fullMoon);
        auto scene = std::make_shared<LakeScene>(Size { 1920, 1080 }, std::move(settings));
        scene->step(1);
        EXPECT_EQ(!scene->glitterCover().isHidden(), night);
        EXPECT_EQ(scene->glitterCover().alpha(), night ? 1 : 0);
        ASSERT_EQ(scene->sky()->moonSprite().isHidden(), !night);
        // Read once, as the clock stands still and the moon with it. At noon the moon is hidden,
        // but its position still serves to show that the glints are not gathered there.
        const double moonX = scene->sky()->moonSprite().position().x;
        const Rect band = scene->rect(LakeScene::glintBand);
        int glints = 0, nearTheMoon = 0;
        double warm = 0;
        for (int frame = 1; frame <= 90; ++frame) {
            scene->step(1 + frame / 30.0);
            for (const auto& child : scene->ambient().children()) {
                auto sprite = std::dynamic_pointer_cast<SpriteNode>(child);
                // Glints are told from the other ambient sprites by having no texture and adding
                // their light to what lies below.
                if (!sprite || sprite->texture() || sprite->blendMode() != BlendMode::add)
                    continue;
                // Counted anew in each of the 90 frames, so one glint counts as often as it is
                // seen.
                ++glints;
                // Red minus blue, summed over the sightings: above 0 the glints are warm on the
                // whole, below 0 they are bluish.
                warm += sprite->color().red - sprite->color().blue;
                // Half the path's width near the shore, and a glint's own length.
                nearTheMoon += std::abs(sprite->position().x - moonX) <= 120 + sprite->size().width;
                EXPECT_TRUE(sprite->position().x >= band.minX() && sprite->position().x <= band.maxX() && sprite->position().y >= band.minY()
                    && sprite->position().y <= band.maxY());
            }
        }
        // Without this the night case would also pass with no glints, as 0 equals 0.
        ASSERT_GT(glints, 0);
        if (night) {
            EXPECT_EQ(nearTheMoon, glints) << "the moon stands at x " << moonX;
            EXPECT_LT(warm, 0) << "pale";
        } else {
            EXPECT_LT(nearTheMoon, glints) << "over the whole water";
            EXPECT_GT(warm, 0);
        }
    }
}

// Over the plate, the glitter cover leaves none of the painted path's glitter and touches nothing else.
TEST(LakeArtTest, TheGlitterCoverTakesThePathOffTheWater)
{
    LakeArt art({ std::filesystem::path(DIORAVEL_SOURCE_DIR) / "Lake" });
    TexturePtr cover = art.glitterCover();
    TexturePtr plate = art.painting();
    ASSERT_NE(cover, nullptr);
    const Image over = cover->image();
    const Image under = plate->image();
    const auto glitter = [](const std::uint8_t* p) {
        // An exact match of red, green and blue with one of the glitter colours; a pixel one step
        // off does not count.
        return std::ranges::any_of(LakeArt::glitterColors, [p](RGBA c) { return p[0] == c.r && p[1] == c.g && p[2] == c.b; });
    };
    const int left = int(LakeArt::glitterPatch.x), top = int(LakeArt::glitterPatch.y);
    int painted = 0;
    for (int y = 0; y < under.height; ++y) {
        for (int x = 0; x < under.width; ++x) {
            // Must come first in the conditions below, since the cover is smaller than the plate
            // and may be read only inside its patch.
            const bool inPatch = x >= left && y >= top && x < left + over.width && y < top + over.height;
            // What is seen once the cover lies over the plate. A cover pixel with any alpha at all
            // counts as hiding the one below.
            const std::uint8_t* shown = inPatch && over.pixel(x - left, y - top)[3] ? over.pixel(x - left, y - top) : under.pixel(x, y);
            // Rows above the sun patch's lower edge are left out of this check, so glitter colours
            // in the sky do not fail it.
            if (y >= int(LakeArt::sunPatch.maxY())) {
                EXPECT_FALSE(glitter(shown)) << x << ", " << y;
            }
            painted += glitter(under.pixel(x, y));
            if (inPatch && !glitter(under.pixel(x, y))) {
                EXPECT_EQ(over.pixel(x - left, y - top)[3], 0) << x << ", " << y;
            }
        }
    }
    // Shows that the colours do occur in the plate; otherwise the checks above would pass without
    // having tested anything.
    EXPECT_GT(painted, 0);
    test::TempFolder empty;
    EXPECT_EQ(LakeArt({ empty.path() }).glitterCover(), nullptr) << "no plate, no cover";
}

// The cover over the sun is the plate's sky alone: none of the sun's bright pixels are left in it.
TEST(LakeArtTest, TheSunCoverLeavesTheSunOut)
{
    LakeArt art({ std::filesystem::path(DIORAVEL_SOURCE_DIR) / "Lake" });
    TexturePtr cover = art.sunCover();
    ASSERT_NE(cover, nullptr);
    const Image picture = cover->image();
    EXPECT_EQ(picture.width, int(LakeArt::sunPatch.width));
    EXPECT_EQ(picture.height, int(LakeArt::sunPatch.height));
    int sunny = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            sunny += picture.pixel(x, y)[0] > 235 && picture.pixel(x, y)[1] > 170;
    EXPECT_EQ(sunny, 0);
    test::TempFolder empty;
    EXPECT_EQ(LakeArt({ empty.path() }).sunCover(), nullptr) << "no plate, no cover";
}

TEST(LakeSceneTest, MissingPicturesFallBack)
{
    test::TempFolder empty;
    LakeArt art({ empty.path(), empty / "nowhere" });
    test::CapturedLog log;
    auto scene = std::make_shared<LakeScene>(Size { 1920, 1080 }, quietSettings(art));
    EXPECT_EQ(scene->painting().texture(), nullptr);
    EXPECT_EQ(scene->painting().color(), LakeScene::plainSunset);
    EXPECT_EQ(scene->painting().effect(), nullptr);
    EXPECT_TRUE(scene->fisher().isHidden());
    scene->step(0);
    // The rod is drawn all the same.
    EXPECT_FALSE(scene->rodButtSection().isHidden());
    EXPECT_FALSE(scene->rodTipSection().isHidden());
    // A second scene on the same art: the two missing pictures are not reported again, but each
    // scene says for itself that it shows the plain colour. That makes four lines and not six.
    auto second = std::make_shared<LakeScene>(Size { 1920, 1080 }, quietSettings(art));
    std::vector<std::string> expected { "Lake wallpaper: Lake/fisher.png not found.", "Lake wallpaper: Lake/lake-plate.png not found.",
        "Lake wallpaper: showing a plain sunset colour.", "Lake wallpaper: showing a plain sunset colour." };
    EXPECT_EQ(log.lines, expected);
}

TEST(LakeArtTest, PicturesAreLookedForInOrder)
{
    test::TempFolder root;
    std::filesystem::create_directories(root / "repo" / "Lake");
    std::filesystem::create_directories(root / "here" / "Sources" / "Havrelle" / "Lake");
    // A file that exists but cannot be read as a picture must not end the search, and the log
    // expected below has no line about it.
    std::ofstream(root / "repo" / "Lake" / "lake-plate.png") << "not a picture";
    Image plate = Image::blank(48, 27);
    for (int y = 0; y < 27; ++y)
        for (int x = 0; x < 48; ++x) {
            std::uint8_t* p = plate.pixel(x, y);
            p[1] = 160; // green: foliage wherever a grove lies
            p[3] = 255;
        }
    ASSERT_TRUE(ImageIO::writePng(root / "here" / "Sources" / "Havrelle" / "Lake" / "lake-plate.png", plate));
    test::CapturedLog log;
    LakeArt art(LakeArt::searchFolders(std::nullopt, root / "repo", root / "here"));
    TexturePtr painting = art.painting();
    ASSERT_NE(painting, nullptr);
    EXPECT_EQ(painting->width(), 48);
    // The same pointer, so the plate is loaded once and shared.
    EXPECT_EQ(art.painting(), painting);
    ASSERT_NE(art.swayMask(), nullptr);
    // The mask takes its size from the plate that was found, not from the 1920 x 1080 canvas.
    EXPECT_EQ(art.swayMask()->width(), 48);
    EXPECT_EQ(art.fisher(), nullptr);
    // Asked twice on purpose: the failure is remembered too, and the log holds a single line for
    // both calls.
    EXPECT_EQ(art.fisher(), nullptr);
    EXPECT_EQ(log.lines, std::vector<std::string> { "Lake wallpaper: Lake/fisher.png not found." });
}

TEST(LakeArtTest, PreviewIsThePlateSmall)
{
    // A plate red above and blue below, with a white corner of one preview pixel at the top left.
    test::TempFolder folder;
    // A preview pixel stands for 5 x 5 plate pixels, since 1920 / 5 = 384 and 1080 / 5 = 216. The
    // edges of the test picture lie on multiples of 5, so no preview pixel mixes two colours.
    Image plate = Image::blank(1920, 1080);
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x) {
            std::uint8_t* p = plate.pixel(x, y);
            bool corner = x < 5 && y < 5;
            p[0] = y < 540 || corner ? 255 : 0;
            p[1] = corner ? 255 : 0;
            p[2] = y >= 540 || corner ? 255 : 0;
            p[3] = 255;
        }
    ASSERT_TRUE(ImageIO::writePng(folder / "lake-plate.png", plate));
    LakeArt art({ folder.path() });
    const Image& preview = art.preview();
    ASSERT_EQ(preview.width, LakeArt::previewWidth);
    ASSERT_EQ(preview.height, LakeArt::previewHeight);
    EXPECT_EQ(&art.preview(), &preview) << "made once";
    auto colour = [&](int x, int y) { return std::vector<int>(preview.pixel(x, y), preview.pixel(x, y) + 4); };
    EXPECT_EQ(colour(0, 0), (std::vector<int> { 255, 255, 255, 255 }));
    // Covers plate columns 5 to 9, just beyond the white corner, so white leaking over from its
    // neighbour would show here.
    EXPECT_EQ(colour(1, 0), (std::vector<int> { 255, 0, 0, 255 }));
    // Preview row 107 covers plate rows 535 to 539, the last red ones, and row 108 starts at 540,
    // the first blue one.
    EXPECT_EQ(colour(383, 107), (std::vector<int> { 255, 0, 0, 255 }));
    EXPECT_EQ(colour(383, 108), (std::vector<int> { 0, 0, 255, 255 }));

    // Without a plate the pill still gets a picture of its size, clear.
    test::TempFolder empty;
    test::CapturedLog log;
    LakeArt missing({ empty.path() });
    const Image& blank = missing.preview();
    EXPECT_EQ(blank.width, LakeArt::previewWidth);
    EXPECT_EQ(blank.height, LakeArt::previewHeight);
    EXPECT_TRUE(std::all_of(blank.pixels.begin(), blank.pixels.end(), [](std::uint8_t byte) { return byte == 0; }));
    EXPECT_EQ(log.lines, std::vector<std::string> { "Lake wallpaper: Lake/lake-plate.png not found." });
}

TEST(LakeArtTest, DrawnSprites)
{
    const TexturePtr& bobber = LakeArt::bobber();
    ASSERT_EQ(bobber->width(), 2);
    ASSERT_EQ(bobber->height(), 3);
    EXPECT_EQ(bobber->row(0)[0], 216);
    // Rows hold four bytes a pixel, so index 4 is the red of the second pixel, and an offset of 3
    // within a pixel is its alpha.
    EXPECT_EQ(bobber->row(1)[4], 216);
    EXPECT_EQ(bobber->row(2)[0], 242);
    // Fish 1's dark eye is the rightmost pixel of its middle row; the dot in fish 2's is clear.
    EXPECT_EQ(LakeArt::fish()[1]->row(1)[5 * 4], 46);
    EXPECT_EQ(LakeArt::fish()[2]->row(1)[4 * 4 + 3], 0);
    for (const auto& frame : LakeArt::bird())
        EXPECT_EQ(frame->size(), (Size { 5, 2 }));
    const TexturePtr& glow = LakeArt::glow();
    EXPECT_EQ(glow->size(), (Size { 64, 64 }));
    EXPECT_EQ(glow->row(0)[3], 0);
    // Nearly opaque at the middle and fully clear in the corner, so the square picture shows no
    // edge there.
    EXPECT_GT(glow->row(32)[32 * 4 + 3], 240);
}

}
