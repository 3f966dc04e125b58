#include "core/HalfWorld/Library/AssetLibrary.h"
#include "core/HalfWorld/Lighting/Lighting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace dioravel {
namespace {

// A made world casts a lamp's pool by night from every point of a prop that looks lit: in the
// shipped library only the lanterns and fires may, not the wheat, flowers, rocks or ducks
// beside them.
TEST(ShippedLibraryLight, OnlyLampsAndFiresHaveLightPoints)
{
    AssetLibrary library(std::filesystem::path(DIORAVEL_SOURCE_DIR) / "library");
    ASSERT_FALSE(library.all().empty());
    for (const LibraryAsset& asset : library.all()) {
        const bool givesLight = std::ranges::any_of(asset.tags, [](const std::string& tag) { return tag == "light" || tag == "fire"; });
        for (std::int64_t f = 0; f < asset.frames; ++f) {
            std::optional<Canvas> frame = library.frameCanvas(asset, f);
            ASSERT_TRUE(frame) << asset.id;
            PropArt art(std::make_shared<Canvas>(std::move(*frame)), 0, 0, { 0, 0, 0, 0 }, { 0, 0 });
            if (!givesLight)
                EXPECT_TRUE(Lighting::lightPoints(art).empty()) << asset.id << " frame " << f;
        }
    }
}

}
}
