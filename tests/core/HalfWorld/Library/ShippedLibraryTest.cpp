#include "core/HalfWorld/Library/AssetLibrary.h"
#include "core/HalfWorld/Library/LibraryPicker.h"
#include "platform/files/JsonFile.h"
#include "tests/core/HalfWorld/Library/TestLibrary.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

const std::filesystem::path shipped = std::filesystem::path(DIORAVEL_SOURCE_DIR) / "library";

using Role = LibraryPicker::Role;

LibraryPicker::Context worldContext(std::vector<std::string> biomes, std::set<std::string, std::less<>> words, bool snow = false)
{
    return { std::move(biomes), std::move(words), {}, snow, "" };
}

// Every world kind the picker knows, with the words its descriptions bring.
const std::vector<std::pair<std::string, LibraryPicker::Context>> worlds {
    { "forest", worldContext({ "forest" }, { "forest" }) },
    { "farming village", worldContext({ "village", "forest" }, { "farming", "village", "wheat", "farm" }) },
    { "lake", worldContext({ "lake", "forest" }, { "lake" }) },
    { "desert", worldContext({ "desert" }, { "desert" }) },
    { "arctic", worldContext({ "arctic" }, { "snowy" }, true) },
    { "beach", worldContext({ "lake", "forest" }, { "beach", "island" }) },
};

const LibraryPicker::Context& world(std::string_view name)
{
    return std::ranges::find(worlds, name, [](const auto& w) { return std::string_view(w.first); })->second;
}

// The library as it ships: every listed asset loads through the program's loader, every frame of
// its strip is there, and every category holds at least one.
TEST(ShippedLibrary, EveryListedAssetLoadsWithAllItsFrames)
{
    auto index = JsonFile::read(shipped / "index.json", AssetLibrary::maxIndexBytes);
    ASSERT_TRUE(index);
    const nlohmann::json* entries = AssetLibrary::indexEntries(index.value());
    ASSERT_NE(entries, nullptr);

    AssetLibrary library(shipped);
    ASSERT_EQ(library.all().size(), entries->size()) << "an index entry that does not load is skipped silently";
    for (const LibraryAsset& asset : library.all()) {
        for (std::int64_t f = 0; f < asset.frames; ++f) {
            std::optional<Canvas> frame = library.frameCanvas(asset, f);
            ASSERT_TRUE(frame) << asset.id << " frame " << f;
            EXPECT_EQ(frame->width(), asset.size.w) << asset.id << " frame " << f << " is cut short by its sheet";
        }
    }
    for (std::string_view category : LibraryAsset::categories)
        EXPECT_FALSE(library.assets(category).empty()) << category;
}

// The scenes that look assets up by id draw their own art unless the library has those ids: the
// shipped library leaves them to it.
TEST(ShippedLibrary, LeavesTheIdsOfTheLakeAndTheCampusAlone)
{
    AssetLibrary library(shipped);
    for (const char* id : { "student-walk", "bird-flying", "flag", "duck-paddle", "rowboat-rowing", "heron-stand", "heron-fly", "dragonfly",
             "lantern-small", "ripple-ring", "fish-splash" })
        EXPECT_EQ(library.asset(id), nullptr) << id;
}

// What a made world asks the library for: its extras by name, and trees, bushes, rocks and small
// plants by role, in every kind of world.
TEST(ShippedLibrary, DrawsEveryExtraAndRoleOfEveryWorld)
{
    test::SharedLibrary in(std::make_shared<AssetLibrary>(shipped));
    for (const auto& [name, place] : worlds) {
        for (const LibraryPicker::Extra& extra : LibraryPicker::extras(place, false, std::nullopt, std::nullopt))
            EXPECT_TRUE(LibraryPicker::named(extra.phrase, place, 7)) << name << ": " << extra.phrase;
        for (Role role : { Role::tree, Role::bush, Role::rock, Role::plant })
            EXPECT_TRUE(LibraryPicker::art(role, place, 7)) << name << ": role " << int(role);
    }
    // Things the slots of a world's skeleton and its features ask for by name.
    const std::pair<const char*, const char*> things[] = { { "deer", "forest" }, { "mushrooms", "forest" }, { "boulders", "forest" }, { "stump", "forest" },
        { "log", "forest" }, { "bench", "farming village" }, { "fern", "forest" }, { "reeds", "lake" }, { "lily pads", "lake" }, { "willow", "lake" },
        { "palm", "beach" }, { "cactus", "desert" }, { "joshua tree", "desert" }, { "dead tree", "forest" } };
    for (auto [thing, where] : things)
        EXPECT_TRUE(LibraryPicker::named(thing, world(where), 3)) << thing << " in the " << where;
}

}
}
