/*
 * Fetches a rectangle of the root window from the X server and turns each pixel into RGBA bytes.
 */
#include "tests/support/X11Screenshot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>

namespace dioravel::test {

Image screenshot(::Display* connection, int x, int y, int width, int height)
{
    // The rectangle has to lie inside the root window, else the server answers with a BadMatch
    // error.
    XImage* shot = XGetImage(connection, DefaultRootWindow(connection), x, y, unsigned(width), unsigned(height),
        AllPlanes, ZPixmap);
    Image image = Image::blank(width, height);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            unsigned long pixel = XGetPixel(shot, column, row);
            std::uint8_t* out = image.pixel(column, row);
            // The mask tells where the channel sits: for 0xff0000 the shift is 16, so pixel
            // 0x123456 gives 0x12.
            out[0] = std::uint8_t((pixel & shot->red_mask) >> std::countr_zero(shot->red_mask));
            out[1] = std::uint8_t((pixel & shot->green_mask) >> std::countr_zero(shot->green_mask));
            out[2] = std::uint8_t((pixel & shot->blue_mask) >> std::countr_zero(shot->blue_mask));
            out[3] = 255;
        }
    }
    XDestroyImage(shot);
    return image;
}

}
