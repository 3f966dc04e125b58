/*
 * Supplies the three fixed worlds, two numbers derived from a spec's optional fields, and the
 * hashes of a spec and its features. The fixed worlds come from one template and are built once,
 * on first use; callers get references that stay valid for the run.
 */
#include "core/HalfWorld/Foundation/WorldSpec.h"

#include "core/HalfWorld/Foundation/Hasher.h"

#include <algorithm>

namespace dioravel {

namespace {

// The ground colour around the pre-rendered world's picture.
constexpr RGBA kestrowBackground { 62, 74, 46, 255 };

// The snow flag picks several fields together: true gives a frozen sea in the west, pines and
// berry bushes, false gives no sea and leafy growth. The optional fields stay empty, so for these
// worlds count() returns 0 and faceRows() returns 2.
WorldSpec builtIn(std::string id, std::string name, WorldSpec::Layout layout, const Palette& palette, bool snow)
{
    WorldSpec spec;
    spec.id = std::move(id);
    spec.name = std::move(name);
    spec.seed = 1;
    spec.layout = layout;
    spec.palette = palette;
    spec.snow = snow;
    spec.sea = snow ? WorldSpec::SeaSide::west : WorldSpec::SeaSide::none;
    spec.frozenSea = snow;
    spec.terraces = 2;
    spec.terraceDepth = 11;
    spec.paving = 0.6;
    spec.iceSheets = 0;
    spec.plaza = false;
    spec.windows = WorldSpec::Windows::square;
    spec.trees = snow ? WorldSpec::Trees::pine : WorldSpec::Trees::leafy;
    spec.treeCount = 6;
    spec.bushes = snow ? WorldSpec::Bushes::berry : WorldSpec::Bushes::leafy;
    spec.bushCount = 4;
    spec.clutter = 5;
    spec.ruins = 2;
    spec.rocks = 4;
    spec.flowers = 0.5;
    return spec;
}

}

int WorldSpec::count(Feature::Kind kind) const
{
    if (!features)
        return 0;
    std::int64_t total = 0; // at most 2^31 x the number of features: no overflow
    for (const Feature& feature : *features) {
        if (feature.kind == kind)
            total += feature.count;
    }
    // Clamped on both sides because a stored count is a signed int. Counts of 16,000,000 and
    // 2,000,000 add up to 18,000,000 and return 16,777,216.
    return int(std::clamp<std::int64_t>(total, -maxCount, maxCount));
}

int WorldSpec::faceRows() const
{
    // A stored 7 gives 4; a stored 0 gives 2, the same as no height.
    return wallHeight ? std::clamp(*wallHeight, 2, 4) : 2;
}

const WorldSpec& WorldSpec::village()
{
    static const WorldSpec spec = builtIn("village", "Village", Layout::village, Palette::village, false);
    return spec;
}

const WorldSpec& WorldSpec::arctic()
{
    static const WorldSpec spec = builtIn("arctic", "Arctic", Layout::arctic, Palette::arctic, true);
    return spec;
}

const WorldSpec& WorldSpec::kestrow()
{
    static const WorldSpec spec = [] {
        Palette palette = Palette::village;
        // Changes a local copy, so the shared village palette keeps its own background.
        palette.background = kestrowBackground;
        return builtIn("kestrow", "Kestrow", Layout::baked, palette, false);
    }();
    return spec;
}

}

using dioravel::Hasher;
using dioravel::WorldSpec;

std::size_t std::hash<WorldSpec::Feature>::operator()(const WorldSpec::Feature& feature) const noexcept
{
    return Hasher().add(feature.kind).add(feature.count).value();
}

std::size_t std::hash<WorldSpec>::operator()(const WorldSpec& spec) const noexcept
{
    // Takes in the same fields as the defaulted ==. Equal specs must hash equally, so nothing that
    // == ignores may be added here; a field left out would only cause more collisions.
    // std::hash<Theme> takes the id alone, to match the equality of Theme.
    return Hasher()
        .add(spec.id)
        .add(spec.name)
        .add(spec.prompt)
        .add(spec.seed)
        .add(spec.layout)
        .add(spec.palette)
        .add(spec.snow)
        .add(spec.sea)
        .add(spec.frozenSea)
        .add(spec.terraces)
        .add(spec.terraceDepth)
        .add(spec.paving)
        .add(spec.iceSheets)
        .add(spec.plaza)
        .add(spec.windows)
        .add(spec.trees)
        .add(spec.treeCount)
        .add(spec.bushes)
        .add(spec.bushCount)
        .add(spec.clutter)
        .add(spec.ruins)
        .add(spec.rocks)
        .add(spec.flowers)
        .add(spec.features)
        .add(spec.walls)
        .add(spec.wallHeight)
        .add(spec.streets)
        .add(spec.plan)
        .add(spec.style)
        .add(spec.skeleton)
        .add(spec.keyProps)
        .add(spec.liquid)
        .add(spec.time)
        .add(spec.fog)
        .add(spec.ambience)
        .value();
}
