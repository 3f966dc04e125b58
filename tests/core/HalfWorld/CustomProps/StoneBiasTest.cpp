/*
 * A description is sorted into a white kind, a stone kind or neither, and a sketch is then
 * recoloured to match while its light and dark areas survive as tones. The two steps are tested
 * apart: kind works on text alone, biasToStone on a sketch and a given kind.
 */
#include "core/HalfWorld/CustomProps/StoneBias.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace dioravel {
namespace {

using Kind = StoneBias::Kind;

TEST(StoneBias, KindOfADescription)
{
    // Words match whole, so "stonemason" is no stone, though case and a plural s do not matter.
    // Another material or a word such as "living" cancels the match, but not after a comma: the
    // bronze market describes the place.
    const std::vector<std::pair<const char*, std::optional<Kind>>> cases {
        { "a marble statue of a lion", Kind::white },
        { "a stone obelisk", Kind::stone },
        { "a bronze statue", std::nullopt },
        { "a living statue", std::nullopt },
        { "an ice sculpture", std::nullopt },
        { "a painted idol", std::nullopt },
        { "a stone well", Kind::stone },
        { "a stone well with a wooden roof", std::nullopt },
        { "a monument, as it appears in the bronze market", Kind::stone },
        { "a lantern", std::nullopt },
        { "three Statues", Kind::stone },
        { "a stonemason", std::nullopt },
        { "an alabaster bust of a king", Kind::white },
    };
    for (const auto& [text, kind] : cases)
        EXPECT_EQ(StoneBias::kind(text), kind) << text;
}

TEST(StoneBias, RecolouringKeepsDarknessAsTone)
{
    Palette p;
    p.grass = { 100, 150, 60, 255 };
    PropMaterials m(p);
    struct Case {
        const char* material;
        int tone;
        Kind kind;
        const char* after;
        int afterTone;
    };
    // The tone comes from the lightness of the old colour with its old tone: dark gives -1,
    // middling 0, light +1. Gold, glass, leaf and glow keep both material and tone.
    const std::vector<Case> cases {
        { "black", 0, Kind::stone, "stone", -1 }, // lightness 630
        { "red", 0, Kind::stone, "stone", 0 }, // 1033
        { "red", 1, Kind::stone, "stone", 1 },
        { "white", 0, Kind::stone, "stone", 1 }, // 2208
        { "white", -1, Kind::white, "white", 1 },
        { "black", 1, Kind::white, "white", -1 },
        { "gold", 1, Kind::stone, "gold", 1 },
        { "glass", 0, Kind::stone, "glass", 0 },
        { "leaf", -1, Kind::stone, "leaf", -1 },
        { "glow", 0, Kind::stone, "glow", 0 },
    };
    for (const Case& c : cases) {
        // The second pixel stays blank, to show that recolouring fills no empty ones.
        Sketch s(2, 1, m);
        s.mat[0] = m.index.at(c.material);
        s.tone[0] = c.tone;
        s.part[0] = 3;
        StoneBias::biasToStone(s, c.kind);
        EXPECT_EQ(s.mat[0], m.index.at(c.after)) << c.material;
        EXPECT_EQ(s.tone[0], c.afterTone) << c.material;
        EXPECT_EQ(s.part[0], 3);
        EXPECT_EQ(s.mat[1], -1);
    }
}

}
}
