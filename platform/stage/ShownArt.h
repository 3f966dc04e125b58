#pragma once

#include "platform/image/Image.h"

namespace dioravel {

// A view's frame kept at art resolution: device pixel (i, j) of the width x height picture shows
// art pixel ((i + shiftX) / zoom, (j + shiftY) / zoom). Copying it costs the art's size, a zoom
// squared less than the picture's; the picture is made from it where that costs no frame.
struct ShownArt {
    Image art;
    int zoom = 1;
    int shiftX = 0;
    int shiftY = 0;
    int width = 0;
    int height = 0;

    // The device pixels, in RGBA order, byte for byte as the frame wrote them.
    Image picture() const;
};

}
