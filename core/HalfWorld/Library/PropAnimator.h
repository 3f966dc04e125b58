#pragma once

#include "core/HalfWorld/Foundation/PropArt.h"
#include "platform/stage/SpriteNode.h"

#include <cstdint>
#include <functional>
#include <memory>

// Keeps a placed library creature alive: idle loops, short walks about its home and now and then
// its action, chosen by a generator seeded per creature.
namespace dioravel::PropAnimator {

using MakeTexture = std::function<TexturePtr(const Canvas&)>;

// Runs under the action key "character", replacing what ran there; nothing for art without an
// animation or without idle frames. The node's x position now is the creature's home.
void run(const std::shared_ptr<SpriteNode>& node, const PropArt& art, std::int64_t seed, const MakeTexture& texture);

}
