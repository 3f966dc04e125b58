/*
 * Holds the full set of colours for painting a top-down world, with two ready-made palettes and
 * the means to derive, save, load, compare and hash one. The default member values are the
 * village's palette, and the other palettes are built by starting from them and overwriting
 * fields. A changed default therefore reaches the village, the arctic fields that are not
 * overwritten, and the fallback shades used when a loaded list is empty.
 */
#pragma once

#include "core/HalfWorld/Foundation/ColorList.h"
#include "core/Primitives/RGBA.h"
#include "platform/base/Result.h"

#include <cstddef>
#include <nlohmann/json_fwd.hpp>

namespace dioravel {

struct BaseColors;

// The 60 named colours a top-down world is painted with. Default-constructed, it is the village's
// palette. The lists hold exactly 6, 2, 5 and 4 shades.
struct Palette {
    // Members have to stay plain colours or lists of them, since std::hash reads the object's raw
    // bytes and checks its size.
    RGBA grassDark { 107, 119, 36, 255 };
    RGBA grass { 138, 150, 48, 255 };
    RGBA grassMid { 151, 162, 56, 255 };
    RGBA grassLight { 169, 179, 71, 255 };
    RGBA grassTip { 194, 198, 97, 255 };
    // The three tuft colours equal grassDark, grassLight and grassTip here, but they are separate
    // fields because in snowy worlds they differ.
    RGBA tuftDark { 107, 119, 36, 255 };
    RGBA tuftLight { 169, 179, 71, 255 };
    RGBA tuftTip { 194, 198, 97, 255 };
    RGBA stoneDark { 110, 111, 98, 255 };
    RGBA stone { 146, 147, 132, 255 };
    RGBA stoneLight { 167, 168, 152, 255 };
    RGBA stoneTop { 189, 189, 174, 255 };
    RGBA pillarTop { 208, 208, 194, 255 };
    RGBA brickMortar { 95, 93, 87, 255 };
    RGBA brick { 133, 131, 123, 255 };
    RGBA brickLight { 154, 152, 143, 255 };
    RGBA capTop { 179, 177, 166, 255 };
    RGBA cap { 156, 154, 144, 255 };
    RGBA edge { 76, 73, 67, 255 };
    RGBA woodDark { 91, 63, 42, 255 };
    RGBA wood { 142, 100, 64, 255 };
    RGBA woodLight { 174, 128, 88, 255 };
    RGBA woodTop { 194, 154, 108, 255 };
    RGBA crateTop { 214, 178, 134, 255 };
    RGBA outline { 58, 46, 38, 255 };
    RGBA hoop { 90, 86, 79, 255 };
    RGBA hoopDark { 63, 60, 56, 255 };
    // Pale even in this snowless palette, while derived() uses a ground shade when there is no
    // snow.
    RGBA snowShade { 180, 190, 211, 255 };
    RGBA iceDeep { 141, 182, 208, 255 };
    RGBA ice { 170, 204, 224, 255 };
    RGBA iceLight { 203, 227, 240, 255 };
    RGBA iceShine { 237, 247, 252, 255 };
    RGBA seaDeep { 44, 103, 132, 255 };
    RGBA sea { 58, 127, 158, 255 };
    RGBA seaLight { 91, 157, 184, 255 };
    RGBA icicle { 216, 238, 248, 255 };
    RGBA icicleDark { 156, 200, 224, 255 };
    RGBA shadowInk { 30, 36, 16, 255 };
    RGBA coldShadow { 90, 104, 144, 255 };
    // Alpha 34 of 255, about 13%: this ink is see-through, unlike the other colours here.
    RGBA cloudInk { 16, 20, 10, 34 };
    // One step of green away from grassDark, 120 against 119, so the two are not interchangeable.
    RGBA background { 107, 120, 36, 255 };
    ColorList<6> leaves { { { { 74, 91, 29, 255 }, { 95, 117, 36, 255 }, { 118, 142, 45, 255 }, { 142, 166, 56, 255 }, { 169, 188, 76, 255 }, { 194, 204, 102, 255 } } } };
    RGBA leafOutline { 55, 68, 26, 255 };
    ColorList<2> fallingLeaf { { { { 168, 189, 77, 255 }, { 204, 191, 89, 255 } } } };
    // Not sorted by brightness: the fifth shade lies between the second and the third. Code that
    // picks by index depends on this order.
    ColorList<5> bark { { { { 237, 234, 219, 255 }, { 211, 208, 190, 255 }, { 161, 158, 142, 255 }, { 93, 90, 79, 255 }, { 184, 181, 164, 255 } } } };
    ColorList<4> needles { { { { 36, 56, 46, 255 }, { 47, 74, 58, 255 }, { 61, 94, 72, 255 }, { 79, 116, 88, 255 } } } };
    RGBA needleOutline { 28, 42, 36, 255 };
    RGBA berryLeaf { 61, 90, 68, 255 };
    RGBA berryLeafDark { 43, 66, 51, 255 };
    RGBA berry { 184, 51, 58, 255 };
    RGBA berryOutline { 42, 58, 52, 255 };
    RGBA bannerLight { 169, 69, 60, 255 };
    RGBA banner { 142, 53, 48, 255 };
    RGBA bannerDark { 108, 39, 36, 255 };
    RGBA emblem { 217, 180, 101, 255 };
    RGBA flower { 233, 230, 210, 255 };
    RGBA glass { 60, 56, 51, 255 };
    RGBA glassShine { 87, 82, 75, 255 };
    RGBA archGlass { 58, 53, 50, 255 };
    RGBA moss { 79, 90, 58, 255 };

