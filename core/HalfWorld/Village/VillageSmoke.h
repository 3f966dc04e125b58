#pragma once

#include "platform/stage/Geometry.h"
#include "platform/stage/Texture.h"

namespace dioravel {

class HalfWorldScene;

namespace VillageScene {

// A chimney's smoke at `at` (world pixels): a puff every 0.4 to 0.7 s, rising aside as it grows and
// fades.
void addSmoke(HalfWorldScene& scene, Point at);

// A puff of smoke, soft at its rim; the mill wheel's spray is made of it too.
const TexturePtr& puffTexture();

}

}
