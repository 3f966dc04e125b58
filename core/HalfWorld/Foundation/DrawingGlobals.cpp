#include "core/HalfWorld/Foundation/DrawingGlobals.h"

namespace dioravel::Pal {

constinit Palette p = Palette::village;
constinit bool snow = false;

}
