#include "platform/display/x11/X11Display.h"

#include "platform/base/Log.h"
#include "platform/base/RunConfig.h"
#include "platform/display/x11/DpiScale.h"
#include "platform/display/x11/ErrorTrap.h"
#include "platform/display/x11/FrameBuffer.h"
#include "platform/display/x11/X11Property.h"
#include "platform/display/x11/X11Tray.h"
#include "platform/display/x11/X11Window.h"
#include "platform/files/Defaults.h"
#include "platform/runloop/MainQueue.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>

namespace dioravel {

namespace {

// Monitors as their own objects came with RandR 1.5.
constexpr int monitorsMajor = 1;
constexpr int monitorsMinor = 5;

constexpr int workAreaFields = 4;
// The resource string is read up to this many 32-bit units (256 KiB); Xft.dpi sits near its top.
constexpr long resourceLongs = 65536;

std::optional<Click::Button> buttonOf(unsigned button)
{
    switch (button) {
    case Button1:
        return Click::Button::Left;
    case Button2:
        return Click::Button::Middle;
    case Button3:
        return Click::Button::Right;
    default:
        // 4 to 7 are the wheel.
        return std::nullopt;
    }
}

// The output properties read as a monitor's EDID: 128-byte blocks, at most 255 extensions.
constexpr long edidLongs = 256 * 128 / 4;

std::vector<std::uint8_t> readEdid(::Display* display, RROutput output)
{
    Atom edid = XInternAtom(display, "EDID", True);
    if (edid == None)
        return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    ErrorTrap trap(display);
    if (XRRGetOutputProperty(display, output, edid, 0, edidLongs, False, False, AnyPropertyType, &type, &format, &count,
            &after, &data)
        != Success)
        return {};
    std::unique_ptr<unsigned char, int (*)(void*)> owned(data, XFree);
    if (trap.sync() != Success || format != 8 || type != XA_INTEGER || !data)
        return {};
    return { data, data + count };
}

// The monitors, each with its scale from what `scaleFor` makes of its dots per inch and pixels.
std::vector<Monitor> readMonitors(::Display* display, ::Window root, bool hasMonitors,
    const std::function<double(std::optional<double>, DpiScale::Pixels)>& scaleFor)
{
    int screen = DefaultScreen(display);
    const std::optional<double> screenDpi = DpiScale::serverDpi(DisplayWidth(display, screen), DisplayWidthMM(display, screen));
    std::vector<Monitor> monitors;
    if (hasMonitors) {
        int count = 0;
        XRRMonitorInfo* infos = XRRGetMonitors(display, root, True, &count);
        for (int i = 0; i < count; ++i) {
            const XRRMonitorInfo& info = infos[i];
            char* name = XGetAtomName(display, info.name);
            bool hasEdid = info.noutput > 0 && !readEdid(display, info.outputs[0]).empty();
            monitors.push_back({ name ? name : "monitor-" + std::to_string(i), { info.x, info.y, info.width, info.height },
                info.primary != 0,
                scaleFor(DpiScale::monitorDpi(info.width, info.mwidth, hasEdid, screenDpi), { info.width, info.height }) });
            XFree(name);
        }
        XRRFreeMonitors(infos);
    }
    if (monitors.empty()) {
        ::Window ignoredRoot;
        int x, y;
        unsigned width, height, border, depth;
        XGetGeometry(display, root, &ignoredRoot, &x, &y, &width, &height, &border, &depth);
        monitors.push_back({ "screen", { 0, 0, int(width), int(height) }, true, scaleFor(screenDpi, { int(width), int(height) }) });
    }
    return monitors;
}

// The first desktop's work area, which window managers keep equal on every desktop.
std::optional<PixelRect> readWorkArea(::Display* display, ::Window root, Atom workArea)
{
    std::vector<unsigned long> values = X11Property::readLongs(display, root, workArea, XA_CARDINAL, workAreaFields);
    if (values.size() < workAreaFields)
        return std::nullopt;
    // Cardinals: the casts take back the sign that the server's 32 bits carried.
    auto field = [&](std::size_t i) { return int(std::int32_t(std::uint32_t(values[i]))); };
    return PixelRect { field(0), field(1), field(2), field(3) };
}

// The scale asked for in the settings, when it is one.
std::optional<double> scaleSetting(const Defaults& settings)
{
    auto fits = [](const nlohmann::json& value) { return value.is_number() && DpiScale::usable(value.get<double>()); };
    std::optional<nlohmann::json> value = settings.value("havrelle.scale", fits,
        "not a scale from 1 to " + std::to_string(int(DpiScale::maxScale)), "each monitor's own");
    return value && fits(*value) ? std::optional<double>(value->get<double>()) : std::nullopt;
}

}

Result<std::unique_ptr<X11Display>> X11Display::open(MainQueue& queue, const Options& options)
{
    const char* name = options.name.empty() ? nullptr : options.name.c_str();
    ::Display* display = XOpenDisplay(name);
    if (!display)
        return Error { "cannot open the X display \"" + std::string(XDisplayName(name)) + "\"" };
    ErrorTrap::installHandler();
    // A held key then repeats as presses alone, without a release between them.
    XkbSetDetectableAutoRepeat(display, True, nullptr);
    return std::unique_ptr<X11Display>(new X11Display(queue, display, options));
}

X11Display::X11Display(MainQueue& queue, XConnection* display, const Options& options)
    : m_queue(queue)
    , m_display(display)
    , m_useShm(options.useShm)
    , m_settings(options.settings ? *options.settings : Defaults::shared())
    , m_atoms(X11Atoms::intern(display))
    , m_stacking(display, m_atoms)
    , m_saver(display)
    , m_terminal(display)
    , m_pointer(display)
    , m_windowContext(XUniqueContext())
    , m_clientContext(XUniqueContext())
    , m_layout({}, std::nullopt)
    , m_syntheticPointer(X11Pointer::make(display, m_layout))
{
    ::Window root = DefaultRootWindow(m_display);
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (XRRQueryExtension(m_display, &m_randrEventBase, &errorBase) && XRRQueryVersion(m_display, &major, &minor)) {
        XRRSelectInput(m_display, root, RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
        m_hasMonitors = major > monitorsMajor || (major == monitorsMajor && minor >= monitorsMinor);
    } else {
        m_randrEventBase = -1;
    }
    if (XShmQueryExtension(m_display))
        m_shmCompletion = FrameBuffer::completionEvent(m_display);
    // Panels that change the work area change the screens' visible frames, Xft.dpi their scale, a
    // new root size the monitors; the root's children and the window manager's stacking list
    // tell whether our windows are covered.
    XSelectInput(m_display, root, PropertyChangeMask | StructureNotifyMask | SubstructureNotifyMask);
    m_terminal.read();
    followHiding();
    m_currentDesktop = XInternAtom(m_display, "_NET_CURRENT_DESKTOP", False);
    m_layout = readLayout();
    m_connectionWatch = m_queue.watchFd(ConnectionNumber(m_display), [this] { dispatch(); });
    // Round trips anywhere (a pointer query, a window's attributes) read events into Xlib's own
    // queue, where the socket watch never sees them, and so does sending: before the loop
    // sleeps, send what is buffered, then look there. A turn that asked for nothing sends
    // nothing, which spares it the read that comes with every send.
    m_beforeWait = m_queue.beforeWait([this] {
        if (XNextRequest(m_display) != m_sentUpTo)
            XFlush(m_display);
        if (XEventsQueued(m_display, QueuedAlready) > 0)
            dispatch();
        m_sentUpTo = XNextRequest(m_display);
    });
}

X11Display::~X11Display()
{
    m_connectionWatch.cancel();
    m_beforeWait.cancel();
    XCloseDisplay(m_display);
}

std::vector<std::uint8_t> X11Display::edid(const Screen& screen) const
{
    if (!m_hasMonitors)
        return {};
    ::Window root = DefaultRootWindow(m_display);
    int count = 0;
    XRRMonitorInfo* infos = XRRGetMonitors(m_display, root, True, &count);
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < count && bytes.empty(); ++i) {
        char* name = XGetAtomName(m_display, infos[i].name);
        if (name && screen.name == name && infos[i].noutput > 0)
            bytes = readEdid(m_display, infos[i].outputs[0]);
        XFree(name);
    }
    XRRFreeMonitors(infos);
    return bytes;
}

ScreenLayout X11Display::readLayout() const
{
    ::Window root = DefaultRootWindow(m_display);
    // Read afresh rather than as cached when the connection opened, so a changed Xft.dpi counts.
    X11Property property = X11Property::read(m_display, root, XA_RESOURCE_MANAGER, XA_STRING, resourceLongs);
    std::string_view resources;
    if (property.format == 8)
        resources = { reinterpret_cast<const char*>(property.data.get()), property.count };
    const std::string asked = RunConfig::current().scale.value_or("");
    const std::optional<double> setting = scaleSetting(m_settings);
    auto scaleFor = [&](std::optional<double> dpi, DpiScale::Pixels monitor) {
        return DpiScale::choose(asked, setting, resources, dpi, monitor);
    };
    return ScreenLayout(readMonitors(m_display, root, m_hasMonitors, scaleFor), readWorkArea(m_display, root, m_atoms.workArea));
}

Point X11Display::pointerLocation()
{
    PointerWatch::RootPoint pointer = m_pointer.position(m_queue.now());
    return m_layout.point(pointer.x, pointer.y);
}

bool X11Display::isOverWindow(Point point)
{
    PixelRect pixel = m_layout.pixels({ point.x, point.y, 0, 0 });
    // The pixel whose lower-left corner is the point, as the pointer reports it.
    return m_stacking.coversPixel(pixel.x, pixel.y - 1);
}

bool X11Display::desktopActive() { return m_stacking.desktopActive(); }

std::unique_ptr<Window> X11Display::makeWindow(const Screen& screen)
{
    auto window = X11Window::create(m_display, m_atoms, m_windowContext, m_stacking, screen,
        m_layout.pixels(screen.frame), m_queue, m_useShm);
    if (!window) {
        Log::topic("display", "no window on " + screen.name + ": " + window.error().message);
        return nullptr;
    }
    return std::move(*window);
}

std::unique_ptr<TrayIcon> X11Display::makeTrayIcon(std::function<std::vector<MenuItem>()> menu)
{
    if (m_rootListener)
        return nullptr;
    return std::make_unique<X11Tray>(*this, std::move(menu));
}

std::vector<PixelRect> X11Display::monitorAreas() const
{
    std::vector<PixelRect> areas;
    for (const Screen& screen : m_layout.screens())
        areas.push_back(m_layout.pixels(screen.frame));
    return areas;
}

void X11Display::registerClient(XResourceId window, X11Client* client)
{
    XSaveContext(m_display, window, m_clientContext, reinterpret_cast<XPointer>(client));
}

void X11Display::unregisterClient(XResourceId window)
{
    XDeleteContext(m_display, window, m_clientContext);
}

void X11Display::dispatch()
{
    do {
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            handle(event);
        }
        if (m_layoutStale) {
            m_layoutStale = false;
            ScreenLayout layout = readLayout();
            bool changed = layout.screens() != m_layout.screens();
            m_layout = std::move(layout);
            if (changed && m_screensChanged)
                m_screensChanged();
        }
        m_stacking.update();
    } while (XPending(m_display));
}

