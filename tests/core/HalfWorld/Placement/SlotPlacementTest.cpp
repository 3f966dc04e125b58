/*
 * Tests how placeSlots hands out the slots of a map: the key props of the spec choose first, slots
 * still free then draw their own suggestion, and the decor of the skeleton fills what remains up
 * to a cap. A slot holds one prop, so whatever an earlier stage takes is lost to the later ones.
 * The slots are built by hand with a different x each, which lets a test read both the choice and
 * the order from the positions alone.
 */
#include "core/HalfWorld/Placement/SlotPlacement.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"

#include "core/HalfWorld/Buildings/Features.h"
#include "core/HalfWorld/Foundation/Props.h"
#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/Props/PropLibraryArt.h"
#include "tests/support/TileText.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

using Role = PropSlot::Role;

// Land only, 10 by 10 tiles. Tests that need water build their own map.
WorldMap slotted(std::vector<PropSlot> slots)
{
    WorldMap map = testing::tileMap(std::vector<std::string>(10, std::string(10, '.')));
    map.slots = std::move(slots);
    return map;
}

// The y is the same for all slots, as only x serves to identify them. These are pixel positions,
// used as they stand.
PropSlot slot(Role role, int x, std::optional<std::string> suggest = std::nullopt)
{
    return { role, x, 50, std::move(suggest) };
}

// The x of every placed prop, in placement order: slots are told apart by their x.
std::vector<int> slotOrder(const std::vector<PlacedItem>& placed)
{
    std::vector<int> xs;
    for (const PlacedItem& prop : placed)
        xs.push_back(int(prop.x));
    return xs;
}

// A key prop without a slot is dropped; it is not put elsewhere on the map.
TEST(SlotPlacementTest, NoSlotsNoProps)
{
    WorldSpec spec;
    spec.keyProps = std::vector<std::string> { "fountain" };
    EXPECT_TRUE(Skeletons::placeSlots(slotted({}), spec, 1, WorldPaintContext::of(WorldSpec::village())).empty());
}

TEST(SlotPlacementTest, KeyPropsChooseTheirSlots)
{
    struct Case {
        const char* what;
        std::vector<std::string> keyProps;
        std::vector<PropSlot> slots;
        std::vector<int> order; // slot x of each placed prop
    };
    // In the third case the barrels take slot 3 and slot 2 then draws its own tree, which gives {
    // 3, 2 }; slots 1 and 4 have no suggestion and stay empty. In the fourth case the barrels take
    // slot 2 itself, so its tree is never drawn and one prop remains.
    const Case cases[] = {
        { "a landmark takes the centerpiece even when it suggests something else; the suggestion is never drawn",
            { "fountain" }, { slot(Role::plaza, 1), slot(Role::centerpiece, 2, "well") }, { 2 } },
        { "a suggestion of the same kind is taken before any role search", { "barrels" },
            { slot(Role::path, 1), slot(Role::gate, 2, "barrels") }, { 2 } },
        { "goods: a path slot without a suggestion first", { "barrels" },
            { slot(Role::plaza, 1), slot(Role::path, 2, "tree"), slot(Role::path, 3), slot(Role::shore, 4) }, { 3, 2 } },
        { "goods: a slot with a suggestion when no free one is left", { "barrels" },
            { slot(Role::shore, 1), slot(Role::gate, 2, "tree") }, { 2 } },
        { "goods are never put on shore or water", { "barrels" }, { slot(Role::shore, 1), slot(Role::water, 2) }, {} },
        { "a noun outside the catalog counts as large: centerpiece first", { "zorblax" },
            { slot(Role::plaza, 1), slot(Role::centerpiece, 2) }, { 2 } },
        { "a duck prefers the shore", { "duck" }, { slot(Role::plaza, 1), slot(Role::shore, 2) }, { 2 } },
    };
    const WorldPaintContext drawing = WorldPaintContext::of(Theme::village().spec);
    for (const Case& c : cases) {
        WorldSpec spec;
        spec.keyProps = c.keyProps;
        EXPECT_EQ(slotOrder(Skeletons::placeSlots(slotted(c.slots), spec, 5, drawing)), c.order) << c.what;
    }
}

TEST(SlotPlacementTest, BuiltInArtCostsOneDrawPerNameAndNoneForALantern)
{
    const WorldPaintContext drawing = WorldPaintContext::of(Theme::village().spec);
    WorldSpec spec;
    // The suggestion "tree" names no species. The spec decides, so a pine is expected below.
    spec.trees = WorldSpec::Trees::pine;
    std::vector<PlacedItem> placed = Skeletons::placeSlots(
        slotted({ slot(Role::path, 1, "palm"), slot(Role::path, 2, "lantern"), slot(Role::path, 3, "cottage"), slot(Role::path, 4, "tree"),
            slot(Role::path, 5, "bench") }),
        spec, 100, drawing);
    ASSERT_EQ(placed.size(), 5u);
    // The seed 100 passed above plus 31. The expected art repeats the draws by hand from there.
    SeededRNG rng(131);
    // A braced list is evaluated from left to right, so the draws happen in slot order. The
    // lantern takes none, so the cottage gets the second draw. Adding 1 keeps a seed from being 0.
    std::vector<PropArt> expected { Features::palm(std::int64_t(rng.below(999)) + 1, drawing), Features::lantern(drawing),
        Features::building(std::int64_t(rng.below(9999)) + 1, Features::BuildingStyle::cottage, drawing), Props::pine(std::int64_t(rng.below(999)) + 1, 1.0, drawing),
        PropLibrary::art(std::string_view("bench"), std::int64_t(rng.below(999)) + 1, drawing) };
    // Pixels are compared because a draw too many or too few would change the seed of the pictures
    // after it.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(placed[i].art.canvas->px, expected[i].canvas->px) << i;
    // The prop stands exactly on the position of its slot, without jitter.
    EXPECT_EQ(placed[0].x, 1);
    EXPECT_EQ(placed[0].y, 50);
}

