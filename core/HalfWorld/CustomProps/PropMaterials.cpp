/*
 * Builds the table of materials for one palette and resolves the names that replies use for them.
 * The constructor adds each material with five shades, either picked from the palette or derived
 * from one base colour by ramp. lookup then turns a written name into a position in that list plus
 * a tone, trying the exact name, an alias and a singular form before it falls back to stone.
 */
#include "core/HalfWorld/CustomProps/PropMaterials.h"

#include "platform/text/Text.h"

#include <algorithm>
#include <cstdint>

namespace dioravel {

namespace {

using MaterialTexture = PropMaterial::Texture;

constexpr RGBA warm { 255, 240, 192, 255 };

// Derives five shades from one base, which stays untouched in the middle. The dark ones are scaled
// down and pulled toward the shadow ink, the light ones toward a warm white. A base channel of 200
// is scaled to about 84 and 140 before the ink is mixed in.
std::array<RGBA, 5> ramp(RGBA b, const Palette& p)
{
    return { b.scaled(0.42).mix(p.shadowInk, 0.35), b.scaled(0.7).mix(p.shadowInk, 0.16), b, b.mix(warm, 0.26), b.mix(warm, 0.55).mix({ 255, 255, 255, 255 }, 0.1) };
}

struct Hue {
    std::string_view name;
    std::uint32_t rgb;
};

// The accent colours, in name order.
constexpr std::array<Hue, 13> hues { { { "black", 0x3B3742 }, { "blue", 0x4C74B2 }, { "bone", 0xD9CDAB }, { "brown", 0x7C5438 }, { "green", 0x6E9A3E },
    { "orange", 0xD27C38 }, { "pink", 0xE891AA }, { "purple", 0x7C58A2 }, { "red", 0xB8433A }, { "skin", 0xE2AA84 }, { "teal", 0x3F918A },
    { "white", 0xE9E5D9 }, { "yellow", 0xE3BE4E } } };

// Extra words for materials.
constexpr std::array<std::pair<std::string_view, std::string_view>, 36> aliases { {
    { "grey", "stone" },
    { "gray", "stone" },
    { "rock", "stone" },
    { "marble", "white" },
    { "silver", "metal" },
    { "iron", "metal" },
    { "steel", "metal" },
    { "metal_dark", "metal" },
    { "bronze", "gold" },
    { "brass", "gold" },
    { "fire", "glow" },
    { "flame", "glow" },
    { "light", "glow" },
    { "lava", "glow" },
    { "grass", "ground" },
    { "sand", "ground" },
    { "dirt", "ground" },
    { "plant", "leaf" },
    { "leaves", "leaf" },
    { "foliage", "leaf" },
    { "cloth", "banner" },
    { "fabric", "banner" },
    { "rose", "pink" },
    { "magenta", "pink" },
    { "gem", "glass" },
    { "crystal", "glass" },
    { "cyan", "teal" },
    { "violet", "purple" },
    { "tan", "skin" },
    { "cream", "bone" },
    { "ivory", "bone" },
    { "beige", "bone" },
    { "dark", "black" },
    { "shadow", "black" },
    { "lime", "green" },
    { "navy", "blue" },
} };

// Bytes from 0x80 up belong to multi-byte UTF-8 characters. Counting them as letters keeps lookup
// from cutting such a character apart.
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80; }

}

