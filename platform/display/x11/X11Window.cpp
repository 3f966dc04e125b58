#include "platform/display/x11/X11Window.h"

#include "platform/display/x11/FrameBuffer.h"
#include "platform/display/x11/KeyMap.h"
#include "platform/display/x11/StackingWatch.h"
#include "platform/display/x11/X11Atoms.h"
#include "platform/stage/Scene.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>

#include <array>
#include <span>
#include <string_view>

namespace dioravel {

namespace {

constexpr std::string_view title = "Dioravel";
// _NET_WM_DESKTOP value meaning every desktop.
constexpr unsigned long allDesktops = 0xFFFFFFFF;
// The hints a Motif-aware window manager reads: the decorations field is set and holds none.
constexpr unsigned long motifDecorationsFlag = 1ul << 1;
constexpr int motifHintFields = 5;

constexpr long eventMask = ExposureMask | VisibilityChangeMask | StructureNotifyMask | ButtonPressMask
    | ButtonReleaseMask | Button1MotionMask | KeyPressMask
    | KeyReleaseMask | FocusChangeMask;

void setAtoms(::Display* display, ::Window window, Atom property, std::span<const Atom> values)
{
    XChangeProperty(display, window, property, XA_ATOM, 32, PropModeReplace,
        reinterpret_cast<const unsigned char*>(values.data()), int(values.size()));
}

void describe(::Display* display, ::Window window, const X11Atoms& atoms, const PixelRect& area)
{
    setAtoms(display, window, atoms.windowType, std::array { atoms.windowTypeDesktop });
    setAtoms(display, window, atoms.state,
        std::array { atoms.stateBelow, atoms.stateSkipTaskbar, atoms.stateSkipPager, atoms.stateSticky });
    unsigned long desktop = allDesktops;
    XChangeProperty(display, window, atoms.desktop, XA_CARDINAL, 32, PropModeReplace,
        reinterpret_cast<const unsigned char*>(&desktop), 1);
    std::array<unsigned long, motifHintFields> motif { motifDecorationsFlag, 0, 0, 0, 0 };
    XChangeProperty(display, window, atoms.motifHints, atoms.motifHints, 32, PropModeReplace,
        reinterpret_cast<const unsigned char*>(motif.data()), motifHintFields);

    XStoreName(display, window, title.data());
    XChangeProperty(display, window, atoms.name, atoms.utf8String, 8, PropModeReplace,
        reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
    XClassHint classHint { const_cast<char*>("dioravel"), const_cast<char*>("Dioravel") };
    XSetClassHint(display, window, &classHint);

    // Placed exactly over the monitor and never resized by the window manager; never focused.
    XSizeHints size {};
    size.flags = USPosition | USSize | PMinSize | PMaxSize;
    size.x = area.x;
    size.y = area.y;
    size.width = size.min_width = size.max_width = area.width;
    size.height = size.min_height = size.max_height = area.height;
    XSetWMNormalHints(display, window, &size);
    XWMHints hints {};
    hints.flags = InputHint;
    hints.input = False;
    XSetWMHints(display, window, &hints);
}

}

Result<std::unique_ptr<X11Window>> X11Window::create(XConnection* display, const X11Atoms& atoms, int context,
    StackingWatch& stacking, const Screen& screen, const PixelRect& area, MainQueue& queue, bool useShm)
{
    // The root's own visual and colormap, which every server's desktop uses.
    int screenNumber = DefaultScreen(display);
    XVisualInfo wanted {};
    wanted.visualid = XVisualIDFromVisual(DefaultVisual(display, screenNumber));
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(display, VisualIDMask, &wanted, &count);
    if (!found)
        return Error { "the screen's visual is unknown" };
    XVisualInfo visual = *found;
    XFree(found);
    auto buffer = FrameBuffer::create(display, visual, area.width, area.height, useShm);
    if (!buffer)
        return buffer.error();

    XSetWindowAttributes attributes {};
    attributes.background_pixel = BlackPixel(display, screenNumber);
    attributes.event_mask = eventMask;
    attributes.colormap = DefaultColormap(display, screenNumber);
    ::Window window = XCreateWindow(display, RootWindow(display, screenNumber), area.x, area.y,
        unsigned(area.width), unsigned(area.height), 0, visual.depth, InputOutput, visual.visual,
        CWBackPixel | CWEventMask | CWColormap, &attributes);
    describe(display, window, atoms, area);
    GC gc = XCreateGC(display, window, 0, nullptr);
    return std::unique_ptr<X11Window>(
        new X11Window(screen, area, queue, display, context, stacking, window, gc, std::move(*buffer)));
}

X11Window::X11Window(const Screen& screen, const PixelRect& area, MainQueue& queue, XConnection* display, int context,
    StackingWatch& stacking, XResourceId window, _XGC* gc, std::unique_ptr<FrameBuffer> buffer)
    : Window(screen, std::make_unique<View>(Size { screen.frame.width, screen.frame.height }, screen.backingScaleFactor, queue))
    , m_display(display)
    , m_context(context)
    , m_stacking(stacking)
    , m_window(window)
    , m_gc(gc)
    , m_buffer(std::move(buffer))
{
    view().setSurface(this);
    XSaveContext(m_display, m_window, m_context, reinterpret_cast<XPointer>(this));
    m_stacking.watch(m_window, area, [this](bool covered) {
        m_stackedUnder = covered;
        updateCovered();
    });
}

X11Window::~X11Window()
{
    m_stacking.unwatch(m_window);
    view().setSurface(nullptr);
    XDeleteContext(m_display, m_window, m_context);
    m_buffer.reset();
    XFreeGC(m_display, m_gc);
    XDestroyWindow(m_display, m_window);
    XFlush(m_display);
}

void X11Window::orderFront()
{
    XMapWindow(m_display, m_window);
    // Without a window manager nothing honours the "below" state; lowering keeps us under
    // everything, and with a manager it is harmless.
    XLowerWindow(m_display, m_window);
    XFlush(m_display);
}

void X11Window::orderOut()
{
    XUnmapWindow(m_display, m_window);
    XFlush(m_display);
}

bool X11Window::sharesMemory() const
{
    return m_buffer->sharesMemory();
}

void X11Window::frameCompleted()
{
    m_buffer->completed();
    if (m_repaintPending)
        repaint();
}

void X11Window::repaint()
{
    m_repaintPending = m_buffer->busy();
    if (m_repaintPending)
        return;
    m_buffer->put(m_window, m_gc);
    XFlush(m_display);
}

void X11Window::handle(const XEvent& event)
{
    switch (event.type) {
    case MapNotify:
        updateVisibility(true, isCovered());
        break;
    case UnmapNotify:
        updateVisibility(false, isCovered());
        break;
    case VisibilityNotify:
        m_obscured = event.xvisibility.state == VisibilityFullyObscured;
        updateCovered();
        break;
    case ConfigureNotify:
        stayBelow(event.xconfigure.above);
        break;
    case KeyPress:
    case KeyRelease:
        key(event, event.type == KeyPress);
        break;
    case FocusOut:
        m_heldKeys.clear();
        if (const auto& scene = view().scene())
            scene->focusLost();
        break;
    case Expose:
        // Repaint once per burst of exposures, from the frame already in the buffer.
        if (event.xexpose.count == 0 && m_hasFrame)
            repaint();
        break;
    default:
        break;
    }
}

void X11Window::updateCovered()
{
    updateVisibility(isShown(), m_obscured || m_stackedUnder);
}

void X11Window::stayBelow(XResourceId sibling)
{
    // Only a sibling from another program: with one window per monitor, ours lie side by side.
    XPointer ignored = nullptr;
    if (sibling == None || XFindContext(m_display, sibling, m_context, &ignored) == 0)
        return;
    // A window manager keeps a desktop window below by itself; lowering would fight it.
    if (m_stacking.windowManagerRuns())
        return;
    XLowerWindow(m_display, m_window);
    XFlush(m_display);
}

// Keys reach the scene as its own codes; Shift changes its modifier flags. A press of a key
// already held is the keyboard's repeat.
void X11Window::key(const XEvent& data, bool pressed)
{
    const XKeyEvent& event = data.xkey;
    XKeyEvent copy = event;
    auto code = KeyMap::keyCode(XLookupKeysym(&copy, 0));
    const auto& scene = view().scene();
    if (!code || !scene)
        return;
    std::uint32_t flags = KeyMap::modifierFlags(event.state);
    if (*code == KeyMap::shiftKey) {
        // The state holds the modifiers from before this key.
        scene->flagsChanged({ *code, false, pressed ? flags | KeyEvent::shiftFlag : flags & ~KeyEvent::shiftFlag });
        return;
    }
    if (pressed) {
        bool repeat = !m_heldKeys.insert(*code).second;
        scene->keyDown({ *code, repeat, flags });
    } else {
        m_heldKeys.erase(*code);
        scene->keyUp({ *code, false, flags });
    }
}

std::optional<DeviceBuffer> X11Window::beginFrame()
{
    if (m_buffer->busy())
        return std::nullopt;
    return m_buffer->pixels();
}

void X11Window::endFrame(std::span<const PixelBox> changed)
{
    // Never busy here: beginFrame handed out the buffer.
    m_hasFrame = true;
    // Sent with anything else of this turn when the queue is about to wait: one write a frame.
    m_buffer->put(m_window, m_gc, changed);
}

}
