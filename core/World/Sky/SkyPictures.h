#pragma once

#include "core/World/Sky/SkyTextures.h"
#include "platform/stage/Texture.h"

#include <optional>

#include <vector>

// The sky's procedural pictures as nearest-filtered textures. The fixed ones are painted once per
// process, on first use; the star field and the moon anew on each call (per size, per day).
namespace dioravel::SkyPictures {

const TexturePtr& twinkle();
const TexturePtr& shootingStar();
const TexturePtr& sun();
const std::vector<TexturePtr>& clouds();
const std::vector<TexturePtr>& fogBanks();
const std::vector<TexturePtr>& cloudShadows();
TexturePtr stars(int cols, int rows, std::optional<SkyTextures::StarHole> hole = std::nullopt);
TexturePtr moon(double phase);

}
