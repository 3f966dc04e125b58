#include "platform/display/x11/X11Pointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

namespace dioravel {

std::unique_ptr<X11Pointer> X11Pointer::make(XConnection* display, const ScreenLayout& layout)
{
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor))
        return nullptr;
    if (!XFixesQueryExtension(display, &eventBase, &errorBase))
        return nullptr;
    return std::unique_ptr<X11Pointer>(new X11Pointer(display, layout));
}

X11Pointer::X11Pointer(XConnection* display, const ScreenLayout& layout)
    : m_display(display)
    , m_layout(layout)
{
}

void X11Pointer::rootPixel(Point point, int& x, int& y) const
{
    PixelRect pixel = m_layout.pixels({ point.x, point.y, 0, 0 });
    x = pixel.x;
    y = pixel.y - 1;
}

Point X11Pointer::location()
{
    ::Window root = DefaultRootWindow(m_display);
    ::Window rootReturn = 0;
    ::Window child = 0;
    int x = 0;
    int y = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned mask = 0;
    XQueryPointer(m_display, root, &rootReturn, &child, &x, &y, &windowX, &windowY, &mask);
    return m_layout.point(x, y);
}

void X11Pointer::hideCursor()
{
    XFixesHideCursor(m_display, DefaultRootWindow(m_display));
    XFlush(m_display);
}

void X11Pointer::showCursor()
{
    XFixesShowCursor(m_display, DefaultRootWindow(m_display));
    XFlush(m_display);
}

void X11Pointer::warp(Point point)
{
    int x = 0;
    int y = 0;
    rootPixel(point, x, y);
    XWarpPointer(m_display, None, DefaultRootWindow(m_display), 0, 0, 0, 0, x, y);
    XFlush(m_display);
}

void X11Pointer::post(Event event, Point point)
{
    int x = 0;
    int y = 0;
    rootPixel(point, x, y);
    XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
    if (event == Event::down || event == Event::up)
        XTestFakeButtonEvent(m_display, Button1, event == Event::down ? True : False, CurrentTime);
    XFlush(m_display);
}

}
