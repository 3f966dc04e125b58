/*
 * Keeps records of the windows stacked on the root and tells each watched window when those above
 * it begin or cease to cover its area. Events only edit these records or mark them stale, in
 * handle(); update() then has read() rebuild the stack, compares each result with the last one and
 * calls the handlers. read() learns a window only when a record of it is missing, so dropping a
 * record is how an event asks for a fresh read. m_stale says that a look is due, m_orderStale that
 * the order itself must be read again.
 */
#include "platform/display/x11/StackingWatch.h"

#include "platform/display/x11/ErrorTrap.h"
#include "platform/display/x11/X11Property.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <unordered_set>

namespace dioravel {

namespace {

// Bounds on what a hostile or broken client can make us read.
constexpr long maxWindows = 4096;
constexpr long maxAtoms = 64;
// Each step up the tree is a round trip, so this bounds the waiting as well as the loop in
// learn().
constexpr int maxDepth = 16;

// Other programs' windows: their state and type, and their moves between parents.
constexpr long clientEventMask = PropertyChangeMask | StructureNotifyMask;

bool contains(const std::vector<unsigned long>& atoms, XAtomId atom)
{
    return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

// X gives a window's place as the outer corner of its border but its size without the border, so
// only the size grows: 100 by 50 at (10, 20) with a border of 2 becomes 104 by 54 at (10, 20).
PixelRect outerArea(int x, int y, int width, int height, int border)
{
    return { x, y, width + 2 * border, height + 2 * border };
}

PixelRect outerArea(const XWindowAttributes& attributes)
{
    return outerArea(attributes.x, attributes.y, attributes.width, attributes.height, attributes.border_width);
}

}

// Asks the server nothing: both stale flags start out true, so the first look reads it all. The
// root's events have to be selected by the owner of the connection.
StackingWatch::StackingWatch(XConnection* display, const X11Atoms& atoms)
    : m_display(display)
    , m_atoms(atoms)
    , m_root(DefaultRootWindow(display))
{
}

void StackingWatch::watch(XResourceId window, const PixelRect& area, std::function<void(bool)> changed)
{
    m_watched.push_back({ window, area, std::move(changed) });
    // The first answer comes with the next update(), not from here; a window that is covered
    // already is told so then.
    m_stale = true;
}

void StackingWatch::unwatch(XResourceId window)
{
    std::erase_if(m_watched, [&](const Watched& watched) { return watched.window == window; });
}

bool StackingWatch::ours(XResourceId window) const
{
    return std::any_of(m_watched.begin(), m_watched.end(), [&](const Watched& watched) { return watched.window == window; });
}

// The loss of either record makes read() learn a client again, so a destroyed frame is enough to
// have its client looked up afresh.
void StackingWatch::forget(XResourceId window)
{
    m_topLevels.erase(window);
    m_clients.erase(window);
}

void StackingWatch::handle(const XEvent& event)
{
    // Where nothing reparents a client, it is its own top-level and has both records, so both are
    // tried.
    auto setMapped = [&](XResourceId window, bool mapped) {
        if (auto topLevel = m_topLevels.find(window); topLevel != m_topLevels.end())
            topLevel->second.mapped = mapped;
        if (auto client = m_clients.find(window); client != m_clients.end())
            client->second.mapped = mapped;
    };
    switch (event.type) {
    case ConfigureNotify: {
        // A top-level's parent is the root, so its place comes in root pixels.
        const XConfigureEvent& moved = event.xconfigure;
        const PixelRect area = outerArea(moved.x, moved.y, moved.width, moved.height, moved.border_width);
        // A client inside a frame has no entry here, so its coordinates, which count from the
        // frame, are passed over.
        if (auto topLevel = m_topLevels.find(moved.window); topLevel != m_topLevels.end())
            topLevel->second.area = area;
        if (auto overlay = m_overlays.find(moved.window); overlay != m_overlays.end())
            overlay->second.area = area;
        // A restack; a window manager tells of it by rewriting its list, so a move costs no read.
        m_orderStale = m_orderStale || !m_orderListed;
        break;
    }
    case MapNotify:
        setMapped(event.xmap.window, true);
        // A window's own selection reports the mapping too; the report made to the root is the one
        // that shows the window to be the root's child.
        if (event.xmap.event == m_root && event.xmap.override_redirect) {
            // It may be gone already.
            ErrorTrap trap(m_display);
            XWindowAttributes attributes;
            // An InputOnly window takes input but shows nothing, so it is kept as not drawn.
            if (XGetWindowAttributes(m_display, event.xmap.window, &attributes))
                m_overlays[event.xmap.window] = { outerArea(attributes), attributes.c_class == InputOutput };
        }
        break;
    case UnmapNotify:
        setMapped(event.xunmap.window, false);
        m_overlays.erase(event.xunmap.window);
        break;
    case DestroyNotify:
        forget(event.xdestroywindow.window);
        m_overlays.erase(event.xdestroywindow.window);
        m_orderStale = true;
        break;
    case ReparentNotify:
        // Into a frame, or out of one: its top-level is read again.
        forget(event.xreparent.window);
        m_overlays.erase(event.xreparent.window);
        m_orderStale = true;
        break;
    case CreateNotify:
    case CirculateNotify:
        m_orderStale = m_orderStale || !m_orderListed;
        break;
    case PropertyNotify:
        if (event.xproperty.window == m_root) {
            if (event.xproperty.atom != m_atoms.clientListStacking)
                return;
            m_orderStale = true;
        } else if (event.xproperty.atom == m_atoms.state || event.xproperty.atom == m_atoms.windowType) {
            // Only the client's record goes, and the next read() fetches its properties again; its
            // place in the order still holds.
            m_clients.erase(event.xproperty.window);
        } else {
            return;
        }
        break;
    default:
        return;
    }
    // Reached by the cases that break; those that return leave the last look valid.
    m_stale = true;
}

void StackingWatch::update()
{
    // With nothing watched the flag stays set, so the look is put off, not lost.
    if (!m_stale || m_watched.empty())
        return;
    // Cleared before the handlers run, so that a watch() or setBlanked() called by one of them
    // asks for another look.
    m_stale = false;
    std::vector<StackedWindow> stack = read();
    std::vector<std::pair<XResourceId, bool>> changes;
    for (Watched& watched : m_watched) {
        bool covered = m_blanked || Occlusion::covered(stack, topLevelOf(watched.window), watched.area);
        if (covered != watched.covered) {
            watched.covered = covered;
            changes.emplace_back(watched.window, covered);
        }
    }
    // A handler may stop watching; each one is looked up afresh.
    for (const auto& [window, covered] : changes) {
        auto watched = std::find_if(m_watched.begin(), m_watched.end(), [id = window](const Watched& w) { return w.window == id; });
        if (watched != m_watched.end())
            watched->changed(covered);
    }
}

void StackingWatch::setBlanked(bool blanked)
{
    // Compared before the assignment below, so a repeat of the same value asks for no look.
    m_stale = m_stale || blanked != m_blanked;
    m_blanked = blanked;
}

bool StackingWatch::windowManagerRuns()
{
    return !X11Property::readLongs(m_display, m_root, m_atoms.supportingWmCheck, XA_WINDOW, 1).empty();
}

void StackingWatch::readOrder()
{
    m_orderStale = false;
    m_order = X11Property::readLongs(m_display, m_root, m_atoms.clientListStacking, XA_WINDOW, maxWindows);
    // An empty list counts as none: the root's children stand in, and from then on moves, restacks
    // and new windows make the order stale, since no list tells of them.
    m_orderListed = !m_order.empty();
    if (!m_orderListed)
        m_order = rootChildren();
}

std::vector<StackedWindow> StackingWatch::read()
{
    if (m_orderStale)
        readOrder();
    // A reference: windows found gone are struck from m_order itself, so later looks at the same
    // order do not ask about them again.
    std::vector<XResourceId>& order = m_order;
    auto known = [&](XResourceId id) {
        auto client = m_clients.find(id);
        return client != m_clients.end() && m_topLevels.contains(client->second.topLevel);
    };
    // Ours are checked besides the order, because topLevelOf() needs their records even when the
    // list leaves them out.
    bool unknown = !std::all_of(order.begin(), order.end(), known)
        || !std::all_of(m_watched.begin(), m_watched.end(), [&](const Watched& watched) { return known(watched.window); });
    if (unknown) {
        // Any window may be gone before we ask about it; its errors are expected, not logged.
        ErrorTrap trap(m_display);
        std::erase_if(order, [&](XResourceId id) { return !known(id) && !learn(id); });
        for (const Watched& watched : m_watched) {
            if (!known(watched.window))
                learn(watched.window);
        }
    }

    std::vector<StackedWindow> stack;
    std::unordered_set<XResourceId> kept;
    auto keep = [&](XResourceId id) {
        kept.insert(id);
        if (auto client = m_clients.find(id); client != m_clients.end())
            kept.insert(client->second.topLevel);
    };
    for (XResourceId id : order) {
        // Neither lookup can miss: an id still in the order was known or has just been learned,
        // which stores both records.
        const Client& client = m_clients.at(id);
        const TopLevel& topLevel = m_topLevels.at(client.topLevel);
        // A mapped client in an unmapped frame shows nothing, so both have to be mapped.
        stack.push_back({ client.topLevel, topLevel.area, client.mapped && topLevel.mapped, topLevel.drawn,
            client.kind, client.hidden, client.fullscreen });
        keep(id);
    }
    for (const Watched& watched : m_watched)
        keep(watched.window);
    // What left the list is read again should it come back, so nothing is kept for ever.
    std::erase_if(m_clients, [&](const auto& entry) { return !kept.contains(entry.first); });
    std::erase_if(m_topLevels, [&](const auto& entry) { return !kept.contains(entry.first); });
    // No window manager lists override-redirect windows; without one, the root's children hold them.
    if (m_orderListed)
        stackOverlays(stack);
    return stack;
}

// m_overlays tells which windows count and where they lie, the root's children how high they
// stand. What is found goes on top of the listed clients.
void StackingWatch::stackOverlays(std::vector<StackedWindow>& stack)
{
    // The root's children, asked for once a look, and only while an override-redirect window is
    // mapped or at the first look, which reads those mapped before it.
    std::vector<XResourceId> children;
    if (!m_overlaysRead) {
        m_overlaysRead = true;
        children = rootChildren();
        ErrorTrap trap(m_display);
        for (XResourceId child : children) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(m_display, child, &attributes) && attributes.override_redirect
                && attributes.map_state != IsUnmapped)
                m_overlays[child] = { outerArea(attributes), attributes.c_class == InputOutput };
        }
    } else if (!m_overlays.empty()) {
        children = rootChildren();
    }
    if (m_overlays.empty())
        return;
    // Those above the highest of ours, in the server's own order: one below them all (another
    // program's picture under the desktop) hides nothing of ours.
    auto ourTop = children.end();
    // Runs to the end to find the last match. With children A, F1, M, F2, T from the bottom and
    // ours in F1 and F2, ourTop ends at F2 and only T can be added; M is left out.
    for (auto child = children.begin(); child != children.end(); ++child) {
        auto holdsOurs = [&](const Watched& watched) { return topLevelOf(watched.window) == *child; };
        if (std::any_of(m_watched.begin(), m_watched.end(), holdsOurs))
            ourTop = child;
    }
    if (ourTop == children.end())
        return;
    for (auto child = ourTop + 1; child != children.end(); ++child) {
        if (auto overlay = m_overlays.find(*child); overlay != m_overlays.end())
            stack.push_back({ *child, overlay->second.area, true, overlay->second.drawn, StackedWindow::Kind::Normal, false, false });
    }
}

