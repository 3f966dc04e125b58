#pragma once

#include "core/Primitives/RGBA.h"
#include "platform/image/Image.h"
#include "platform/stage/Geometry.h"
#include "platform/stage/Texture.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace dioravel {

// The pictures of the side-view ambience: sprites of the asset library, and tiny pixel-art
// pictures drawn from rows of characters where the library has none.
namespace AmbienceArt {

struct Sprite {
    std::vector<TexturePtr> frames; // at least one
    Size size; // display size in plane pixels
};

// Drawn frames (at least one) shown at the size of the first.
Sprite drawn(std::vector<TexturePtr> frames);

// The library sprite that best fits the tags (lower-case) in the world's biome, from the world's
// own library folder or the shared one. The asset library is not built yet, so there are no
// library sprites: this always gives nothing and every caller draws its picture instead.
std::optional<Sprite> sprite(std::span<const std::string_view> tags, std::string_view biome,
    const std::optional<std::filesystem::path>& root);

using Palette = std::span<const std::pair<char, RGBA>>;

// Rows top to bottom, one character a pixel; characters the palette lacks are transparent.
// Nothing when no row has a character.
std::optional<Image> image(std::span<const std::string_view> rows, Palette palette);
// The picture as a texture; an empty texture when there is no picture.
TexturePtr texture(std::span<const std::string_view> rows, Palette palette);

// The drawn pictures, as frames.
std::vector<TexturePtr> farBird();
inline constexpr int wingColourCount = 4;
// Wings yellow, pink, light blue or white by wing % 4.
std::vector<TexturePtr> butterfly(int wing);
std::vector<TexturePtr> firefly();
std::vector<TexturePtr> smokePuff();
std::vector<TexturePtr> snowflake();
std::vector<TexturePtr> petal();
std::vector<TexturePtr> dustMote();
// Leaf colour by colour % 4: orange, red-brown, yellow, green.
inline constexpr int leafColourCount = 4;
std::vector<TexturePtr> leaf(int colour);

}

}
