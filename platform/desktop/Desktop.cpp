/*
 * Keeps the list of icons in step with the folder, the kept positions and the screens. A reload
 * lists the folder, gives each entry a centre and a picture revision, stores places where needed
 * and then calls the listeners; the other changes edit the list in place and end with the same
 * call. Revisions come from one counter that only goes up, so a picture is out of date when its
 * number differs. Icons are looked up by name, and a reload replaces the whole list, so pointers
 * and indexes into it do not outlast one.
 */
#include "platform/desktop/Desktop.h"

#include "platform/desktop/IconLayout.h"

#include <algorithm>

namespace dioravel {

Rect DesktopIcon::frame() const
{
    return IconLayout::frame(centre);
}

Desktop::Desktop(DesktopFolder folder, std::unique_ptr<DesktopPositions> positions, Services services)
    : m_folder(std::move(folder))
    , m_positions(std::move(positions))
    , m_services(std::move(services))
{
    // No listener can be registered yet, so this first layout is seen only by those who ask for
    // the icons afterwards.
    reload();
}

void Desktop::reload()
{
    auto entries = m_folder.list();
    m_listed = entries.has_value();
    // A failed listing goes on as an empty one: the icons and the selection are cleared, while the
    // kept places stay untouched because keepPlaces is skipped below.
    if (!entries)
        entries.emplace();
    std::vector<Screen> screens = m_services.screens ? m_services.screens() : std::vector<Screen> {};
    Rect area = screens.empty() ? Rect {} : screens.front().visibleFrame;
    // Points into m_icons, so the old list must stay as it is until the new one is complete.
    std::map<std::string, const DesktopIcon*> before;
    for (const DesktopIcon& icon : m_icons)
        before.emplace(icon.name, &icon);
    // An icon stays at its kept place, else where it is shown; one that lies on no screen now (its
    // monitor gone, or the scale changed the screens' size in points) comes onto the main screen.
    auto known = [&](std::size_t i) -> std::optional<Point> {
        const std::string& name = (*entries)[i].name;
        if (std::optional<Point> kept = m_positions->position(name))
            return kept;
        auto shown = before.find(name);
        return shown == before.end() ? std::nullopt : std::optional<Point>(shown->second->centre);
    };
    std::vector<Rect> frames;
    for (const Screen& screen : screens)
        frames.push_back(screen.frame);
    std::vector<Point> centres = IconLayout::place(entries->size(), known, area, frames);

    // Whether an item came or went since the last listing of this run.
    bool changedItems = m_listedOnce && entries->size() != before.size();
    std::vector<DesktopIcon> icons;
    icons.reserve(entries->size());
    for (std::size_t i = 0; i < entries->size(); ++i) {
        DesktopEntry& entry = (*entries)[i];
        DesktopIcon icon;
        icon.kind = iconKindOf(entry.name, entry.isFolder);
        icon.name = std::move(entry.name);
        icon.centre = centres[i];
        icon.modified = entry.modified;
        auto old = before.find(icon.name);
        // The size test above catches a pure removal, this one a new name: going from a, b to a, c
        // leaves the size at 2, but c is not found.
        changedItems = changedItems || (m_listedOnce && old == before.end());
        bool same = old != before.end() && old->second->kind == icon.kind && old->second->modified == icon.modified;
        // The revision stands for the picture, not the place: an icon that only moved keeps its
        // number, and its drawn picture can be used again. Two absent modification times count as
        // equal.
        icon.revision = same ? old->second->revision : m_nextRevision++;
        icons.push_back(std::move(icon));
    }
    m_icons = std::move(icons);
    // Looks in the new list, so it has to come after the assignment.
    if (m_selected && !find(*m_selected))
        m_selected.reset();
    // After a failed listing the empty icon list would otherwise wipe out every kept place.
    if (m_listed)
        keepPlaces(changedItems);
    m_listedOnce = m_listedOnce || m_listed;
    changed();
}

void Desktop::keepPlaces(bool itemsChanged)
{
    // Once an item comes or goes every icon keeps the place it is shown at, so that none moves to
    // make room; until then the grid gives the same places every run. An item that is gone leaves
    // no place behind.
    std::map<std::string, Point> places;
    for (const DesktopIcon& icon : m_icons) {
        // With no item come or gone, only names that already have a place are written, with the
        // centre shown now; a place that was moved onto the main screen thus replaces the old one.
        if (itemsChanged || m_positions->position(icon.name))
            places.emplace(icon.name, icon.centre);
    }
    // Equal maps are not written again, so an ordinary reload leaves the store alone.
    if (places != m_positions->all())
        m_positions->replaceAll(places);
}

void Desktop::reloadPositions()
{
    if (m_positions->reload())
        reload();
}

const DesktopIcon* Desktop::icon(const std::string& name) const
{
    // The cast only shares the search with the non-const callers; find changes nothing itself.
    return const_cast<Desktop*>(this)->find(name);
}

DesktopIcon* Desktop::find(const std::string& name)
{
    for (DesktopIcon& icon : m_icons) {
        if (icon.name == name)
            return &icon;
    }
    return nullptr;
}

std::optional<std::size_t> Desktop::iconAt(Point point) const
{
    // Runs from the last icon to the first, since later ones lie on top. The test comes before the
    // decrement: 3 icons give 2, 1, 0, and an empty list ends at once without wrapping.
    for (std::size_t i = m_icons.size(); i-- > 0;) {
        if (IconLayout::contains(IconLayout::hitFrame(m_icons[i].centre), point))
            return i;
    }
    return std::nullopt;
}

void Desktop::select(std::optional<std::string> name)
{
    // An unknown name clears the selection instead of leaving the old one.
    if (name && !find(*name))
        name.reset();
    if (name == m_selected)
        return;
    // The selection is part of the picture, so both the icon losing it and the one gaining it need
    // a new revision.
    for (const auto& touched : { m_selected, name }) {
        if (touched) {
            if (DesktopIcon* icon = find(*touched))
                icon->revision = m_nextRevision++;
        }
    }
    m_selected = std::move(name);
    changed();
}

void Desktop::showAt(const std::string& name, Point centre)
{
    DesktopIcon* icon = find(name);
    // An unchanged centre causes no call to the listeners. A changed one leaves the revision
    // alone, as the picture stays the same.
    if (!icon || icon->centre == centre)
        return;
    icon->centre = centre;
    changed();
}

void Desktop::touch(const std::string& name)
{
    if (DesktopIcon* icon = find(name)) {
        icon->revision = m_nextRevision++;
        changed();
    }
}

std::uint64_t Desktop::addListener(Listener listener)
{
    m_listeners.emplace(m_nextListener, std::move(listener));
    return m_nextListener++;
}

void Desktop::removeListener(std::uint64_t id)
{
    m_listeners.erase(id);
}

void Desktop::changed()
{
    // A listener may add or remove listeners.
    auto listeners = m_listeners;
    // Walks the copy, so a listener added during the round is first called at the next change.
    for (auto& [id, listener] : listeners)
        listener();
}

std::vector<IconFrame> Desktop::iconFrames() const
{
    std::vector<IconFrame> frames;
    frames.reserve(m_icons.size());
    for (const DesktopIcon& icon : m_icons)
        frames.push_back({ icon.name, icon.frame() });
    return frames;
}

std::optional<DesktopItem> Desktop::iconHit(Point point) const
{
    auto index = iconAt(point);
    if (!index)
        return std::nullopt;
    const DesktopIcon& icon = m_icons[*index];
    return DesktopItem { icon.name, icon.frame(), m_folder.path() / icon.name };
}

std::optional<std::filesystem::path> Desktop::resolve(std::string_view title) const
{
    return m_folder.resolve(title);
}

std::optional<std::string> Desktop::setPosition(const std::string& name, Point centre)
{
    DesktopIcon* icon = find(name);
    if (!icon)
        return "the Desktop has no item named \"" + name + "\"";
    // Every icon keeps the place it is shown at, so that none moves to make room.
    std::map<std::string, Point> pinned { { name, centre } };
    // Example: a, b and c are shown and only b has a kept place. Moving a stores the new centre
    // for a and the shown one for c; b already has its entry.
    for (const DesktopIcon& shown : m_icons) {
        if (shown.name != name && !m_positions->position(shown.name))
            pinned.emplace(shown.name, shown.centre);
    }
    if (!m_positions->set(pinned))
        return "the position of \"" + name + "\" could not be kept in " + m_positions->file().string();
    // Read back from the store instead of taken from `centre`, so the icon is shown at exactly the
    // value that was kept.
    icon->centre = *m_positions->position(name);
    changed();
    return std::nullopt;
}

std::optional<std::string> Desktop::placeNear(const std::string& name, Point target)
{
    // Lists once more only for a name not known yet; if it is still missing after that, the caller
    // gets the error.
    if (!find(name))
        reload();
    if (!find(name))
        return "the Desktop has no item named \"" + name + "\"";
    std::vector<Screen> screens = m_services.screens ? m_services.screens() : std::vector<Screen> {};
    if (screens.empty())
        return setPosition(name, target);
    auto screen = std::find_if(screens.begin(), screens.end(),
        [&](const Screen& candidate) { return IconLayout::contains(candidate.frame, target); });
    // The target is matched against the full screen frame, but the slot is searched in the visible
    // part. A target on no screen falls back to the first screen.
    const Rect& area = (screen == screens.end() ? screens.front() : *screen).visibleFrame;
    std::vector<Point> taken;
    for (const DesktopIcon& shown : m_icons) {
        // The item's own icon does not count as taken, so it may stay in the slot it already has.
        if (shown.name != name)
            taken.push_back(shown.centre);
    }
    std::optional<Point> free = IconLayout::freeSlotNear(area, taken, target);
    // With the grid full the item stays where the listing put it.
    return setPosition(name, free ? *free : find(name)->centre);
}

std::optional<Point> Desktop::position(const std::string& name) const
{
    if (const DesktopIcon* found = icon(name))
        return found->centre;
    return std::nullopt;
}

std::optional<IconPixels> Desktop::iconPixels(const DesktopItem& item) const
{
    const DesktopIcon* found = icon(item.name);
    if (!found || !m_services.picture)
        return std::nullopt;
    return m_services.picture(*found, m_selected == item.name);
}

bool Desktop::isOverWindow(Point point) const
{
    return m_services.overWindow && m_services.overWindow(point);
}

bool Desktop::frontmost() const
{
    return !m_services.active || m_services.active();
}

}
