#pragma once

#include "core/HalfWorld/Foundation/LayoutPlan.h"
#include "core/HalfWorld/Foundation/PropArt.h"
#include "core/HalfWorld/Library/LibraryAsset.h"

#include <cstdint>
#include <optional>

// Custom props that a hand-made library creature depicts: the match of a prop's name to an asset
// of the shared library, and the art and animation states cut from its strip.
namespace dioravel::LibraryCustoms {

struct FrameSize {
    int w;
    int h;
};

// The best asset of the shared library for the prop's name; none without a fitting one, for an
// empty name, or when the name says the prop only depicts something ("dragon statue").
std::optional<LibraryAsset> match(const LayoutPlan::CustomProp& prop);
// Frame 0 of the asset, shrunk by divide when above 1, carrying the asset's animation.
std::optional<PropArt> art(const LibraryAsset& asset, std::int64_t divide);
// The asset's named frame ranges as canvases of exactly the given size, shrunk by divide when 2
// or more; none without a non-empty "idle" state.
std::optional<PropAnim> anim(const LibraryAsset& asset, std::int64_t divide, FrameSize size);
// Nearest sampling at the middle of every k x k block; no averaging.
Canvas shrink(const Canvas& canvas, std::int64_t k);
// The art shrunk by k with its measures divided; glow, smoke, key, label and animation dropped.
PropArt shrunk(const PropArt& art, std::int64_t k);

}