TEST(SlotPlacementTest, DecorFillsRemainingSlotsUpToItsCap)
{
    const WorldPaintContext drawing = WorldPaintContext::of(Theme::village().spec);
    WorldSpec spec;
    spec.skeleton = "riverTown"; // its decor asks for "cottage" x 6 on building slots
    // Six cottages are asked for but at most three are placed: 2 slots give 2, while 4 and 8 slots
    // both give 3.
    for (int slots : { 2, 4, 8 }) {
        std::vector<PropSlot> building;
        for (int i = 0; i < slots; ++i)
            building.push_back(slot(Role::building, i));
        EXPECT_EQ(Skeletons::placeSlots(slotted(building), spec, 2, drawing).size(), std::size_t(std::min(slots, 3))) << slots << " slots";
    }
    // Slots holding suggestions leave no room for decor.
    std::vector<PropSlot> suggested;
    for (int i = 0; i < 4; ++i)
        suggested.push_back(slot(Role::building, i, "tree"));
    // Four props exceed the decor cap of three, so that cap does not limit suggestions.
    EXPECT_EQ(Skeletons::placeSlots(slotted(suggested), spec, 2, drawing).size(), 4u);
}

// Decor for open water (boats, coral, shells, lily pads, anything on a water slot) comes only where
// the world's liquid is water: not on lava, not on ice, not on a map without water.
TEST(SlotPlacementTest, WaterDecorOnlyWhereTheLiquidIsWater)
{
    struct Case {
        const char* what;
        std::optional<std::string> liquid;
        bool snow;
        char water;
        // Six is two shells, two corals, the boat and the campfire. One is the campfire alone,
        // which needs no water.
        std::size_t placed;
    };
    // The island's decor: shell x 2 and coral x 2 on shore, a rowboat on water, a campfire on the
    // plaza, a chest on a path (no path slot here).
    const Case cases[] = {
        { "sea", "sea", false, '~', 6 },
        { "pond", "pond", false, '~', 6 },
        { "lava", "lava", false, '~', 1 },
        { "frozen pond", "pond", true, '~', 1 },
        { "no water on the map", "sea", false, '.', 1 },
    };
    const WorldPaintContext drawing = WorldPaintContext::of(Theme::village().spec);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> rows(10, std::string(10, '.'));
        // Row 5 is the only row that changes. The slots lie at y = 50, which is row 3, so it
        // counts whether the map has water at all, not whether a slot stands on it.
        rows[5] = std::string(10, c.water);
        WorldMap map = testing::tileMap(rows);
        map.slots = { slot(Role::shore, 1), slot(Role::shore, 2), slot(Role::shore, 3), slot(Role::shore, 4), slot(Role::water, 5),
            slot(Role::plaza, 6) };
        WorldSpec spec;
        spec.layout = WorldSpec::Layout::generated;
        spec.skeleton = "island";
        spec.liquid = c.liquid;
        spec.snow = c.snow;
        // placeSlots receives the map and the spec separately, so both must agree on liquid and
        // snow.
        map.theme.spec = spec;
        EXPECT_EQ(Skeletons::placeSlots(map, spec, 3, drawing).size(), c.placed);
    }
}

// Mixes key props, a suggestion and skeleton decor, so that a stage depending on anything but its
// input would show up.
TEST(SlotPlacementTest, SameInputSameList)
{
    const WorldPaintContext drawing = WorldPaintContext::of(Theme::village().spec);
    WorldSpec spec;
    spec.skeleton = "harbour";
    spec.keyProps = std::vector<std::string> { "well", "duck" };
    std::vector<PropSlot> slots { slot(Role::centerpiece, 1), slot(Role::shore, 2), slot(Role::path, 3, "barrels"), slot(Role::plaza, 4),
        slot(Role::dock, 5) };
    // Each call gets a new map with its own copy of the slots, so the result can depend only on
    // slots, spec, seed and drawing context.
    auto first = Skeletons::placeSlots(slotted(slots), spec, 9, drawing);
    auto second = Skeletons::placeSlots(slotted(slots), spec, 9, drawing);
    // Equal orders also mean equal lengths, which the loop below relies on when it indexes both
    // lists.
    ASSERT_EQ(slotOrder(first), slotOrder(second));
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i].art.canvas->px, second[i].art.canvas->px);
}

}
}