// XQueryTree lists children bottom to top, the order read() needs. A failed query gives an empty
// list.
std::vector<XResourceId> StackingWatch::rootChildren()
{
    ::Window ignoredRoot = 0, ignoredParent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(m_display, m_root, &ignoredRoot, &ignoredParent, &children, &count))
        return {};
    std::vector<XResourceId> order(children, children + count);
    XFree(children);
    return order;
}

// Leaves m_stale as it is, so a change first seen here is still reported by the next update().
bool StackingWatch::coversPixel(int x, int y)
{
    // Our own windows are desktop windows.
    std::vector<StackedWindow> stack = read();
    return std::any_of(stack.begin(), stack.end(), [&](const StackedWindow& window) {
        const PixelRect& f = window.frame;
        bool counts = window.viewable && window.drawn && !window.hidden && window.kind != StackedWindow::Kind::Desktop;
        // The right and bottom edges lie outside: a frame at x 100 that is 50 wide holds 100 to
        // 149.
        return counts && x >= f.x && x < f.x + f.width && y >= f.y && y < f.y + f.height;
    });
}

bool StackingWatch::desktopActive()
{
    std::vector<unsigned long> active = X11Property::readLongs(m_display, m_root, m_atoms.activeWindow, XA_WINDOW, 1);
    if (active.empty() || active.front() == 0 || ours(XResourceId(active.front())))
        return true;
    // The active window may be destroyed before its type is read.
    ErrorTrap trap(m_display);
    std::vector<unsigned long> types
        = X11Property::readLongs(m_display, XResourceId(active.front()), m_atoms.windowType, XA_ATOM, maxAtoms);
    return contains(types, m_atoms.windowTypeDesktop);
}

