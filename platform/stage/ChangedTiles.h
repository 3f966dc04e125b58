#pragma once

#include "platform/stage/Damage.h"

#include <vector>

namespace dioravel {

// The damage's tiles that the changed pixels of one item meet, within the pixels it reaches, made
// into a few boxes of whole tiles. Each box costs its painting passes a fixed amount besides its
// pixels, so tiles close together along a row share a box, and a box grows down over the next
// row's tiles while that adds fewer tiles than a box of their own costs.
class ChangedTiles {
public:
    explicit ChangedTiles(const PixelBox& reach);

    // Marks every tile the box (in the same pixels as the reach) meets within the reach.
    void mark(const PixelBox& box);
    // Boxes of whole tiles, in pixels, that hold every marked tile; none when none is.
    void boxes(std::vector<PixelBox>& into) const;

private:
    static constexpr int side = Damage::tileSide;
    static int tileOf(int pixel) { return pixel >= 0 ? pixel / side : -((side - 1 - pixel) / side); }

    int m_left;
    int m_top;
    int m_columns;
    int m_rows;
    std::vector<unsigned char> m_marked;
};

}
