// What a compositor is told changes on the screen: the DAMAGE extension's raw rectangles on the
// root window (which takes in every window drawn on it), summed over a time. A frame is the
// reports that follow one another within a few milliseconds of the server's clock; a program
// showing 30 frames a second puts its frames 33 ms apart. The warm-up lasts WARMUP seconds and
// until the program has shown warmupFrames frames (a program under callgrind may take minutes
// to start drawing); then a line "measuring" is printed and flushed, and MEASURE seconds later
// the figures.
//
//   DamageWatch WARMUP MEASURE   (seconds; prints frames, pixels, pixels a frame, reports a frame)
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double now()
{
    timespec at {};
    clock_gettime(CLOCK_MONOTONIC, &at);
    return double(at.tv_sec) + double(at.tv_nsec) / 1e9;
}

// Reports further apart than this start another frame.
constexpr Time frameGap = 8;
constexpr unsigned long long warmupFrames = 60;

}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: DamageWatch WARMUP MEASURE (seconds)\n");
        return 2;
    }
    double warmup = std::atof(argv[1]);
    double measure = std::atof(argv[2]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "DamageWatch: no display\n");
        return 1;
    }
    int eventBase = 0, errorBase = 0;
    if (!XDamageQueryExtension(display, &eventBase, &errorBase)) {
        std::fprintf(stderr, "DamageWatch: the server has no DAMAGE extension\n");
        return 1;
    }
    XDamageCreate(display, DefaultRootWindow(display), XDamageReportRawRectangles);
    XFlush(display);
    double warmed = now() + warmup;
    double end = 0;
    bool measuring = false;
    unsigned long long pixels = 0, reports = 0, frames = 0;
    Time last = 0;
    pollfd connection { ConnectionNumber(display), POLLIN, 0 };
    for (double at = now(); !measuring || at < end; at = now()) {
        if (!measuring && at >= warmed && frames >= warmupFrames) {
            measuring = true;
            end = at + measure;
            pixels = reports = frames = 0;
            std::printf("measuring\n");
            std::fflush(stdout);
        }
        if (!XPending(display)) {
            poll(&connection, 1, measuring ? int((end - at) * 1000) + 1 : 100);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != eventBase + XDamageNotify)
            continue;
        const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
        pixels += (unsigned long long)damage.area.width * damage.area.height;
        ++reports;
        if (frames == 0 || damage.timestamp - last > frameGap)
            ++frames;
        last = damage.timestamp;
    }
    std::printf("frames %llu pixels %llu pixels-a-frame %.0f reports-a-frame %.1f\n", frames, pixels,
        frames ? double(pixels) / double(frames) : 0.0, frames ? double(reports) / double(frames) : 0.0);
    return 0;
}
