#include "platform/display/x11/X11Menu.h"

#include "platform/base/Log.h"
#include "platform/display/MenuScene.h"
#include "platform/display/x11/FrameBuffer.h"
#include "platform/display/x11/X11Client.h"
#include "platform/stage/Renderer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>

namespace dioravel {

namespace {

constexpr long popupEvents = ExposureMask;
constexpr unsigned grabbedPointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;

bool contains(const PixelRect& area, int x, int y)
{
    return x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
}

const PixelRect& monitorOf(const std::vector<PixelRect>& monitors, const PixelRect& anchor)
{
    static const PixelRect none;
    int x = anchor.x + anchor.width / 2;
    int y = anchor.y + anchor.height / 2;
    for (const PixelRect& monitor : monitors) {
        if (contains(monitor, x, y))
            return monitor;
    }
    return monitors.empty() ? none : monitors.front();
}

}

struct X11Menu::Level {
    XResourceId window = 0;
    GC gc = nullptr;
    std::unique_ptr<FrameBuffer> buffer;
    std::unique_ptr<MenuScene> menu;
    Renderer renderer;
    PixelRect area;
    // The row of the level below that opened this one.
    std::optional<std::size_t> openedFrom;
};

PixelRect X11Menu::place(const PixelRect& anchor, int width, int height, const PixelRect& monitor, bool beside)
{
    int monitorRight = monitor.x + monitor.width;
    int monitorBottom = monitor.y + monitor.height;
    int x = anchor.x;
    int y = anchor.y + anchor.height;
    if (beside) {
        x = anchor.x + anchor.width;
        if (x + width > monitorRight)
            x = anchor.x - width;
        y = anchor.y;
    } else if (y + height > monitorBottom) {
        y = anchor.y - height;
    }
    // The monitor's far edge first, so that a menu larger than the monitor starts at its near one.
    x = std::max(monitor.x, std::min(x, monitorRight - width));
    y = std::max(monitor.y, std::min(y, monitorBottom - height));
    return { x, y, width, height };
}

X11Menu::X11Menu(XConnection* display, int context, X11Client& owner, std::vector<MenuItem> items,
    const PixelRect& anchor, std::vector<PixelRect> monitors, int zoom)
    : m_display(display)
    , m_context(context)
    , m_owner(owner)
    , m_monitors(std::move(monitors))
    , m_zoom(zoom)
{
    open(std::move(items), anchor, false);
    if (m_levels.empty())
        return;
    ::Window grabber = m_levels.front()->window;
    // Every pointer event then comes to the first window with root coordinates, wherever it is.
    int pointer = XGrabPointer(m_display, grabber, False, grabbedPointerEvents, GrabModeAsync, GrabModeAsync, None,
        None, CurrentTime);
    if (pointer != GrabSuccess)
        Log::topic("tray", "the menu could not take the pointer: a click elsewhere will not close it");
    XGrabKeyboard(m_display, grabber, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    XFlush(m_display);
}

X11Menu::~X11Menu()
{
    XUngrabPointer(m_display, CurrentTime);
    XUngrabKeyboard(m_display, CurrentTime);
    keepLevels(0);
    XFlush(m_display);
}

void X11Menu::open(std::vector<MenuItem> items, const PixelRect& anchor, bool beside)
{
    int screenNumber = DefaultScreen(m_display);
    XVisualInfo wanted {};
    wanted.visualid = XVisualIDFromVisual(DefaultVisual(m_display, screenNumber));
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(m_display, VisualIDMask, &wanted, &count);
    if (!found)
        return;
    XVisualInfo visual = *found;
    XFree(found);

    auto level = std::make_unique<Level>();
    level->menu = std::make_unique<MenuScene>(std::move(items), m_zoom);
    level->area = place(anchor, level->menu->pixelWidth(), level->menu->pixelHeight(), monitorOf(m_monitors, anchor),
        beside);
    // Small windows: the pixels go through the socket, with no shared memory to wait for.
    auto buffer = FrameBuffer::create(m_display, visual, level->area.width, level->area.height, false);
    if (!buffer) {
        Log::topic("tray", "no menu: " + buffer.error().message);
        return;
    }
    level->buffer = std::move(*buffer);

    XSetWindowAttributes attributes {};
    attributes.override_redirect = True;
    attributes.save_under = True;
    attributes.event_mask = popupEvents;
    attributes.colormap = DefaultColormap(m_display, screenNumber);
    attributes.border_pixel = 0;
    level->window = XCreateWindow(m_display, RootWindow(m_display, screenNumber), level->area.x, level->area.y,
        unsigned(level->area.width), unsigned(level->area.height), 0, visual.depth, InputOutput, visual.visual,
        CWOverrideRedirect | CWSaveUnder | CWEventMask | CWColormap | CWBorderPixel, &attributes);
    Atom type = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE", False);
    Atom popup = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False);
    XChangeProperty(m_display, level->window, type, XA_ATOM, 32, PropModeReplace,
        reinterpret_cast<const unsigned char*>(&popup), 1);
    level->gc = XCreateGC(m_display, level->window, 0, nullptr);
    XSaveContext(m_display, level->window, m_context, reinterpret_cast<XPointer>(&m_owner));
    if (beside && !m_levels.empty())
        level->openedFrom = m_levels.back()->menu->highlighted();
    XMapRaised(m_display, level->window);
    draw(*level);
    m_levels.push_back(std::move(level));
}

void X11Menu::keepLevels(std::size_t count)
{
    while (m_levels.size() > count) {
        Level& top = *m_levels.back();
        XDeleteContext(m_display, top.window, m_context);
        top.buffer.reset();
        XFreeGC(m_display, top.gc);
        XDestroyWindow(m_display, top.window);
        m_levels.pop_back();
    }
}

void X11Menu::draw(Level& level)
{
    DeviceBuffer target = level.buffer->pixels();
    Result<void> drawn = level.renderer.render(*level.menu->scene(), target, m_zoom);
    if (!drawn) {
        Log::topic("tray", "menu not drawn: " + drawn.error().message);
        return;
    }
    std::span<const PixelBox> changed = level.renderer.lastDamage();
    if (!changed.empty())
        level.buffer->put(level.window, level.gc, changed);
}

std::optional<std::size_t> X11Menu::levelAt(int x, int y) const
{
    for (std::size_t i = m_levels.size(); i-- > 0;) {
        if (contains(m_levels[i]->area, x, y))
            return i;
    }
    return std::nullopt;
}

void X11Menu::point(int x, int y)
{
    std::optional<std::size_t> at = levelAt(x, y);
    if (!at)
        return;
    Level& level = *m_levels[*at];
    if (level.menu->highlight(level.menu->itemAt(x - level.area.x, y - level.area.y)))
        draw(level);
    std::optional<std::size_t> lit = level.menu->highlighted();
    bool keepsSubmenu = *at + 1 < m_levels.size() && m_levels[*at + 1]->openedFrom == lit;
    if (keepsSubmenu)
        return;
    keepLevels(*at + 1);
    if (lit && level.menu->items()[*lit].submenu) {
        PixelRect row = itemArea(*at, *lit);
        // The submenu's first row level with the row that opens it.
        int inset = int(level.menu->itemBox(0).top);
        open(level.menu->items()[*lit].submenu(), { row.x, row.y - inset, row.width, row.height + inset }, true);
    }
}

X11Menu::Outcome X11Menu::release(int x, int y)
{
    std::optional<std::size_t> at = levelAt(x, y);
    if (!at)
        return {};
    point(x, y);
    Level& level = *m_levels[*at];
    std::optional<std::size_t> lit = level.menu->highlighted();
    if (!lit)
        return {};
    const MenuItem& item = level.menu->items()[*lit];
    if (!item.action)
        return {};
    return { true, item.action };
}

X11Menu::Outcome X11Menu::handle(const XEventData& data)
{
    const XEvent& event = data;
    switch (event.type) {
    case Expose:
        for (auto& level : m_levels) {
            if (level->window == event.xexpose.window && event.xexpose.count == 0)
                level->buffer->put(level->window, level->gc);
        }
        return {};
    case MotionNotify:
        point(event.xmotion.x_root, event.xmotion.y_root);
        return {};
    case ButtonPress:
        return { !levelAt(event.xbutton.x_root, event.xbutton.y_root).has_value(), {} };
    case ButtonRelease:
        return release(event.xbutton.x_root, event.xbutton.y_root);
    case KeyPress: {
        XKeyEvent key = event.xkey;
        return { XLookupKeysym(&key, 0) == XK_Escape, {} };
    }
    default:
        return {};
    }
}

XResourceId X11Menu::window(std::size_t level) const { return m_levels.at(level)->window; }

PixelRect X11Menu::area(std::size_t level) const { return m_levels.at(level)->area; }

PixelRect X11Menu::itemArea(std::size_t level, std::size_t index) const
{
    const Level& shown = *m_levels.at(level);
    PixelBox box = shown.menu->itemBox(index);
    return { shown.area.x + box.left, shown.area.y + box.top, box.width(), box.height() };
}

const std::vector<MenuItem>& X11Menu::items(std::size_t level) const { return m_levels.at(level)->menu->items(); }

}
