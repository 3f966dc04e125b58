#pragma once

#include "platform/image/Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dioravel {

// The tall green plants of a front plane cut into horizontal strips that can sway: the picture
// with the strips erased, one atlas holding the strips, and where each strip sits.
struct SwayCut {
    struct Piece {
        int minX = 0;
        int maxX = 0;
        int minRow = 0; // rows from the top
        int maxRow = 0;
        double weightSum = 0;
        std::int64_t pixels = 0;
        std::int64_t group = 0;
        int atlasX = 0;
        int atlasY = 0; // rows from the top

        int width() const { return maxX - minX + 1; }
        int height() const { return maxRow - minRow + 1; }
    };

    // The band heights and grouping tried in order until one gives at most maxPieces.
    struct Pass {
        int band = 0;
        bool grouped = false;
    };
    static constexpr Pass passes[] { { 4, false }, { 4, true }, { 8, true }, { 16, true }, { 32, true } };
    static constexpr std::size_t maxPieces = 150;
    static constexpr int minAtlasWidth = 1024;

    Image erased;
    Image atlas;
    std::vector<Piece> pieces; // in key order
    Pass pass;
    std::int64_t components = 0;

    // The piece's sway phase in radians.
    double phase(const Piece& piece) const;

    // What was found, for the log.
    std::string summary() const;

    // Without pieces when nothing sways; then `erased` and `atlas` are empty.
    static SwayCut cut(const Image& front);
};

}
