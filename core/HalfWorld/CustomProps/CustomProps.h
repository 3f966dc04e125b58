#pragma once

#include "core/HalfWorld/Foundation/PropArt.h"

#include <cstdint>
#include <optional>
#include <string>

namespace dioravel::CustomProps {

// How long a drawing took, in seconds from the start of its work.
struct Timing {
    std::optional<double> firstVisual; // until the first drawable preview or the result
    double total = 0;
    std::int64_t outputTokens = 0; // 0 for a cached reply
    bool cached = false;
};

// A finished custom-prop drawing and the reply it was drawn from.
struct Result {
    PropArt art;
    std::string raw;
    Timing timing;
};

// Whether a drawing is too plain to keep: too few visible pixels or colours, or, for a shape
// program, too few shapes or one shape covering most of it.
bool isPrimitive(const Result& result);

}