PropMaterials::PropMaterials(const Palette& p)
{
    auto add = [&](std::string_view name, MaterialTexture texture, std::array<RGBA, 5> shades) {
        // The position is taken before the push, so it is the index the new entry is about to get.
        // The order of the add calls therefore fixes the material numbers.
        index[std::string(name)] = int(list.size());
        list.push_back({ std::string(name), shades, texture, name == "glow" });
    };
    add("stone", MaterialTexture::stone, { p.edge, p.stoneDark, p.stone, p.stoneLight, p.stoneTop.mix(warm, 0.15) });
    add("brick", MaterialTexture::brick, ramp(p.brick, p));
    add("wood", MaterialTexture::wood, { p.outline, p.woodDark, p.wood, p.woodLight, p.woodTop });
    add("bark", MaterialTexture::wood, ramp(p.bark[1].mix(p.wood, 0.4), p));
    add("leaf", MaterialTexture::leaf, { p.leafOutline, p.leaves[1], p.leaves[2], p.leaves[3], p.leaves[5] });
    add("ground", MaterialTexture::soft, { p.grassDark.scaled(0.7), p.grassDark, p.grass, p.grassLight, p.grassTip });
    add("water", MaterialTexture::water, { p.seaDeep.scaled(0.7), p.seaDeep, p.sea, p.seaLight, p.iceShine });
    add("metal", MaterialTexture::shiny, ramp(p.stone.mix({ 140, 147, 160, 255 }, 0.6), p));
    add("gold", MaterialTexture::shiny, ramp(p.emblem.mix({ 216, 168, 64, 255 }, 0.4), p));
    add("banner", MaterialTexture::soft, { p.bannerDark.scaled(0.65), p.bannerDark, p.banner, p.bannerLight, p.bannerLight.mix(warm, 0.4) });
    add("flower", MaterialTexture::soft, ramp(p.flower, p));
    add("glass", MaterialTexture::shiny, ramp(p.ice.mix({ 127, 184, 216, 255 }, 0.3), p));
    add("moss", MaterialTexture::leaf, ramp(p.moss.mix(p.leaves[2], 0.3), p));
    // The three upper shades are fixed, so snow stays near white in any world, and the palette's
    // cold shadow colours just the two darker ones.
    add("snow", MaterialTexture::soft, { p.coldShadow.scaled(0.8), p.coldShadow.mix({ 232, 238, 246, 255 }, 0.5), { 228, 234, 242, 255 }, { 242, 245, 250, 255 }, { 255, 255, 255, 255 } });
    add("ice", MaterialTexture::shiny, { p.iceDeep.scaled(0.75), p.iceDeep, p.ice, p.iceLight, p.iceShine });
    for (const Hue& hue : hues) {
        // The narrowing casts keep the low byte of each shift: 0x4C74B2 splits into 0x4C, 0x74 and
        // 0xB2.
        RGBA h { std::uint8_t(hue.rgb >> 16), std::uint8_t(hue.rgb >> 8), std::uint8_t(hue.rgb), 255 };
        // A little of the grass colour ties the accents to the world.
        add(hue.name, hue.name == "white" || hue.name == "bone" ? MaterialTexture::stone : MaterialTexture::soft, ramp(h.mix(p.grass, 0.08), p));
    }
    // Glow takes nothing from the palette, so light sources look the same in each world.
    add("glow", MaterialTexture::none, { RGBA { 184, 100, 42, 255 }, { 232, 154, 60, 255 }, { 255, 207, 106, 255 }, { 255, 233, 168, 255 }, { 255, 251, 232, 255 } });
    ink = p.outline.mix(p.shadowInk, 0.5);
}

PropMaterials::Found PropMaterials::lookup(std::string_view name) const
{
    const std::string lower = Text::lowercased(name);
    std::vector<std::string_view> pieces;
    // Splits at colons and drops empty pieces, so "stone::dark" reads like "stone:dark". When no
    // colon is left, end becomes the length and start moves past it, which ends the loop.
    for (std::size_t start = 0; start <= lower.size();) {
        std::size_t end = std::min(lower.find(':', start), lower.size());
        if (end > start)
            pieces.push_back(std::string_view(lower).substr(start, end - start));
        start = end + 1;
    }
    std::string_view key = pieces.empty() ? std::string_view("stone") : pieces[0];
    // Strips quotes, digits and punctuation at both ends. A name with no letters becomes empty and
    // ends up as stone.
    while (!key.empty() && !isLetter(key.front()))
        key.remove_prefix(1);
    while (!key.empty() && !isLetter(key.back()))
        key.remove_suffix(1);
    if (!index.contains(key)) {
        // Real names win over aliases, and aliases are followed one step, so each target has to be
        // a material's own name.
        auto alias = std::ranges::find(aliases, key, &std::pair<std::string_view, std::string_view>::first);
        if (alias != aliases.end())
            key = alias->second;
    }
    // Tried after the exact match, so "glass" and "moss" keep their final s while "bricks" becomes
    // "brick".
    if (!index.contains(key) && key.ends_with('s'))
        key.remove_suffix(1);
    auto found = index.find(key);
    int material = found == index.end() ? index.at("stone") : found->second;
    int tone = 0;
    // Prefixes are compared, so "darker" gives -1 and "highlight" gives 1. An unknown tone stays
    // 0.
    if (pieces.size() >= 2) {
        std::string_view t = pieces[1];
        if (t.starts_with("dark") || t.starts_with("deep") || t.starts_with("shad"))
            tone = -1;
        else if (t.starts_with("light") || t.starts_with("pale") || t.starts_with("bright") || t.starts_with("hi"))
            tone = 1;
    }
    return { material, tone };
}

}
