/*
 * Checks the life of the lake (animals, boat, lantern and fireflies) for given values of density
 * and night. A test builds a Lake with those two values, and the scene's constructor lays the life
 * out at once, so the counts can be read through life() before a frame is stepped. Time is handed
 * in by the tests, so nothing waits on a real clock. At 1920 x 1080 the scene's fit is 1, which
 * lets the expected sizes be written as plain multiples of 4.5 points.
 */
#include "core/Lake/LakeArt.h"
#include "core/Lake/LakeScene.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace dioravel;

namespace {

struct Lake {
    // Declared before the scene because the settings keep a bare pointer to it: members are
    // destroyed in reverse, so the scene goes first and never outlives its art.
    LakeArt art { {} };
    test::CapturedLog log;
    std::shared_ptr<LakeScene> scene;

    Lake(double density, double night, std::function<std::optional<LakeAmbience::Frames>(std::string_view)> asset = {})
    {
        LakeSceneSettings settings;
        settings.art = &art;
        settings.skyEnabled = false;
        // Captured by value, since the scene calls these after the constructor's parameters are
        // gone.
        settings.ambience.density = [density] { return density; };
        settings.ambience.night = [night] { return night; };
        settings.ambience.asset = std::move(asset);
        scene = std::make_shared<LakeScene>(Size { 1920, 1080 }, std::move(settings));
    }
    LakeAmbience& life() { return scene->life(); }
};

std::size_t shown(const std::vector<std::shared_ptr<SpriteNode>>& sprites)
{
    return std::size_t(std::count_if(sprites.begin(), sprites.end(), [](const auto& s) { return !s->isHidden(); }));
}

TEST(LakeAmbienceTest, DensitySetsTheCrowd)
{
    struct Case {
        double density;
        // Expected counts right after construction. A density of 0.01 is above zero yet still
        // gives no animals, so the crowd starts somewhere between 0.01 and 0.25.
        std::size_t ducks, dragonflies, fireflies;
        bool boatAndHeron;
    } cases[] = { { 0, 0, 0, 0, false }, { 0.01, 0, 0, 0, false }, { 0.25, 2, 2, 10, true }, { 0.6, 3, 2, 14, true },
        { 1, 4, 3, 20, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.density);
        Lake lake(c.density, 0);
        EXPECT_EQ(lake.life().duckCount(), c.ducks);
        EXPECT_EQ(lake.life().dragonflies().size(), c.dragonflies);
        EXPECT_EQ(lake.life().fireflies().size(), c.fireflies);
        EXPECT_EQ(lake.life().boat() != nullptr, c.boatAndHeron);
        EXPECT_EQ(lake.life().heron() != nullptr, c.boatAndHeron);
        // The shimmer and the lantern are always there.
        EXPECT_NE(lake.life().lantern(), nullptr);
    }
    // Without life no rings and no jumps come, however long it runs.
    Lake still(0, 0);
    double time = 0;
    // 900 frames at 30 a second bring the scene close to 30 s, past both the ring due at 2 and the
    // jump due at 20. Timers that ran without life would have moved on by then.
    for (int i = 0; i < 30 * 30; ++i)
        still.scene->step(time += 1.0 / 30);
    EXPECT_EQ(still.life().nextRing(), 2);
    EXPECT_EQ(still.life().nextJump(), 20);
}

TEST(LakeAmbienceTest, NightLightsTheLamps)
{
    // The glow fits a straight ramp from night 0.25 to 0.75 with a peak of 0.55: at 0.5 it is half
    // way, 0.55 * 0.5 = 0.275. The dragonflies are still fully there at 0.5 and gone at 0.75.
    struct Case {
        double night;
        bool lightsShown;
        double glow;
        std::size_t fireflies; // of 14
        double dragonflyAlpha;
    } cases[] = { { 0.25, false, 0, 0, 1 }, { 0.5, true, 0.275, 8, 1 }, { 0.75, true, 0.55, 14, 0 }, { 1, true, 0.55, 14, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.night);
        // Density 0.6 is what gives the 14 fireflies counted in the table, so changing it changes
        // those numbers too.
        Lake lake(0.6, c.night);
        EXPECT_NEAR(lake.life().night(), c.night, 1e-12);
        EXPECT_EQ(!lake.life().lights().isHidden(), c.lightsShown);
        EXPECT_NEAR(lake.life().lanternGlow()->alpha(), c.glow, 1e-12);
        EXPECT_EQ(shown(lake.life().fireflies()), c.fireflies);
        for (const auto& fly : lake.life().dragonflies())
            EXPECT_EQ(fly->alpha(), c.dragonflyAlpha);
    }
}

TEST(LakeAmbienceTest, LibraryAssetsAndDrawnFallbacks)
{
    // An empty library: drawn frames, and the lantern hangs with its glow below it.
    Lake drawn(0.6, 0);
    EXPECT_TRUE(drawn.life().lanternHangs());
    const SpriteNode& lantern = *drawn.life().lantern();
    // Anchored at its top, so its position is the point it hangs from. As y grows upward, the glow
    // 0.6 of the height lower has the smaller y.
    EXPECT_EQ(lantern.anchorPoint(), (Point { 0.5, 1 }));
    EXPECT_DOUBLE_EQ(drawn.life().lanternGlow()->position().y, lantern.position().y - 0.6 * lantern.size().height);
    EXPECT_DOUBLE_EQ(lantern.size().width, 3 * 4.5);

    // A lantern asset without frames still makes the lantern stand, on the drawn frame.
    Lake standing(0.6, 0, [](std::string_view id) -> std::optional<LakeAmbience::Frames> {
        // An asset that is present but has no frames differs from no asset: its presence decides
        // that the lantern stands, while the missing frames decide that the drawn one is used.
        if (id == "lantern-small")
            return LakeAmbience::Frames {};
        return std::nullopt;
    });
    EXPECT_FALSE(standing.life().lanternHangs());
    EXPECT_EQ(standing.life().lantern()->anchorPoint(), (Point { 0.5, 0 }));
    EXPECT_DOUBLE_EQ(standing.life().lantern()->size().width, 3 * 4.5);

    // A duck asset gives the ducks its frames at its own cell size.
    auto frame = LakeArt::bobber();
    Lake library(0.6, 0, [frame](std::string_view id) -> std::optional<LakeAmbience::Frames> {
        // The bobber picture is only 2 x 3 pixels, so a sprite of 10 x 6 cells can take its size
        // from the asset alone: 10 * 4.5 = 45 by 6 * 4.5 = 27.
        if (id == "duck-paddle")
            return LakeAmbience::Frames { { frame, frame }, 4, { 10, 6 } };
        return std::nullopt;
    });
    bool found = false;
    for (const auto& child : library.life().lifeLayer().children()) {
        auto sprite = std::dynamic_pointer_cast<SpriteNode>(child);
        if (sprite && sprite->texture() == frame && sprite->size() == Size { 45, 27 })
            found = true;
    }
    EXPECT_TRUE(found);
}

TEST(LakeAmbienceTest, BoatTurnsAtTheEndsOfItsWater)
{
    Lake lake(0.6, 0);
    LakeAmbience& life = lake.life();
    life.placeBoat(1481);
    // A step of no time is enough to turn the boat, so the x read below is where its way back
    // begins.
    life.stepBoat(0);
    EXPECT_EQ(life.boatDirection(), -1);
    double x = life.boat()->position().x;
    life.stepBoat(1);
    EXPECT_LT(life.boat()->position().x, x);
    life.placeBoat(994);
    life.stepBoat(0);
    EXPECT_EQ(life.boatDirection(), 1);
}

TEST(LakeAmbienceTest, ALayoutDuringAHeronFlightBringsItHome)
{
    Lake lake(0.6, 0);
    LakeAmbience& life = lake.life();
    life.heronFlight();
    EXPECT_TRUE(life.heronAway());
    // Kept only to compare addresses. It is not read through after the resize, when a new heron
    // stands in its place.
    const SpriteNode* away = life.heron();
    lake.scene->resize({ 1440, 900 });
    EXPECT_FALSE(life.heronAway());
    EXPECT_NE(life.heron(), away);
    // The home is converted after the resize, so it is in the new layout, where the fit is 900 /
    // 1080.
    EXPECT_EQ(life.heron()->position(), lake.scene->design(LakeAmbience::heronHome));
}

TEST(LakeAmbienceTest, NoLifeWithoutASize)
{
    Lake lake(0.6, 0);
    // Set directly, because the scene's resize() ignores a size of 0 and keeps its layout. Calling
    // layout() then reaches the ambience's own handling of no size, which must also clear what was
    // laid out before.
    lake.scene->size = { 0, 0 };
    lake.life().layout();
    EXPECT_TRUE(lake.life().lifeLayer().children().empty());
    EXPECT_TRUE(lake.life().lights().children().empty());
    EXPECT_TRUE(lake.life().far().children().empty());
}

}
