/*
 * Keeps a desktop in memory: one list of icon frames backs hit tests, position queries and moves,
 * so a place set through setPosition shows in later answers. The non-const overrides add a line to
 * calls, while the const queries leave no trace there. The public fields are plain data that a
 * test may change between calls.
 */
#pragma once

// A Desktop host whose icons, answers and failures a test sets; it records what is asked of it.

#include "platform/desktop/DesktopHost.h"

#include <map>
#include <set>

namespace dioravel::test {

class ScriptedDesktopHost final : public DesktopHost {
public:
    explicit ScriptedDesktopHost(std::filesystem::path folder)
        : m_folder(std::move(folder))
    {
    }

    // Scripted state.
    std::vector<IconFrame> frames;
    bool isAvailable = true;
    bool isFrontmost = true;
    std::vector<Rect> windows;
    // setPosition answers these texts for these names.
    std::map<std::string, std::string> positionFailures;
    std::optional<IconPixels> pixels;
    // What was asked.
    std::vector<std::string> calls;

    // Moves the named icon, or adds it when no frame has that name. The frame is a 64 by 64 square
    // around the centre: a centre of (100, 100) gives a frame from 68 to 132 both ways. Nothing
    // goes into calls, so a test can lay out icons without touching the log.
    void place(const std::string& name, Point centre)
    {
        Rect frame { centre.x - 32, centre.y - 32, 64, 64 };
        for (IconFrame& icon : frames) {
            if (icon.name == name) {
                icon.frame = frame;
                return;
            }
        }
        frames.push_back({ name, frame });
    }

    bool available() const override { return isAvailable; }
    const std::filesystem::path& folder() const override { return m_folder; }
    std::vector<IconFrame> iconFrames() const override { return frames; }
    std::optional<DesktopItem> iconHit(Point point) const override
    {
        // Goes from last to first, so where frames overlap the icon added later wins.
        for (auto icon = frames.rbegin(); icon != frames.rend(); ++icon) {
            if (inside(icon->frame, point))
                return DesktopItem { icon->name, icon->frame, m_folder / icon->name };
        }
        return std::nullopt;
    }
    std::optional<std::filesystem::path> resolve(std::string_view title) const override
    {
        // Refuses titles that would not name a direct child of the folder, such as "a/b" or "..".
        // Whether the entry exists is not looked at.
        if (title.empty() || title == "." || title == ".." || title.find('/') != std::string_view::npos)
            return std::nullopt;
        return m_folder / std::string(title);
    }
    std::optional<std::string> setPosition(const std::string& name, Point centre) override
    {
        // Recorded before the failure lookup, so a refused move is still in calls although the
        // icon stays where it was.
        calls.push_back("setPosition " + name);
        if (auto failure = positionFailures.find(name); failure != positionFailures.end())
            return failure->second;
        place(name, centre);
        return std::nullopt;
    }
    std::optional<Point> position(const std::string& name) const override
    {
        for (const IconFrame& icon : frames) {
            if (icon.name == name)
                return Point { icon.frame.midX(), icon.frame.midY() };
        }
        return std::nullopt;
    }
    Arrangement arrangement() const override { return m_arrangement; }
    void setNotArranged() override
    {
        calls.push_back("setNotArranged");
        m_arrangement = Arrangement::notArranged;
    }
    void arrange() { m_arrangement = Arrangement::arranged; }
    std::optional<IconPixels> iconPixels(const DesktopItem&) const override { return pixels; }
    bool isOverWindow(Point point) const override
    {
        for (const Rect& window : windows) {
            if (inside(window, point))
                return true;
        }
        return false;
    }
    bool frontmost() const override { return isFrontmost; }
    void closeFolderWindows(const std::string& name) override { calls.push_back("closeFolderWindows " + name); }

private:
    static bool inside(const Rect& rect, Point point)
    {
        // The lower edges count and the upper ones do not, so frames side by side never share a
        // point: with frames from 0 to 64 and from 64 to 128, x = 64 belongs to the second alone.
        return point.x >= rect.minX() && point.x < rect.maxX() && point.y >= rect.minY() && point.y < rect.maxY();
    }

    std::filesystem::path m_folder;
    Arrangement m_arrangement = Arrangement::notArranged;
};

}
