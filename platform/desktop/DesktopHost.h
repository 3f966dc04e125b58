#pragma once

#include "platform/desktop/DesktopItem.h"
#include "platform/image/Image.h"
#include "platform/stage/Geometry.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

// One icon as the Desktop shows it: the item's name and its icon square (global points, y up).
struct IconFrame {
    std::string name;
    Rect frame;

    friend bool operator==(const IconFrame&, const IconFrame&) = default;
};

// An icon's picture as on screen, with the rectangle it covers (global points, y up).
struct IconPixels {
    Image image;
    Rect rect;
};

// Whether the Desktop keeps its icons sorted, which would undo a position set by an errand.
enum class Arrangement {
    notArranged,
    arranged,
};

// Everything errands ask of the Desktop: its icons and their frames, positions, pictures, and
// whether a point is covered by a window. Main thread only.
class DesktopHost {
public:
    virtual ~DesktopHost() = default;

    // Whether the Desktop can be read at all.
    virtual bool available() const = 0;
    virtual const std::filesystem::path& folder() const = 0;

    // In listing order; with two icons on one spot the later one is on top.
    virtual std::vector<IconFrame> iconFrames() const = 0;
    // The item whose icon (or label) is under the point, the topmost one; nothing over empty Desktop.
    virtual std::optional<DesktopItem> iconHit(Point point) const = 0;
    // The Desktop's file for an icon title; only direct children.
    virtual std::optional<std::filesystem::path> resolve(std::string_view title) const = 0;

    // Puts the item's icon centre at the point and keeps it there; an error text when it cannot.
    virtual std::optional<std::string> setPosition(const std::string& name, Point centre) = 0;
    virtual std::optional<Point> position(const std::string& name) const = 0;
    // Puts a new item's icon at a free place near the point and keeps it there; a Desktop without
    // a grid puts it at the point.
    virtual std::optional<std::string> placeNear(const std::string& name, Point target) { return setPosition(name, target); }
    virtual Arrangement arrangement() const = 0;
    virtual void setNotArranged() = 0;

    virtual std::optional<IconPixels> iconPixels(const DesktopItem& item) const = 0;
    // Whether an ordinary window covers the point.
    virtual bool isOverWindow(Point point) const = 0;
    // Whether the Desktop is the active place: no other window has the focus.
    virtual bool frontmost() const = 0;
    // Closes the windows a double-click on the folder opened; ours opens none an errand consumed.
    virtual void closeFolderWindows(const std::string& name) = 0;
};

}
