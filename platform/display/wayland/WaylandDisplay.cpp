/*
 * Connects to the compositor, binds what it announces and feeds its events into the main queue.
 * The constructor blocks for two round trips, one for the globals and one for what the outputs and
 * the seat report, and then reads the first layout. Later changes to outputs or window scales only
 * set m_layoutStale; afterEvents() rebuilds the layout once the waiting events are handled and
 * calls the screens handler if the result differs. Screen names tie it together: windows,
 * preferred scales and pointer positions find their output by name.
 */
#include "platform/display/wayland/WaylandDisplay.h"

#include "platform/base/Log.h"
#include "platform/display/wayland/StatusNotifierTray.h"
#include "platform/display/wayland/WaylandOutput.h"
#include "platform/display/wayland/WaylandPointer.h"
#include "platform/display/wayland/WaylandWindow.h"
#include "platform/runloop/MainQueue.h"

#include <fractional-scale-v1-client-protocol.h>
#include <viewporter-client-protocol.h>
#include <wayland-client.h>
#include <wlr-layer-shell-unstable-v1-client-protocol.h>
#include <xdg-output-unstable-v1-client-protocol.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace dioravel {

namespace {

// The versions whose events the listeners here handle.
constexpr std::uint32_t compositorVersion = 4;
constexpr std::uint32_t seatVersion = 5;
constexpr std::uint32_t outputVersion = 4;
constexpr std::uint32_t layerShellVersion = 3;
constexpr std::uint32_t xdgOutputVersion = 3;

// Asking for a higher version than is offered is a protocol error, and a higher one than the
// listeners know could send events they have no handler for. Offered 6 and wanted 4 binds 4;
// offered 2 binds 2.
template<typename T>
T* bindGlobal(wl_registry* registry, std::uint32_t name, const wl_interface& interface, std::uint32_t offered,
    std::uint32_t wanted)
{
    return static_cast<T*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

// The protocol guarantees XRGB8888 but not XBGR8888, so the latter counts as usable only once the
// compositor has announced it.
void shmFormat(void* data, wl_shm*, std::uint32_t format)
{
    if (format == WL_SHM_FORMAT_XBGR8888)
        static_cast<WaylandGlobals*>(data)->shmTakesRgbx = true;
}

// For messages only; the fallback is the name wl_display_connect(nullptr) uses itself.
std::string compositorName()
{
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return name && *name ? name : "wayland-0";
}

}

std::variant<std::unique_ptr<WaylandDisplay>, WaylandDisplay::OpenError> WaylandDisplay::open(MainQueue& queue)
{
    wl_display* connection = wl_display_connect(nullptr);
    if (!connection)
        return OpenError { Failure::noConnection, "cannot connect to the Wayland compositor \"" + compositorName() + "\"" };
    // Owned from here on, so the error return below also runs the destructor, which copes with
    // globals that were never bound.
    std::unique_ptr<WaylandDisplay> display(new WaylandDisplay(queue, connection));
    if (!display->m_globals.layerShell || !display->m_globals.compositor || !display->m_globals.shm)
        return OpenError { Failure::noLayerShell,
            "the Wayland compositor \"" + compositorName() + "\" offers no layer shell (zwlr_layer_shell_v1)" };
    return display;
}

WaylandDisplay::WaylandDisplay(MainQueue& queue, wl_display* display)
    : m_queue(queue)
    , m_display(display)
    , m_layout({})
{
    // Static because libwayland keeps the pointer to the listener rather than a copy.
    static const wl_registry_listener listener = { .global = global, .global_remove = globalRemove };
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &listener, this);
    // The globals, then what the outputs and the seat say of themselves. The outputs of the
    // first announcement are bound once all globals are known: the xdg-output manager that
    // names them may come after them.
    wl_display_roundtrip(m_display);
    // From here on global() binds a new output at once instead of putting it on the list.
    m_globalsKnown = true;
    for (auto [name, version] : m_firstOutputs)
        addOutput(name, version);
    m_firstOutputs.clear();
    // Brings the events of the objects bound during and after the first round trip; without it the
    // outputs would not be described yet and readLayout() would skip them.
    wl_display_roundtrip(m_display);
    m_layout = readLayout();
    // The outputs' callbacks may have set this during the round trip, and the layout just read
    // already covers that.
    m_layoutStale = false;
    // Watched only after the round trips, which read the socket themselves.
    m_connectionWatch = m_queue.watchFd(wl_display_get_fd(m_display), [this] { dispatch(); });
    // Events that arrived with the replies of a round trip wait in the library's queue, and
    // requests are buffered: both are seen to before the loop sleeps.
    m_beforeWait = m_queue.beforeWait([this] {
        if (wl_display_dispatch_pending(m_display) > 0)
            afterEvents();
        wl_display_flush(m_display);
    });
}