// 0 is X's None, so a window not yet read matches no child of the root in stackOverlays().
XResourceId StackingWatch::topLevelOf(XResourceId window) const
{
    auto client = m_clients.find(window);
    return client == m_clients.end() ? 0 : client->second.topLevel;
}

// Stores the client last, after each step that can return false, so a failure leaves no half-read
// client. XSelectInput replaces this connection's mask on a window, so ours are skipped to keep
// the events selected for them.
bool StackingWatch::learn(XResourceId id)
{
    Client client;
    // Asked before anything is read, so that no change falls between the read and the watch.
    if (!ours(id))
        XSelectInput(m_display, id, clientEventMask);

    client.topLevel = id;
    // Climbs until the parent is the root: for a client in D, itself in frame F, topLevel goes
    // from the client to D to F and stays there.
    for (int depth = 0; depth < maxDepth; ++depth) {
        ::Window ignoredRoot = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, client.topLevel, &ignoredRoot, &parent, &children, &count))
            return false;
        XFree(children);
        if (parent == m_root || parent == None)
            break;
        client.topLevel = parent;
    }
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_display, id, &attributes))
        return false;
    // Mapped inside an unmapped frame (IsUnviewable) counts as mapped here; the frame's own state
    // is kept apart and joined in read().
    client.mapped = attributes.map_state != IsUnmapped;
    if (!learnTopLevel(client.topLevel))
        return false;
    readProperties(id, client);
    m_clients[id] = client;
    return true;
}

bool StackingWatch::learnTopLevel(XResourceId window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_display, window, &attributes))
        return false;
    m_topLevels[window] = { outerArea(attributes), attributes.map_state == IsViewable, attributes.c_class == InputOutput };
    return true;
}

void StackingWatch::readProperties(XResourceId window, Client& client)
{
    std::vector<unsigned long> types = X11Property::readLongs(m_display, window, m_atoms.windowType, XA_ATOM, maxAtoms);
    // A window that names both types is taken as a dock; one that names neither stays Normal.
    if (contains(types, m_atoms.windowTypeDock))
        client.kind = StackedWindow::Kind::Dock;
    else if (contains(types, m_atoms.windowTypeDesktop))
        client.kind = StackedWindow::Kind::Desktop;
    std::vector<unsigned long> states = X11Property::readLongs(m_display, window, m_atoms.state, XA_ATOM, maxAtoms);
    client.hidden = contains(states, m_atoms.stateHidden);
    client.fullscreen = contains(states, m_atoms.stateFullscreen);
}

}
