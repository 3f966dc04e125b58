/*
 * Checks the material table that is built from a palette, and the lookup that turns loosely
 * written names into an index and a tone. The table's order matters, because sketches store
 * materials as positions in it. Expected colours are recomputed here with the palette's own mixing
 * functions, so a changed rule fails even when the default palette changes with it.
 */
#include "core/HalfWorld/CustomProps/PropMaterials.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace dioravel {
namespace {

using Found = PropMaterials::Found;

TEST(PropMaterials, TheListAndItsIndex)
{
    PropMaterials m { Palette {} };
    const std::vector<std::string> names { "stone", "brick", "wood", "bark", "leaf", "ground", "water", "metal", "gold", "banner", "flower", "glass", "moss", "snow",
        "ice", "black", "blue", "bone", "brown", "green", "orange", "pink", "purple", "red", "skin", "teal", "white", "yellow", "glow" };
    // Stops the test on a length mismatch, since the loop below indexes the list by the expected
    // names.
    ASSERT_EQ(m.list.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(m.list[i].name, names[i]);
        EXPECT_EQ(m.index.at(names[i]), int(i));
        EXPECT_EQ(m.list[i].emissive, names[i] == "glow");
    }
    EXPECT_EQ(m.list[26].texture, PropMaterial::Texture::stone); // white
    EXPECT_EQ(m.list[17].texture, PropMaterial::Texture::stone); // bone
    EXPECT_EQ(m.list[23].texture, PropMaterial::Texture::soft); // red
    EXPECT_EQ(m.list[28].ramp[0], (RGBA { 184, 100, 42, 255 }));
    Palette p;
    EXPECT_EQ(m.ink, p.outline.mix(p.shadowInk, 0.5));
    EXPECT_EQ(m.list[0].ramp[0], p.edge);
}

TEST(PropMaterials, AccentBasesAndTheRampRule)
{
    Palette p;
    // Only the grass is set by hand; the other palette colours keep their defaults.
    p.grass = { 100, 150, 60, 255 };
    PropMaterials m(p);
    const std::array<RGBA, 5>& red = m.list[std::size_t(m.index.at("red"))].ramp;
    const RGBA base { 177, 74, 58, 255 };
    // Step 2 is the base itself. Steps 0 and 1 scale it down before shadow ink is mixed in, steps
    // 3 and 4 mix in a warm light, and step 4 adds white last. The order of mixing changes the
    // result.
    EXPECT_EQ(red[2], base);
    EXPECT_EQ(red[0], base.scaled(0.42).mix(p.shadowInk, 0.35));
    EXPECT_EQ(red[1], base.scaled(0.7).mix(p.shadowInk, 0.16));
    EXPECT_EQ(red[3], base.mix({ 255, 240, 192, 255 }, 0.26));
    EXPECT_EQ(red[4], base.mix({ 255, 240, 192, 255 }, 0.55).mix({ 255, 255, 255, 255 }, 0.1));
    EXPECT_EQ(m.list[std::size_t(m.index.at("black"))].ramp[2], (RGBA { 62, 63, 66, 255 }));
    EXPECT_EQ(m.list[std::size_t(m.index.at("white"))].ramp[2], (RGBA { 222, 223, 204, 255 }));
}

TEST(PropMaterials, Lookup)
{
    PropMaterials m { Palette {} };
    auto at = [&](const char* name) { return m.index.at(name); };
    // A name ends at the first colon, case and surrounding signs are ignored, and unknown names
    // fall back to stone with tone 0, so a lookup gives a material for each of these inputs. In
    // ":dark" the empty piece is skipped, which makes "dark" the name, and that means black. Tone
    // words may run on, as in "darker", but a space before them, as in "wood: dark", leaves the
    // tone at 0.
    const std::vector<std::pair<const char*, Found>> cases {
        { "Stone:Dark", { at("stone"), -1 } },
        { "WOOD", { at("wood"), 0 } },
        { "leaves", { at("leaf"), 0 } },
        { "bricks", { at("brick"), 0 } },
        { "flowers", { at("flower"), 0 } },
        { "gems", { at("stone"), 0 } }, // "gem" is only an alias, not looked up twice
        { "metal_dark", { at("metal"), 0 } },
        { "wood: dark", { at("wood"), 0 } }, // the tone piece is not trimmed
        { "wood:darker", { at("wood"), -1 } },
        { "glass:highlight", { at("glass"), 1 } },
        { "red:high", { at("red"), 1 } },
        { "red:shadow", { at("red"), -1 } },
        { "pink:pale", { at("pink"), 1 } },
        { "water:deep", { at("water"), -1 } },
        { ":dark", { at("black"), 0 } },
        { "stone:light:extra", { at("stone"), 1 } },
        { "12", { at("stone"), 0 } },
        { "", { at("stone"), 0 } },
        { "???", { at("stone"), 0 } },
        { "(gold)", { at("gold"), 0 } },
        { "fire", { at("glow"), 0 } },
        { "Marble", { at("white"), 0 } },
    };
    for (const auto& [name, found] : cases)
        EXPECT_EQ(m.lookup(name), found) << name;
}

}
}
