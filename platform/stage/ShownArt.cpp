/*
 * Builds the device-size picture by having upscale write straight into a blank image's pixels,
 * wrapped as a tightly packed RGBA target.
 */
#include "platform/stage/ShownArt.h"

#include "platform/stage/Upscaler.h"

namespace dioravel {

Image ShownArt::picture() const
{
    Image picture = Image::blank(width, height);
    DeviceBuffer target { picture.pixels.data(), width, height, std::size_t(width) * 4, PixelOrder::rgba };
    upscale(art, zoom, shiftX, shiftY, target, { 0, 0, width, height });
    return picture;
}

}