// Wayland objects have to go before the connection they live on. The callbacks that use `this`
// stop first, then the pointer and the outputs go, as they were made from the globals, then the
// globals, the registry and the connection.
WaylandDisplay::~WaylandDisplay()
{
    m_connectionWatch.cancel();
    m_beforeWait.cancel();
    m_pointer.reset();
    m_outputs.clear();
    if (m_globals.fractionalScale)
        wp_fractional_scale_manager_v1_destroy(m_globals.fractionalScale);
    if (m_globals.viewporter)
        wp_viewporter_destroy(m_globals.viewporter);
    if (m_globals.xdgOutputs)
        zxdg_output_manager_v1_destroy(m_globals.xdgOutputs);
    if (m_globals.layerShell)
        zwlr_layer_shell_v1_destroy(m_globals.layerShell);
    if (m_globals.seat)
        wl_seat_destroy(m_globals.seat);
    if (m_globals.shm)
        wl_shm_destroy(m_globals.shm);
    if (m_globals.compositor)
        wl_compositor_destroy(m_globals.compositor);
    wl_registry_destroy(m_registry);
    wl_display_disconnect(m_display);
}

void WaylandDisplay::global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version)
{
    auto* self = static_cast<WaylandDisplay*>(data);
    WaylandGlobals& globals = self->m_globals;
    // As a string_view, so that == compares the text and not the addresses.
    std::string_view which = interface;
    if (which == wl_compositor_interface.name)
        globals.compositor = bindGlobal<wl_compositor>(registry, name, wl_compositor_interface, version, compositorVersion);
    else if (which == wl_shm_interface.name && !globals.shm) {
        static const wl_shm_listener listener = { .format = shmFormat };
        globals.shm = bindGlobal<wl_shm>(registry, name, wl_shm_interface, version, 1);
        wl_shm_add_listener(globals.shm, &listener, &globals);
    } else if (which == wl_seat_interface.name && !globals.seat)
        globals.seat = bindGlobal<wl_seat>(registry, name, wl_seat_interface, version, seatVersion);
    else if (which == zwlr_layer_shell_v1_interface.name)
        globals.layerShell = bindGlobal<zwlr_layer_shell_v1>(registry, name, zwlr_layer_shell_v1_interface, version, layerShellVersion);
    else if (which == zxdg_output_manager_v1_interface.name)
        globals.xdgOutputs = bindGlobal<zxdg_output_manager_v1>(registry, name, zxdg_output_manager_v1_interface, version, xdgOutputVersion);
    else if (which == wp_viewporter_interface.name)
        globals.viewporter = bindGlobal<wp_viewporter>(registry, name, wp_viewporter_interface, version, 1);
    else if (which == wp_fractional_scale_manager_v1_interface.name)
        globals.fractionalScale = bindGlobal<wp_fractional_scale_manager_v1>(registry, name, wp_fractional_scale_manager_v1_interface, version, 1);
    else if (which == wl_output_interface.name && self->m_globalsKnown)
        self->addOutput(name, version);
    else if (which == wl_output_interface.name)
        self->m_firstOutputs.push_back({ name, version });
    // Globals come in no promised order, so this is tried after each one and succeeds at whichever
    // of the three arrives last; the m_pointer check keeps it to one pointer.
    if (globals.seat && globals.compositor && globals.shm && !self->m_pointer) {
        self->m_pointer = std::make_unique<WaylandPointer>(
            globals.seat, globals.compositor, globals.shm,
            [self](wl_surface* surface, double x, double y) -> std::optional<Point> {
                // The surface's user data leads to its window, and the window's screen name to the
                // frame that turns surface coordinates into global points. A surface without a
                // window has no place in the layout.
                auto* window = static_cast<WaylandWindow*>(wl_surface_get_user_data(surface));
                if (!window)
                    return std::nullopt;
                return self->m_layout.point(window->screen().name, x, y);
            },
            [](wl_surface* surface) {
                auto* window = surface ? static_cast<WaylandWindow*>(wl_surface_get_user_data(surface)) : nullptr;
                // Rounded up to a whole scale: 1.25 gives 2. Without a surface or window it is 1.
                return window ? int(std::ceil(window->screen().backingScaleFactor)) : 1;
            });
    }
}

