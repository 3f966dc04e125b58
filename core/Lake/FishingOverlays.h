#pragma once

#include "core/Lake/FishingOverlay.h"
#include "platform/image/Image.h"
#include "platform/runloop/RandomSource.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dioravel {

// The fishing layers of every screen. Every drawing takes global points (y up) and repeats on each
// screen's layer in its own coordinates, so a drawing near a screen's edge goes on over the
// neighbouring screen; a patch lies on the one screen that holds its centre. Main thread only.
class FishingOverlays {
public:
    static constexpr Color lineColour { 0.96, 0.91, 0.82, 0.9 };
    static constexpr Color hookColour { 0.85, 0.85, 0.83, 1 };

    struct Services {
        // The time the layers' animations run on.
        std::function<double()> now;
        // A file's drawn icon, for the ghost.
        std::function<Image(const std::filesystem::path& file)> fileIcon;
        // The draws of the splashes and rings; null takes a system source of the set's own. Must
        // outlive the set.
        RandomSource* random = nullptr;
    };

    // The lake painting's pixel grid in global points: one painting pixel, and the painting's
    // bottom-left corner.
    struct Grid {
        double pixel = 4;
        Point origin;
    };

    FishingOverlays(const std::vector<Screen>& screens, Services services);

    // Whether a screen frame holds a point: its left and bottom edges do, its right and top not.
    static bool holds(const Rect& frame, Point p)
    {
        return p.x >= frame.minX() && p.x < frame.maxX() && p.y >= frame.minY() && p.y < frame.maxY();
    }

    const std::vector<std::unique_ptr<FishingOverlay>>& overlays() const { return m_overlays; }
    Grid grid;
    Size ghostSize { 64, 64 };

    void show();
    void hide();
    // Hides the line and the ghost, drops the ghost's picture and every patch; the layers stay shown.
    void clear();
    // The polyline (rod tip first) as a pixel line on the grid, with a hook at its end when asked;
    // nothing changes when it cannot be drawn.
    void drawLine(std::span<const Point> points, bool hook);
    void hideLine();
    void splash(Point at);
    // The file's icon at `size` (64 x 64 when 8 points wide or less) with its name below.
    void setGhost(const std::filesystem::path& file, const std::string& name, Size size);
    // The given picture at `size`, shifted by `offset` from the ghost's place.
    void setExactGhost(const Image& image, Size size, Point offset);
    // The ghost at a global point, turned and scaled, shown.
    void placeGhost(Point at, double rotation, double scale, double alpha = 1);
    // A pulsing frame around a folder's icon, 1.7 s in all.
    void highlight(const Rect& folder);
    // Shows, moves or (without a rectangle) removes the patch of that id.
    void setPatch(const TexturePtr& texture, Color color, std::optional<Rect> rect, const std::string& id);

private:
    Services m_services;
    std::unique_ptr<RandomSource> m_ownRandom;
    RandomSource& m_random;
    std::vector<std::unique_ptr<FishingOverlay>> m_overlays;
};

}