    // Only declared here, because Palette is still incomplete inside its own body; the constexpr
    // definitions follow the class.
    static const Palette village;
    static const Palette arctic;

    // The palette of a generated world from its base colours; snow swaps in a snowy ground ramp.
    static Palette derived(const BaseColors& base, bool snow);

    // An object of the 60 field names; the lists as arrays.
    nlohmann::json toJson() const;
    // All 60 keys required; a list of another length is repaired: a short one repeats its last
    // shade, an empty one takes the village's shades, a long one keeps its first shades.
    static Result<Palette> fromJson(const nlohmann::json& json);

    // Being constexpr, it lets palettes be compared at compile time as well.
    friend constexpr bool operator==(const Palette&, const Palette&) = default;
};

// The empty braces take the member defaults above, so the village's colours are written down only
// once.
inline constexpr Palette Palette::village {};

// Begins as the village and replaces mainly the ground, tufts, stone, brick and caps. Wood, water,
// ice, leaves, banners and the rest stay the village's, pillarTop included although the other
// stone shades change.
inline constexpr Palette Palette::arctic = [] {
    Palette p;
    p.grassDark = { 195, 204, 221, 255 };
    p.grass = { 220, 227, 238, 255 };
    p.grassMid = { 229, 234, 242, 255 };
    p.grassLight = { 240, 243, 248, 255 };
    p.grassTip = { 251, 252, 254, 255 };
    p.tuftDark = { 94, 110, 94, 255 };
    p.tuftLight = { 138, 156, 130, 255 };
    p.tuftTip = { 179, 191, 164, 255 };
    p.stoneDark = { 140, 134, 144, 255 };
    p.stone = { 168, 163, 171, 255 };
    p.stoneLight = { 186, 182, 188, 255 };
    p.stoneTop = { 204, 201, 207, 255 };
    p.brickMortar = { 108, 99, 92, 255 };
    p.brick = { 151, 139, 127, 255 };
    p.brickLight = { 173, 161, 145, 255 };
    p.capTop = { 246, 248, 252, 255 };
    p.cap = { 217, 224, 236, 255 };
    p.edge = { 86, 80, 76, 255 };
    p.shadowInk = { 52, 64, 106, 255 };
    // The lower alpha, 26 against the village's 34, is the one derived() uses for snow.
    p.cloudInk = { 42, 56, 102, 26 };
    p.background = { 219, 227, 237, 255 };
    return p;
}();

}

// Lets a palette be a key in unordered containers; it agrees with the defaulted equality.
template<>
struct std::hash<dioravel::Palette> {
    std::size_t operator()(const dioravel::Palette& palette) const noexcept;
};