void WaylandDisplay::globalRemove(void* data, wl_registry*, std::uint32_t name)
{
    auto* self = static_cast<WaylandDisplay*>(data);
    // The registry sends removals for all kinds of globals, so a number that matches no output
    // changes nothing here.
    auto removed = std::erase_if(self->m_outputs, [name](const auto& output) { return output->globalName() == name; });
    if (removed > 0)
        self->m_layoutStale = true;
}

void WaylandDisplay::addOutput(std::uint32_t name, std::uint32_t version)
{
    auto* output = bindGlobal<wl_output>(m_registry, name, wl_output_interface, version, outputVersion);
    // The callback just marks the layout, so an output that reports several changes in one batch
    // causes one rebuild, in afterEvents().
    m_outputs.push_back(std::make_unique<WaylandOutput>(output, name, m_globals.xdgOutputs, [this] { m_layoutStale = true; }));
}

// Outputs that have not described themselves yet are left out; they join at a later rebuild.
OutputLayout WaylandDisplay::readLayout() const
{
    bool fractional = m_globals.viewporter != nullptr;
    std::vector<OutputPlace> places;
    for (const auto& output : m_outputs) {
        if (!output->described())
            continue;
        OutputPlace place = output->place(fractional);
        // A scale reported by a window on this output, say 1.5, replaces the output's own, but
        // only with a viewporter, which a buffer of fractional scale needs to be shown at its size
        // in points.
        if (auto preferred = m_preferredScales.find(place.name); fractional && preferred != m_preferredScales.end())
            place.scale = preferred->second;
        places.push_back(std::move(place));
    }
    return OutputLayout(std::move(places));
}

void WaylandDisplay::dispatch()
{
    // Blocks when nothing has arrived, so it is meant for the moment the descriptor turns
    // readable; beforeWait uses the pending variant, which never reads the socket.
    if (wl_display_dispatch(m_display) < 0) {
        // As the X11 backend's lost connection does: the process cannot go on without its screens.
        Log::topic("wayland", "the connection to the Wayland compositor is lost");
        std::exit(1);
    }
    afterEvents();
}

void WaylandDisplay::afterEvents()
{
    if (!m_layoutStale)
        return;
    // Cleared before the handler below runs, so that a change it causes marks the layout again and
    // is not lost.
    m_layoutStale = false;
    OutputLayout layout = readLayout();
    bool changed = layout.screens() != m_layout.screens();
    // Stored before the handler is called, which therefore sees the new screens.
    m_layout = std::move(layout);
    if (changed && m_screensChanged)
        m_screensChanged();
}

Point WaylandDisplay::pointerLocation()
{
    // The zero point until a seat, the compositor and shared memory have all been bound.
    return m_pointer ? m_pointer->location() : Point {};
}

void WaylandDisplay::onClick(std::function<void(const Click&)> handler)
{
    if (m_pointer)
        m_pointer->onClick(std::move(handler));
}

void WaylandDisplay::onDrag(std::function<void(const PointerDrag&)> handler)
{
    if (m_pointer)
        m_pointer->onDrag(std::move(handler));
}

std::unique_ptr<Window> WaylandDisplay::makeWindow(const Screen& screen)
{
    // The caller's Screen may be older than the current outputs, so its output is looked up again
    // and may be gone; callers must expect null.
    auto output = std::find_if(m_outputs.begin(), m_outputs.end(), [&](const auto& each) { return each->name() == screen.name; });
    if (output == m_outputs.end()) {
        Log::topic("display", "no window on " + screen.name + ": the output is gone");
        return nullptr;
    }
    return std::make_unique<WaylandWindow>(screen, (*output)->output(), m_globals, m_queue, [this, name = screen.name](double scale) {
        // Kept by name, apart from the window, so the scale still applies after the window closes.
        // It reaches screens() at the next afterEvents(), not within this call.
        m_preferredScales[name] = scale;
        m_layoutStale = true;
    });
}

std::unique_ptr<TrayIcon> WaylandDisplay::makeTrayIcon(std::function<std::vector<MenuItem>()> menu)
{
    auto tray = StatusNotifierTray::open(m_queue, std::move(menu));
    // Having no session bus is not fatal: the caller gets null and the program runs without an
    // icon.
    if (!tray) {
        Log::line("Tray: " + tray.error().message + ", so there is no tray icon; --studio opens the studio.");
        return nullptr;
    }
    return std::move(*tray);
}

}
