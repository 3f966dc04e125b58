/*
 * Starts each thread with the village palette and no snow.
 */
#include "core/HalfWorld/Foundation/DrawingGlobals.h"

namespace dioravel::Pal {

constinit thread_local Palette p = Palette::village;
constinit thread_local bool snow = false;

}
