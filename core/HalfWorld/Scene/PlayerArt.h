#pragma once

#include "core/HalfWorld/Scene/Facing.h"
#include "core/Primitives/Canvas.h"
#include "platform/stage/Texture.h"

#include <array>
#include <vector>

// The drawn default avatar: a small hooded wanderer in an orange tunic, three frames (standing,
// then two steps) for each facing.
namespace dioravel::PlayerArt {

inline constexpr int width = 16;
inline constexpr int height = 22;

// Frames 0, 1 and 2; other numbers draw as the standing frame.
Canvas draw(Facing facing, int frame);
// By facing (down, up, left, right): the textures of frames 0, 1 and 2.
std::array<std::vector<TexturePtr>, 4> frames();

}
