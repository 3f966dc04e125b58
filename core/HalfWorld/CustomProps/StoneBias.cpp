/*
 * Judges from the words of a description whether a prop should be stone, and recolours a drawn
 * sketch to match. The judgement is plain substring search on lowercased text; the recolouring
 * rewrites material and tone pixel by pixel, leaving empty pixels, parts and normals as they were.
 */
#include "core/HalfWorld/CustomProps/StoneBias.h"

#include "platform/text/Text.h"

#include <algorithm>
#include <array>
#include <string>

namespace dioravel {

namespace {

bool containsAny(std::string_view text, std::initializer_list<std::string_view> words)
{
    return std::ranges::any_of(words, [&](std::string_view w) { return text.find(w) != std::string_view::npos; });
}

}

std::optional<StoneBias::Kind> StoneBias::kind(std::string_view description)
{
    // Kept in a named string because text below is a view into it.
    const std::string lower = Text::lowercased(description);
    // The world build appends ", as it appears in" and the world's words; those do not count.
    std::string_view text = lower;
    if (std::size_t cut = text.find(", as it appears in"); cut != std::string_view::npos)
        text = text.substr(0, cut);
    if (!containsAny(text, { "statue", "sculpture", "monument", "carved", "carving", "idol", "obelisk", "stone ", "stone-", "stele", "gargoyle", "bust of" }))
        return std::nullopt;
    // Another material overrules the stone words, so "bronze statue" gets no kind.
    if (containsAny(text, { "bronze", "gold", "golden", "brass", "copper", "iron statue", "wooden", "wood carving", "ice ", "ice-", "jade", "crystal", "painted", "living", "neon" }))
        return std::nullopt;
    return containsAny(text, { "marble", "white stone", "alabaster" }) ? Kind::white : Kind::stone;
}

void StoneBias::biasToStone(Sketch& sketch, Kind kind)
{
    static constexpr std::array<std::string_view, 10> kept { "glow", "glass", "gold", "metal", "ice", "water", "snow", "leaf", "moss", "flower" };
    const int target = sketch.materials.lookup(kind == Kind::stone ? "stone" : "white").material;
    for (std::size_t i = 0; i < sketch.mat.size(); ++i) {
        if (sketch.mat[i] < 0)
            continue;
        const PropMaterial& m = sketch.materials.list[std::size_t(sketch.mat[i])];
        if (m.emissive || std::ranges::find(kept, m.name) != kept.end())
            continue;
        // The weights sum to 10, so a grey of 60 scores 600 and turns darker, one of 200 scores
        // 2000 and turns lighter, and one of 100 keeps its drawn tone.
        const RGBA c = m.ramp[2];
        const int lightness = 3 * c.r + 6 * c.g + c.b;
        if (lightness < 700)
            sketch.tone[i] = std::min(sketch.tone[i], -1);
        else if (lightness >= 1910)
            sketch.tone[i] = std::max(sketch.tone[i], 1);
        sketch.mat[i] = target;
    }
}

}
