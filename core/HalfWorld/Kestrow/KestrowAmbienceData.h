#pragma once

#include "platform/stage/Geometry.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

// The campus analysed for its life, in map pixels (x right, y down): which 4 x 4 cells are
// footpaths, where lamps stand, which spots of the buildings are windows that light up at night
// (in three groups), where the tree crowns are, and each named building's rectangle. Made once,
// never changed.
struct KestrowAmbienceData {
    static constexpr int cell = 4;
    // Buildings of this area or more (map pixels) get no windows.
    static constexpr double windowlessArea = 400000;

    struct Window {
        Point at;
        int group = 0;
        friend bool operator==(const Window&, const Window&) = default;
    };

    // What one analysis reads: the picture (premultiplied RGBA rows from the top), a depth a pixel
    // (0 on the ground) and a walk byte a pixel (non-zero walkable), each w x h.
    struct Inputs {
        int width = 0;
        int height = 0;
        std::span<const std::uint8_t> pixels;
        std::span<const std::uint16_t> depth;
        std::span<const std::uint8_t> walk;
        std::vector<Point> crowns;
    };

    int cols = 0;
    int rows = 0;
    // cols x rows, row-major: 1 for a footpath cell.
    std::vector<std::uint8_t> path;
    // The footpath cells' indices, ascending.
    std::vector<std::int32_t> pathCells;
    // Cell centres.
    std::vector<Point> lamps;
    std::vector<Window> windows;
    std::vector<Point> crowns;
    // Top-left origin.
    std::map<std::string, Rect> buildings;

    bool isPath(int col, int row) const
    {
        return col >= 0 && row >= 0 && col < cols && row < rows && path[std::size_t(row) * std::size_t(cols) + std::size_t(col)] != 0;
    }

    // Footpaths are walkable ground (depth 0) of a mid-bright unsaturated grey, three of a cell's
    // four samples; lone cells and cells with one neighbour are cleaned away. A lamp stands on the
    // well-connected footpath cell nearest the middle of each 16 x 16 cell block. A building's
    // windows are its raised pixels that look lit (bright orange) or darker than both neighbours
    // two pixels aside; a third of the dark ones are kept, in one of three groups drawn from its
    // name. Inputs whose sizes do not match give no cells, lamps or windows.
    static KestrowAmbienceData analyse(const Inputs& inputs, std::map<std::string, Rect> buildings);

    // The rectangles of "buildings.json" in the folder (a name given twice keeps the later one);
    // empty, with a line naming the file and what is wrong, when it is missing or bad.
    static std::map<std::string, Rect> readBuildings(const std::filesystem::path& folder);
};

}
