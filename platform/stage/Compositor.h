#pragma once

#include "platform/image/Image.h"
#include "platform/stage/DrawList.h"
#include "platform/stage/Effect.h"

#include <vector>

namespace dioravel {

// Linear filtering along one axis: the two texels around a position and the weight of the
// second, in 1/256.
struct LinearTap {
    int first = 0;
    int second = 0;
    unsigned weight = 0;
};

// Draws quads into a premultiplied image. A target pixel is covered when its centre lies inside
// the quad (left and top edges included, in target pixels: x right, y down) and shows the texel
// under its centre. Keeps its scratch rows between calls.
class Compositor {
public:
    void draw(const DrawItem& item, Image& target, double time);

private:
    void drawAligned(const DrawItem& item, Image& target, double time);
    void drawRotated(const DrawItem& item, Image& target, double time);

    std::vector<int> m_columns;
    std::vector<LinearTap> m_taps;
    std::vector<float> m_us;
    std::vector<TexCoord> m_coords;
    std::vector<Pixel> m_shaded;
};

}
