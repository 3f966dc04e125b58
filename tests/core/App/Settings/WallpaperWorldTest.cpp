/*
 * Checks how a stored id becomes a world, what is chosen when the id fits none, how worlds compare
 * and which are offered. The choice is kept in Defaults under two keys, one for the world and one
 * for the last theme, and the second is the fallback for the first. The worlds folder is shared by
 * the whole program, so a world saved by a case has to be removed again.
 */
#include "core/App/Settings/WallpaperWorld.h"
#include "core/HalfWorld/Foundation/WorldLibrary.h"
#include "platform/files/Defaults.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TempFolderEnvironment.h"

#include <gtest/gtest.h>

namespace dioravel::testing {
namespace {

// The library of made worlds is fixed on first use; this run's is a folder of its own.
const auto* const worldsEnvironment = ::testing::AddGlobalTestEnvironment(new test::TempFolderEnvironment("HAVRELLE_WORLDS2D"));

using Ids = std::vector<std::string>;

// Keeps the order of the list, so comparing ids checks the order as well.
Ids ids(const std::vector<WallpaperWorld>& worlds)
{
    Ids list;
    for (const auto& world : worlds)
        list.push_back(world.id());
    return list;
}

class WallpaperWorldChoice : public ::testing::Test {
protected:
    // Stands before defaults because members are built in the order they are declared, and the
    // path of the defaults file needs the folder.
    test::TempFolder folder;
    Defaults defaults { folder / "defaults.json" };
};

TEST_F(WallpaperWorldChoice, IdsNameTheirWorldsExactly)
{
    struct Case {
        const char* id;
        std::optional<std::string> world;
        const char* name;
    } cases[] = {
        { "lake", "lake", "Lake" },
        { "kestrow-map", "kestrow-map", "Kestrow map" },
        { "village", "village", "Village" },
        { "arctic", "arctic", "Arctic" },
        { "Lake", std::nullopt, "" },
        { "", std::nullopt, "" },
        { "no-such-world", std::nullopt, "" },
    };
    for (const Case& c : cases) {
        auto world = WallpaperWorld::fromId(c.id);
        // Ends the case on a mismatch, since *c.world below may be read only when the row names a
        // world.
        ASSERT_EQ(world.has_value(), c.world.has_value()) << c.id;
        if (world) {
            EXPECT_EQ(world->id(), *c.world);
            EXPECT_EQ(world->name(), c.name);
        }
    }
}

TEST_F(WallpaperWorldChoice, CurrentFallsBackToTheRememberedTheme)
{
    // An id that fits no world, such as deleted-world, gives way to the theme; when that is unset
    // or unknown too, village is left.
    struct Case {
        std::optional<std::string> stored;
        std::optional<std::string> theme;
        const char* current;
    } cases[] = {
        { {}, {}, "village" },
        { "lake", {}, "lake" },
        { "kestrow-map", "arctic", "kestrow-map" },
        { "Lake", {}, "village" },
        { "deleted-world", "arctic", "arctic" },
        { {}, "deleted-theme", "village" },
        { "arctic", "village", "arctic" },
    };
    for (const Case& c : cases) {
        // &c - cases is the row's index, which gives village0.json, village3.json and so on: rows
        // that expect the same world still start from a store of their own.
        Defaults store(folder / (std::string(c.current) + std::to_string(&c - cases) + ".json"));
        if (c.stored)
            store.setString(WallpaperWorld::worldKey, *c.stored);
        if (c.theme)
            store.setString(WallpaperWorld::themeKey, *c.theme);
        EXPECT_EQ(WallpaperWorld::current(store).id(), c.current) << c.stored.value_or("-");
    }
}

TEST_F(WallpaperWorldChoice, WritingTheLakeKeepsTheRememberedTheme)
{
    WallpaperWorld::setCurrent(defaults, WallpaperWorld::half(Theme::arctic()));
    EXPECT_EQ(defaults.string(WallpaperWorld::worldKey), "arctic");
    EXPECT_EQ(defaults.string(WallpaperWorld::themeKey), "arctic");

    WallpaperWorld::setCurrent(defaults, WallpaperWorld::lake());
    EXPECT_EQ(defaults.string(WallpaperWorld::worldKey), "lake");
    EXPECT_EQ(defaults.string(WallpaperWorld::themeKey), "arctic");

    // An id with no world brings the remembered theme back, which is why choosing the lake must
    // leave themeKey alone.
    defaults.setString(WallpaperWorld::worldKey, "gone");
    EXPECT_EQ(WallpaperWorld::current(defaults), WallpaperWorld::half(Theme::arctic()));
}

TEST_F(WallpaperWorldChoice, EqualityAndHashFollowTheThemeId)
{
    // Differs from the village in name and seed but not in id, so comparing the whole spec would
    // fail here.
    Theme renamed = Theme::village();
    renamed.spec.name = "Another name";
    renamed.spec.seed += 1;
    std::hash<WallpaperWorld> hash;
    EXPECT_EQ(WallpaperWorld::half(renamed), WallpaperWorld::half(Theme::village()));
    EXPECT_EQ(hash(WallpaperWorld::half(renamed)), hash(WallpaperWorld::half(Theme::village())));
    EXPECT_NE(WallpaperWorld::half(Theme::arctic()), WallpaperWorld::half(Theme::village()));
    EXPECT_NE(WallpaperWorld::lake(), WallpaperWorld::kestrowMap());
    EXPECT_EQ(WallpaperWorld::lake(), WallpaperWorld::lake());
}

TEST_F(WallpaperWorldChoice, AllListsEveryThemeEveryMadeWorldTheCampusMapAndTheLake)
{
    WorldSpec made = WorldSpec::village();
    made.id = "dune-sea";
    made.name = "Dune sea";
    made.layout = WorldSpec::Layout::generated;
    ASSERT_TRUE(WorldLibrary::save(made).ok());

    // Whichever world shows, the others stay on offer.
    for (const char* current : { "lake", "dune-sea", "arctic" }) {
        defaults.setString(WallpaperWorld::worldKey, current);
        // The flag adds just kestrow-map and leaves the order alone. EXPECT_EQ, unlike an ASSERT,
        // goes on after a failure, so the removal below is still reached.
        EXPECT_EQ(ids(WallpaperWorld::all(true)), (Ids { "village", "arctic", "dune-sea", "kestrow-map", "lake" })) << current;
        EXPECT_EQ(ids(WallpaperWorld::all(false)), (Ids { "village", "arctic", "dune-sea", "lake" })) << current;
    }
    // The library is this program's, shared by the cases that run after this one.
    WorldLibrary::remove("dune-sea");
}

}
}
