#include "core/HalfWorld/Ambient/AmbientArt.h"
#include "core/HalfWorld/Ambient/AmbientLibrary.h"
#include "core/HalfWorld/Library/AssetLibrary.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

// Every kind of ambient life that can come from the library comes from the shipped one, drawn at
// the world's own pixel size (no shrinking).
TEST(ShippedAmbience, EveryLibraryKindHasItsCreatureAtWorldScale)
{
    AssetLibrary::replaceShared(std::make_shared<AssetLibrary>(std::filesystem::path(DIORAVEL_SOURCE_DIR) / "library"));
    AmbientArt art(AmbientLibrary::shared());
    auto drawn = [] { return std::vector<Canvas> { Canvas(1, 1) }; };
    for (const char* kind : { "bird", "hawk", "firefly", "butterfly", "dragonfly", "duck", "rabbit", "hare", "deer", "smoke", "tumbleweed", "ripple" }) {
        art.frames(kind, drawn);
        ASSERT_TRUE(art.fit(kind)) << kind << " falls back to its drawing";
        EXPECT_DOUBLE_EQ(art.fit(kind)->scale, 1.0) << kind;
    }
    test::TempFolder empty;
    AssetLibrary::replaceShared(std::make_shared<AssetLibrary>(empty.path()));
}

}
}
