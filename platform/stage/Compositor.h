#pragma once

#include "platform/image/Image.h"
#include "platform/stage/DrawList.h"
#include "platform/stage/Effect.h"

#include <vector>

namespace dioravel {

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
    std::vector<float> m_us;
    std::vector<TexCoord> m_coords;
    std::vector<Pixel> m_shaded;
};

}
