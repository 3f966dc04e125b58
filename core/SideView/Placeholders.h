#pragma once

#include "core/Primitives/RGBA.h"
#include "platform/image/Image.h"

#include <array>
#include <span>

namespace dioravel {

class ArtPainter;
struct GroundSurface;

// The world drawn in code when no world folder is given: four 896 x 512 planes. Every call draws
// anew and gives the same pixels.
namespace Placeholders {

inline constexpr int width = 896;
inline constexpr int height = 512;

struct Island {
    int left;
    int width;
    int top;
    int depth;
};

struct Bridge {
    int fromX;
    int toX;
    int fromY;
    int toY;

    // The deck's walking height at column x.
    int deckHeight(int x) const { return fromY + (x - fromX) * (toY - fromY) / (toX - fromX); }
    bool covers(int x) const { return x >= fromX && x <= toX; }
};

inline constexpr std::array<Island, 3> islands { { { 560, 121, 232, 30 }, { 740, 61, 300, 20 }, { 20, 71, 150, 22 } } };
inline constexpr std::array<Bridge, 2> bridges { { { 128, 299, 61, 200 }, { 460, 559, 200, 232 } } };

// Eight bands of 64 rows from the horizon colour at the bottom to the top colour.
Image sky(RGBA top, RGBA horizon);
Image farHills();
Image groundPlane();
// Grass tufts along the surfaces (only their startX and heights are read), a boulder, bridge
// posts and roots under the islands.
Image foreground(std::span<const GroundSurface> surfaces);

// The ground's walking height at column x, before rocks, ledge, islands and bridges.
int groundHeight(int x);
// How far an island's underside reaches below its dirt top at column x.
int islandUnderside(const Island& island, int x);

void drawGroundRock(ArtPainter& painter, int left, int width, int height);
void drawIsland(ArtPainter& painter, const Island& island);
void drawBridge(ArtPainter& painter, const Bridge& bridge);

}

}
