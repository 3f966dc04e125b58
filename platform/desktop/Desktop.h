#pragma once

#include "platform/desktop/DesktopFolder.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/desktop/DesktopPositions.h"
#include "platform/desktop/IconKind.h"
#include "platform/display/Screen.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dioravel {

// One icon of our Desktop.
struct DesktopIcon {
    std::string name;
    IconKind kind = IconKind::other;
    Point centre;
    std::optional<std::filesystem::file_time_type> modified;
    // Moves on whenever the icon's picture changes (its file, its thumbnail, its selection).
    std::uint64_t revision = 0;

    Rect frame() const;
};

// Our own Desktop: the folder's items as icons laid out over the screens, their stored
// positions, the selection, and the host operations errands use. Main thread only.
class Desktop final : public DesktopHost {
public:
    struct Services {
        // The current screens, primary first.
        std::function<std::vector<Screen>()> screens;
        // Whether an ordinary window covers a point; none: never.
        std::function<bool(Point)> overWindow;
        // Whether the desktop is the active place; none: always.
        std::function<bool()> active;
        // The icon's picture as drawn; none: no pictures.
        std::function<std::optional<IconPixels>(const DesktopIcon&, bool selected)> picture;
    };

    Desktop(DesktopFolder folder, std::unique_ptr<DesktopPositions> positions, Services services);

    // Lists the folder again and lays the icons out; listeners hear of it. A folder that cannot
    // be listed shows no icons.
    void reload();

    const std::vector<DesktopIcon>& icons() const { return m_icons; }
    const DesktopIcon* icon(const std::string& name) const;
    // The index of the topmost icon under the point.
    std::optional<std::size_t> iconAt(Point point) const;

    const std::optional<std::string>& selected() const { return m_selected; }
    void select(std::optional<std::string> name);
    // Shows the icon at `centre` for now, as during a drag, without keeping it.
    void showAt(const std::string& name, Point centre);
    // A new picture for the icon (a thumbnail arrived).
    void touch(const std::string& name);

    // Called after every change of the icons, their places or their looks.
    using Listener = std::function<void()>;
    std::uint64_t addListener(Listener listener);
    void removeListener(std::uint64_t id);

    const DesktopPositions& positions() const { return *m_positions; }
    // Shows the places another process kept in the positions file; nothing happens while the
    // file holds the places shown.
    void reloadPositions();

    bool available() const override { return m_listed; }
    const std::filesystem::path& folder() const override { return m_folder.path(); }
    std::vector<IconFrame> iconFrames() const override;
    std::optional<DesktopItem> iconHit(Point point) const override;
    std::optional<std::filesystem::path> resolve(std::string_view title) const override;
    std::optional<std::string> setPosition(const std::string& name, Point centre) override;
    std::optional<Point> position(const std::string& name) const override;
    // The free grid slot nearest the point on its screen (else the main one); an item made since
    // the last listing is listed first.
    std::optional<std::string> placeNear(const std::string& name, Point target) override;
    Arrangement arrangement() const override { return Arrangement::notArranged; }
    void setNotArranged() override { }
    std::optional<IconPixels> iconPixels(const DesktopItem& item) const override;
    bool isOverWindow(Point point) const override;
    bool frontmost() const override;
    void closeFolderWindows(const std::string&) override { }

private:
    void changed();
    void keepPlaces(bool itemsChanged);
    DesktopIcon* find(const std::string& name);

    DesktopFolder m_folder;
    std::unique_ptr<DesktopPositions> m_positions;
    Services m_services;
    std::vector<DesktopIcon> m_icons;
    bool m_listed = false;
    bool m_listedOnce = false;
    std::optional<std::string> m_selected;
    std::uint64_t m_nextRevision = 1;
    std::uint64_t m_nextListener = 1;
    std::map<std::uint64_t, Listener> m_listeners;
};

}
