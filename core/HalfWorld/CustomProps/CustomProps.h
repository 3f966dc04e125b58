#pragma once

#include "core/HalfWorld/Foundation/PropArt.h"

#include <string>

namespace dioravel::CustomProps {

// A finished custom-prop drawing and the reply it was drawn from.
struct Result {
    PropArt art;
    std::string raw;
};

// Whether a drawing is too plain to keep: too few visible pixels or colours, or, for a shape
// program, too few shapes or one shape covering most of it.
bool isPrimitive(const Result& result);

}
