#include "core/HalfWorld/Baked/LoadedBakedWorld.h"
#include "core/HalfWorld/Scene/BakedOcclusion.h"
#include "fuzz/FuzzFolder.h"

#include <cstddef>
#include <cstdint>

// A pre-rendered world's folder (manifest, picture, depth and walk layers) as the scene uses it:
// loaded, its tile grid, preview and an occlusion cut around its spawn.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto folder = dioravel::fuzz::folderOf(data, size, { "manifest.json", "world.png", "depth.bin", "walk.bin" });
    auto world = dioravel::LoadedBakedWorld::load(folder);
    if (!world)
        return 0;
    (void)world->tileGrid();
    (void)world->preview();
    (void)world->canStand(world->spawn().x, world->spawn().y, 3, 2);
    auto key = dioravel::BakedOcclusion::keyFor({ world->spawn().x, world->spawn().y }, std::nullopt, 1, world->margin());
    (void)world->crop(key.x0, key.y0, key.w, key.h, [&](std::size_t index) { return world->depth()[index] > key.row; });
    return 0;
}
