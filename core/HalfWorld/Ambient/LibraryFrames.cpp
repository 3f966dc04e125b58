/*
 * Looks up an asset in the shared library and converts its cell size, so that 64 sheet pixels at
 * scale 2 become 32.
 */
#include "core/HalfWorld/Ambient/LibraryFrames.h"

#include "core/HalfWorld/Library/AssetLibrary.h"

namespace dioravel::LibraryFrames {

std::optional<AmbienceDial::Frames> frames(std::string_view id)
{
    auto library = AssetLibrary::shared();
    const LibraryAsset* asset = library ? library->asset(id) : nullptr;
    if (!asset)
        return std::nullopt;
    // A scale of zero or less counts as 1, which keeps the divisions valid.
    double scale = asset->scale > 0 ? double(asset->scale) : 1;
    return AmbienceDial::Frames { library->frames(*asset), asset->fps,
        Size { double(asset->size.w) / scale, double(asset->size.h) / scale } };
}

}
