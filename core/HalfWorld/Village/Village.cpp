#include "core/HalfWorld/Village/Village.h"

#include "core/HalfWorld/Ground/VillageGround.h"
#include "core/HalfWorld/Village/VillageGroundRenderer.h"

namespace dioravel::Village {

void install()
{
    VillageGround::setPainter([](const WorldMap& map, int tile) { return VillageGroundRenderer { map, tile }.render(); });
}

}
