/*
 * Puts a small window into the desktop's system tray, paints the tray picture in it and opens a
 * menu when it is pressed. The constructor looks up the atoms, creates the window, allocates its
 * colours, registers for events and then makes the first docking attempt. From then on handle()
 * drives everything: an announcement on the root leads to another attempt, the tray's destruction
 * undoes the docking, and an exposure paints. Docking is in two stages, since m_tray records a
 * request that was sent while m_embedded waits for the window to be reparented.
 */
#include "platform/display/x11/X11Tray.h"

#include "platform/base/Log.h"
#include "platform/display/TrayArt.h"
#include "platform/display/x11/ErrorTrap.h"
#include "platform/display/x11/X11Display.h"
#include "platform/runloop/MainQueue.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

namespace dioravel {

namespace {

constexpr std::string_view title = "Dioravel";
constexpr long requestDock = 0;
// _XEMBED_INFO: protocol version 0, mapped by the embedder.
constexpr std::array<unsigned long, 2> embedInfo { 0, 1 };
// StructureNotifyMask brings the ReparentNotify and ConfigureNotify events from which handle()
// learns m_embedded and the icon's size.
constexpr long iconEvents = ExposureMask | ButtonPressMask | StructureNotifyMask;
// A menu's art pixel is this many points.
constexpr double menuPointsPerPixel = 2;

// Packs the first three bytes and drops the fourth, alpha: 0x12, 0x34, 0x56 become 0x123456. The
// result is the key into m_pixels.
unsigned rgbOf(const std::uint8_t* pixel) { return unsigned(pixel[0]) << 16 | unsigned(pixel[1]) << 8 | pixel[2]; }

}

X11Tray::X11Tray(X11Display& display, std::function<std::vector<MenuItem>()> menu)
    : m_display(display)
    , m_items(std::move(menu))
{
    ::Display* connection = m_display.connection();
    int screen = DefaultScreen(connection);
    // The selection is per screen: screen 0 gives _NET_SYSTEM_TRAY_S0.
    std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
    m_selection = XInternAtom(connection, selection.c_str(), False);
    m_opcode = XInternAtom(connection, "_NET_SYSTEM_TRAY_OPCODE", False);
    m_manager = XInternAtom(connection, "MANAGER", False);

    // Nothing of its own behind the icon: the tray shows through where the icon is clear.
    XSetWindowAttributes attributes {};
    attributes.background_pixmap = ParentRelative;
    attributes.event_mask = iconEvents;
    m_width = m_height = TrayArt::side;
    m_icon = XCreateWindow(connection, RootWindow(connection, screen), 0, 0, unsigned(m_width), unsigned(m_height), 0,
        CopyFromParent, InputOutput, CopyFromParent, CWBackPixmap | CWEventMask, &attributes);
    XChangeProperty(connection, m_icon, XInternAtom(connection, "_XEMBED_INFO", False),
        XInternAtom(connection, "_XEMBED_INFO", False), 32, PropModeReplace,
        reinterpret_cast<const unsigned char*>(embedInfo.data()), int(embedInfo.size()));
    XStoreName(connection, m_icon, title.data());
    XClassHint classHint { const_cast<char*>("dioravel"), const_cast<char*>("Dioravel") };
    XSetClassHint(connection, m_icon, &classHint);
    XSizeHints size {};
    size.flags = PMinSize | PBaseSize;
    size.min_width = size.base_width = TrayArt::side;
    size.min_height = size.base_height = TrayArt::side;
    XSetWMNormalHints(connection, m_icon, &size);

    Image icon = TrayArt::icon();
    Colormap colormap = DefaultColormap(connection, screen);
    // Allocates each distinct colour once. Fully clear pixels are skipped here and in drawIcon()
    // alike, so the colours drawn there have an entry in m_pixels.
    for (int y = 0; y < icon.height; ++y) {
        for (int x = 0; x < icon.width; ++x) {
            const std::uint8_t* pixel = icon.pixel(x, y);
            if (pixel[3] == 0 || m_pixels.contains(rgbOf(pixel)))
                continue;
            XColor colour {};
            // Widens 8 bits to X's 16 so that the ends meet: 255 * 257 is 65535, and 0 stays 0.
            colour.red = std::uint16_t(pixel[0] * 257);
            colour.green = std::uint16_t(pixel[1] * 257);
            colour.blue = std::uint16_t(pixel[2] * 257);
            colour.flags = DoRed | DoGreen | DoBlue;
            XAllocColor(connection, colormap, &colour);
            m_pixels[rgbOf(pixel)] = colour.pixel;
        }
    }

    // Both registrations come before dock(), so the icon's events have a receiver and a tray that
    // starts just after a failed attempt is still heard.
    m_display.registerClient(m_icon, this);
    m_display.listenToRoot(this);
    if (!dock())
        Log::line("Tray: no system tray is running, so there is no tray icon; --studio opens the studio.");
}

X11Tray::~X11Tray()
{
    m_menu.reset();
    ::Display* connection = m_display.connection();
    m_display.listenToRoot(nullptr);
    if (m_tray)
        m_display.unregisterClient(m_tray);
    m_display.unregisterClient(m_icon);
    XDestroyWindow(connection, m_icon);
    XFlush(connection);
}

bool X11Tray::dock()
{
    ::Display* connection = m_display.connection();
    // With the server held, the owner cannot vanish between the query and XSelectInput, so its
    // later DestroyNotify is sure to be reported.
    XGrabServer(connection);
    ::Window tray = XGetSelectionOwner(connection, m_selection);
    if (tray != None)
        XSelectInput(connection, tray, StructureNotifyMask);
    XUngrabServer(connection);
    // Sent now: others wait for the server while it is held.
    XFlush(connection);
    if (tray == None)
        return false;
    XEvent request {};
    request.xclient.type = ClientMessage;
    request.xclient.window = tray;
    request.xclient.message_type = m_opcode;
    request.xclient.format = 32;
    request.xclient.data.l[0] = CurrentTime;
    request.xclient.data.l[1] = requestDock;
    request.xclient.data.l[2] = long(m_icon);
    // X errors arrive after the call that caused them, so the trap is set before sending. A
    // failure leaves m_tray at 0, which lets a later announcement try again.
    ErrorTrap trap(connection);
    XSendEvent(connection, tray, False, NoEventMask, &request);
    // The tray may have gone between the question and the request.
    if (trap.sync() != Success)
        return false;
    m_tray = tray;
    m_display.registerClient(m_tray, this);
    return true;
}

void X11Tray::trayGone()
{
    // Needs the old id, so it comes before m_tray is cleared.
    m_display.unregisterClient(m_tray);
    m_tray = 0;
    m_embedded = false;
    // The server hands the icon back to the root: out of sight until the next tray takes it.
    XUnmapWindow(m_display.connection(), m_icon);
    m_menu.reset();
}

// Sorts events by window: the root, then the tray, then the icon; what is left goes to the menu if
// one is open.
void X11Tray::handle(const XEventData& data)
{
    const XEvent& event = data;
    if (event.type == ClientMessage && event.xclient.window == DefaultRootWindow(m_display.connection())) {
        // A new tray took the selection.
        if (event.xclient.message_type == m_manager && XAtomId(event.xclient.data.l[1]) == m_selection && !m_tray)
            dock();
        return;
    }
    if (m_tray && event.xany.window == m_tray) {
        // The tray's other structure events also arrive here and are dropped.
        if (event.type == DestroyNotify && event.xdestroywindow.window == m_tray)
            trayGone();
        return;
    }
    if (event.xany.window != m_icon) {
        if (!m_menu)
            return;
        X11Menu::Outcome outcome = m_menu->handle(data);
        if (outcome.closed)
            closeMenu(std::move(outcome.action));
        return;
    }
    switch (event.type) {
    case ReparentNotify:
        // A parent other than the root means a tray has taken the icon.
        m_embedded = event.xreparent.parent != DefaultRootWindow(m_display.connection());
        break;
    case ConfigureNotify:
        m_width = event.xconfigure.width;
        m_height = event.xconfigure.height;
        break;
    case Expose:
        // Count is the number of exposures still to come, so a burst is painted once, at its last
        // event.
        if (event.xexpose.count == 0)
            drawIcon();
        break;
    case ButtonPress:
        if (!m_menu)
            openMenu();
        break;
    default:
        break;
    }
}

// The picture at the largest whole scale that fits, centred.
void X11Tray::drawIcon()
{
    ::Display* connection = m_display.connection();
    Image icon = TrayArt::icon();
    // With a side of 16, a 40 by 36 window gives scale 2, left 4 and top 2. A window smaller than
    // the picture keeps scale 1; the offsets turn negative and the edges are cut off.
    int scale = std::max(1, std::min(m_width, m_height) / TrayArt::side);
    int left = (m_width - TrayArt::side * scale) / 2;
    int top = (m_height - TrayArt::side * scale) / 2;
    // Rectangles are gathered by colour, so each colour needs one foreground change and one fill
    // request.
    std::map<unsigned, std::vector<XRectangle>> runs;
    for (int y = 0; y < icon.height; ++y) {
        for (int x = 0; x < icon.width;) {
            const std::uint8_t* pixel = icon.pixel(x, y);
            int end = x + 1;
            // Joins equal neighbours into one rectangle: pixels 3 to 6 alike give end 7 and a
            // width of 4 times the scale.
            while (end < icon.width && icon.pixel(end, y)[3] == pixel[3] && rgbOf(icon.pixel(end, y)) == rgbOf(pixel))
                ++end;
            if (pixel[3] != 0) {
                runs[rgbOf(pixel)].push_back({ short(left + x * scale), short(top + y * scale),
                    static_cast<unsigned short>((end - x) * scale), static_cast<unsigned short>(scale) });
            }
            x = end;
        }
    }
    XClearWindow(connection, m_icon);
    GC gc = XCreateGC(connection, m_icon, 0, nullptr);
    for (auto& [rgb, rectangles] : runs) {
        XSetForeground(connection, gc, m_pixels[rgb]);
        XFillRectangles(connection, m_icon, gc, rectangles.data(), int(rectangles.size()));
    }
    XFreeGC(connection, gc);
    XFlush(connection);
}

void X11Tray::openMenu()
{
    ::Display* connection = m_display.connection();
    ::Window child = None;
    int x = 0;
    int y = 0;
    // The icon sits inside the tray's window, so its corner is converted to root coordinates for
    // placing the menu.
    XTranslateCoordinates(connection, m_icon, DefaultRootWindow(connection), 0, 0, &x, &y, &child);
    std::vector<Screen> screens = m_display.screens();
    double scale = screens.empty() ? 1 : screens.front().backingScaleFactor;
    // A scale of 1 gives zoom 2, and 1.25 gives 2.5, rounded to 3.
    int zoom = std::max(1, int(std::lround(menuPointsPerPixel * scale)));
    m_menu = std::make_unique<X11Menu>(connection, m_display.clientContext(), *this, m_items(),
        PixelRect { x, y, m_width, m_height }, m_display.monitorAreas(), zoom);
    // A menu without levels is dropped at once, because a set m_menu counts as open and would
    // block later presses.
    if (m_menu->levels() == 0)
        m_menu.reset();
}

// The chosen action runs on a later turn of the queue, once the menu is gone.
void X11Tray::closeMenu(std::function<void()> action)
{
    m_menu.reset();
    if (action)
        m_display.queue().post(std::move(action));
}

}
