#pragma once

#include "core/HalfWorld/Foundation/LayoutPlan.h"
#include "core/HalfWorld/Foundation/Palette.h"
#include "core/HalfWorld/Foundation/PropArt.h"
#include "core/HalfWorld/Foundation/WorldSpec.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The sprite asset library and the store of drawn custom props are not built yet. Until they are,
// these answer as an empty library and an empty store do: no library art, no finished drawings,
// and a blank placeholder the size a custom prop will be drawn at.
namespace dioravel::LibraryPicker {

struct Context {
    std::vector<std::string> biomes; // the first is the world's library biome
    std::set<std::string> words;
    std::vector<std::string> time;
    bool snow = false;
    std::string key;
};

enum class Role { tree, plant, rock, smallFlora, water, decor };
enum class Spot { open, path, field };

struct Extra {
    std::string phrase;
    int count;
    Spot spot;
};

Context context(const WorldSpec& spec, std::optional<std::string_view> biome);
std::optional<PropArt> art(Role role, const Context& context, std::int64_t seed);
std::optional<PropArt> named(std::string_view name, const Context& context, std::int64_t seed);
std::optional<PropArt> decor(std::string_view phrase, const Context& context, std::int64_t seed, const Palette& palette);
std::vector<Extra> extras(const Context& context, bool wild, std::optional<std::string_view> skeleton, std::optional<std::string_view> prompt);
int floraCount(const Context& context);

}

namespace dioravel::AssetLibrary {

// Whether the library holds no asset at all.
bool empty();

}

namespace dioravel::CustomPropStore {

// The art to stand now for a drawn custom prop; with nothing drawn yet, a blank canvas of the
// prop's art size with its foot at the bottom middle, mirrored when flip (which changes nothing
// on a blank canvas).
PropArt art(const LayoutPlan::CustomProp& prop, std::string_view world, const Palette& palette, bool flip);
// The finished drawing of a key "world id|prop key"; none while nothing is finished.
std::optional<PropArt> ready(std::string_view key);
// The variant of a prop's art standing in water.
PropArt wading(const PropArt& art);
// A blank 1 x 1 picture.
PropArt empty();

}

namespace dioravel::WorldBuild {

// The house of a style of the world's own: a custom prop of size "house" named after the style.
LayoutPlan::CustomProp styleBuilding(std::string_view style, std::string_view prompt);

}
