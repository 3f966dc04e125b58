// The least that any program showing 30 frames a second does with X: it wakes on a 30 Hz clock,
// puts one pixel into its window and reads its events. bench/program-cpu runs it beside the
// reference programs, so that each round shows what the machine charges for the waking alone.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <ctime>

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    int screen = DefaultScreen(display);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 64, 64, 0, 0, 0);
    XMapWindow(display, window);
    GC gc = XCreateGC(display, window, 0, nullptr);
    // XDestroyImage would free the pixel; the program ends with the process.
    auto* pixel = static_cast<char*>(std::calloc(4, 1));
    XImage* image = XCreateImage(display, DefaultVisual(display, screen), unsigned(DefaultDepth(display, screen)), ZPixmap, 0,
        pixel, 1, 1, 32, 4);
    if (!image)
        return 1;
    constexpr long frame = 1'000'000'000 / 30;
    timespec next {};
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (unsigned count = 0;; ++count) {
        next.tv_nsec += frame;
        if (next.tv_nsec >= 1'000'000'000) {
            next.tv_nsec -= 1'000'000'000;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        pixel[0] = char(count);
        XPutImage(display, window, gc, image, 0, 0, 0, 0, 1, 1);
        XFlush(display);
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
        }
    }
}
