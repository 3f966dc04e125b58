#pragma once

#include "platform/image/Image.h"

// Xlib's connection type, declared as Xlib does, so that this header need not include Xlib.
typedef struct _XDisplay Display;

namespace dioravel::test {

// The root window's pixels at the rectangle, as opaque RGBA.
Image screenshot(::Display* connection, int x, int y, int width, int height);

}