void X11Display::followHiding()
{
    // Blanked by its saver or switched away from, the server shows none of its screens.
    m_stacking.setBlanked(m_saver.blanked() || m_terminal.away());
}

void X11Display::handle(XEvent& event)
{
    if (m_pointer.handle(event))
        return;
    if (m_randrEventBase >= 0 && (event.type == m_randrEventBase + RRScreenChangeNotify || event.type == m_randrEventBase + RRNotify)) {
        XRRUpdateConfiguration(&event);
        m_layoutStale = true;
        return;
    }
    if (m_saver.handle(event) || m_terminal.handle(event)) {
        followHiding();
        return;
    }
    ::Window root = DefaultRootWindow(m_display);
    if (event.type == PropertyNotify && event.xproperty.window == root
        && (event.xproperty.atom == m_atoms.workArea || event.xproperty.atom == XA_RESOURCE_MANAGER)) {
        m_layoutStale = true;
        return;
    }
    if (event.type == PropertyNotify && event.xproperty.window == root && event.xproperty.atom == m_currentDesktop) {
        if (m_workspaceChanged)
            m_workspaceChanged();
        return;
    }
    if (event.type == ConfigureNotify && event.xconfigure.window == root) {
        m_layoutStale = true;
        return;
    }

    if (event.type == ClientMessage && event.xclient.window == root && m_rootListener) {
        m_rootListener->handle(event);
        return;
    }
    XPointer found = nullptr;
    if (XFindContext(m_display, event.xany.window, m_clientContext, &found) == 0) {
        reinterpret_cast<X11Client*>(found)->handle(event);
        return;
    }
    if (XFindContext(m_display, event.xany.window, m_windowContext, &found) != 0) {
        m_stacking.handle(event);
        return;
    }
    auto* window = reinterpret_cast<X11Window*>(found);
    if (event.type == m_shmCompletion) {
        window->frameCompleted();
        return;
    }
    if (event.type == ButtonPress) {
        click(event.xbutton.button, event.xbutton.x_root, event.xbutton.y_root, event.xbutton.time);
        return;
    }
    if (event.type == MotionNotify) {
        // Only the latest place counts: the moves queued behind this one replace it.
        while (XCheckTypedWindowEvent(m_display, event.xany.window, MotionNotify, &event)) { }
        if (m_drag)
            m_drag({ PointerDrag::Phase::moved, m_layout.point(event.xmotion.x_root, event.xmotion.y_root) });
        return;
    }
    if (event.type == ButtonRelease) {
        if (event.xbutton.button == Button1 && m_drag)
            m_drag({ PointerDrag::Phase::released, m_layout.point(event.xbutton.x_root, event.xbutton.y_root) });
        return;
    }
    window->handle(event);
}

void X11Display::click(unsigned button, int rootX, int rootY, unsigned long time)
{
    auto which = buttonOf(button);
    if (!which)
        return;
    // The server's clock is 32 bits wide; the cast keeps its wrap-around.
    int count = m_clicks.press(button, rootX, rootY, std::uint32_t(time));
    if (m_click)
        m_click({ m_layout.point(rootX, rootY), *which, count });
}

}
