#pragma once

#include "platform/image/Image.h"
#include "platform/stage/Effect.h"
#include "platform/stage/Geometry.h"
#include "platform/stage/Texture.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

namespace dioravel {

class SpriteNode;

// Sway of the foliage in a flat painted picture: a grey mask (red channel, 0 still, 255 the full
// amplitude) shifts each picture pixel sideways by whole pixels over time. The mask is painted by
// hand or found from the picture's colours, crown by crown. Keeps no state.
namespace FoliageSway {

// The largest patch of foliage that still counts as one tree crown.
struct CrownLimit {
    double maxWidth = 0;
    double maxHeight = 0;
    std::int64_t maxPixels = 0;
    double maxAspect = 0; // width / height
};

// None when the file is missing or is not a readable picture.
std::optional<Image> load(const std::filesystem::path& path);

// A mask of the picture's foliage: each crown ramps from 255 on its top row to 0 on its bottom
// row, spread by one pixel. `within` limits the search to rectangles in picture pixels (rows from
// the top); `crownsOnly` drops patches larger than the limit. Opaque grey, same size.
Image autoMask(const Image& image, std::optional<std::span<const Rect>> within = std::nullopt,
    std::optional<CrownLimit> crownsOnly = std::nullopt);

// True when the pixel (premultiplied bytes) looks like foliage.
bool isFoliage(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

TexturePtr texture(const Image& mask);

// How the rows where nothing moves are drawn: as the plain texture, which the stage draws
// faster where the sprite is scaled but which may round a texel apart from the effect there, so
// that a row that starts or stops moving changes whole; or through the effect like the others,
// for a sprite drawn one texel per art pixel, where a row changes only where its cells moved to
// show another texel's bytes.
enum class StillRows { plain,
    throughEffect };

// Puts the sway effect on the sprite; `texel` is one picture pixel in texture units, by default
// one over the texture's size (1/896, 1/512 without a texture).
std::shared_ptr<Effect> attach(SpriteNode& sprite, TexturePtr mask, float amp, std::optional<Size> texel = std::nullopt,
    StillRows still = StillRows::plain);

// The same effect seeing time only in steps of 1 / perSecond: its shifts are whole pixels anyway,
// and a large swaying picture is drawn again wherever a shift changes.
std::shared_ptr<Effect> stepped(const std::shared_ptr<Effect>& inner, double perSecond);

// Copies the sprite's colour and blend factor into its effect's tint; call after changing either,
// or the texture, of a swaying sprite. Writes only when a value changes.
void syncTint(SpriteNode& sprite);

// How many whole pixels a picture pixel at (px, py) (its centre, in pixels) moves left at time t
// with mask value s (0...1).
int shift(double time, float px, float py, float s, float amp);

}

}
