#include "platform/display/x11/PointerWatch.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <array>

namespace dioravel {

namespace {

// 2.1 delivers raw events even while another client grabs the pointer; 2.2 is what every
// server since 2012 speaks.
constexpr int wantedMajor = 2;
constexpr int wantedMinor = 2;

}

PointerWatch::PointerWatch(XConnection* display)
    : m_display(display)
{
    int event = 0;
    int error = 0;
    int opcode = 0;
    if (!XQueryExtension(m_display, "XInputExtension", &opcode, &event, &error))
        return;
    int major = wantedMajor;
    int minor = wantedMinor;
    if (XIQueryVersion(m_display, &major, &minor) != Success || major < wantedMajor
        || (major == wantedMajor && minor < wantedMinor))
        return;
    m_opcode = opcode;
}

PointerWatch::RootPoint PointerWatch::position(double now)
{
    if (m_known && !m_moved && now - m_askedAt < maxAge)
        return *m_known;
    // Listening again before asking: the server handles both in order, so any motion after
    // the answer is heard.
    if (watchesMotion() && !m_listening)
        listen(true);
    ::Window ignoredRoot, child;
    int x = 0, y = 0, windowX, windowY;
    unsigned mask;
    XQueryPointer(m_display, DefaultRootWindow(m_display), &ignoredRoot, &child, &x, &y, &windowX, &windowY, &mask);
    m_known = RootPoint { x, y };
    m_askedAt = now;
    m_moved = false;
    return *m_known;
}

bool PointerWatch::handle(XEventData& event)
{
    if (!watchesMotion() || event.type != GenericEvent || event.xcookie.extension != m_opcode
        || event.xcookie.evtype != XI_RawMotion)
        return false;
    m_moved = true;
    // Further motion says nothing new until the next question.
    if (m_listening)
        listen(false);
    return true;
}

void PointerWatch::listen(bool on)
{
    std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits {};
    if (on)
        XISetMask(bits.data(), XI_RawMotion);
    XIEventMask mask { XIAllMasterDevices, int(bits.size()), bits.data() };
    XISelectEvents(m_display, DefaultRootWindow(m_display), &mask, 1);
    m_listening = on;
}

}
