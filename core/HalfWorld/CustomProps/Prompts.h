#pragma once

#include "core/HalfWorld/CustomProps/ReplyCache.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {
struct Palette;
}

namespace dioravel::CustomProps {

// The world's colours as the drawing requests name them: "ground #8A9630, stone ..., water ...".
std::string worldHint(const Palette& palette);

// The texts of the drawing requests, sent as they stand: the service's drawing depends on them.
namespace Prompts {

// The system texts: the shape program, the legend and grid, the colouring of a silhouette, and
// the silhouette itself.
const std::string& shapes();
const std::string& grid();
const std::string& fill();
extern const std::string_view silhouette;

// "World: <hint>", "Draw: <description>" and, with a target, the size line.
std::string singleStage(const Palette& palette, std::string_view description, std::optional<Target> target);
// The world and draw lines alone.
std::string silhouetteText(const Palette& palette, std::string_view description);
// The world and draw lines, then the silhouette rows under "Silhouette (# = solid):".
std::string colouring(const Palette& palette, std::string_view description, const std::vector<std::string>& rows);

}

}
