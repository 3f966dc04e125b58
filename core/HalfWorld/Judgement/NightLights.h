#pragma once

namespace dioravel::Pal {

// Buildings light their windows: the world being drawn is generated and its light is night,
// dusk or dawn. Never for the built-in and baked worlds.
bool nightLights();

}
