#pragma once

#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Foundation/PropArt.h"
#include "core/HalfWorld/Foundation/WorldSpec.h"
#include "core/HalfWorld/Library/LibraryAsset.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Which sprites of the shared asset library dress a world: its library context, seeded weighted
// picks by role, the asset that depicts a named thing, decor with the prop catalog behind it, and
// the world-wide choices of extras, flora count, light and ambient life.
namespace dioravel::LibraryPicker {

struct Context {
    std::vector<std::string> biomes; // the first is the world's primary library biome
    std::set<std::string, std::less<>> words;
    std::vector<std::string> time;
    bool snow = false;
    std::string key;
    // The first biome, "forest" without one.
    std::string_view primary() const { return biomes.empty() ? std::string_view("forest") : std::string_view(biomes.front()); }
};

// The kinds of generic pick: trees; bushes, shrubs, ferns and hedges; rocks; other small plants.
enum class Role { tree,
    bush,
    rock,
    plant };
enum class Spot { open,
    path,
    field };

struct Extra {
    std::string phrase;
    int count;
    Spot spot;
    friend bool operator==(const Extra&, const Extra&) = default;
};

// An asset of the shared library with its weight in a pick.
struct Candidate {
    const LibraryAsset* asset;
    double weight;
};

Context context(const WorldSpec& spec, std::optional<std::string_view> biome);
std::vector<std::string> libraryBiomes(std::string_view key, bool snow, std::optional<std::string_view> skeleton, const std::set<std::string, std::less<>>& words);
bool tagged(const LibraryAsset& asset, std::string_view tag);
// Whether every gate the asset's id and tags name is open in the context.
bool allowed(const LibraryAsset& asset, const Context& context);
std::optional<double> biomeScore(const LibraryAsset& asset, const Context& context);
std::vector<Candidate> candidates(Role role, const Context& context);

std::optional<PropArt> art(Role role, const Context& context, std::int64_t seed);
// The placeable art of an asset with its animation states, shrunk by the asset's scale.
std::optional<PropArt> prop(const LibraryAsset& asset);
std::optional<PropArt> named(std::string_view name, const Context& context, std::int64_t seed);
std::optional<PropArt> decor(std::string_view phrase, const Context& context, std::int64_t seed, const PaintContext& paint);

std::vector<Extra> extras(const Context& context, bool wild, std::optional<std::string_view> skeleton, std::optional<std::string_view> prompt);
int floraCount(const Context& context);
struct Light {
    std::optional<std::string> time; // "dawn", "dusk", "golden" or "night"
    std::optional<double> fog;
    friend bool operator==(const Light&, const Light&) = default;
};
Light light(std::string_view description);
// The ambient life kinds of a world, without repeats.
std::vector<std::string> ambience(const Context& context, std::optional<std::string_view> time, std::optional<double> fog);

}
