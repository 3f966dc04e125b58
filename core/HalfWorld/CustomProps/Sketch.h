#pragma once

#include "core/HalfWorld/CustomProps/PropMaterials.h"

#include <map>
#include <optional>
#include <vector>

namespace dioravel {

// A surface direction: x right, y down, z toward the viewer.
struct Normal {
    float x = 0;
    float y = 0;
    float z = 1;
    friend bool operator==(Normal, Normal) = default;
};

// A drawn prop between its reply and its finished pixels: per pixel (row-major, row 0 at the top)
// a material, a tone, the part that painted it, maybe a surface normal, and whether it is a small
// detail the finisher must keep.
struct Sketch {
    Sketch(int w, int h, PropMaterials materials);

    int w;
    int h;
    std::vector<int> mat; // index into materials.list; -1 empty
    std::vector<int> tone; // -1 darker, 0 plain, +1 lighter
    std::vector<int> part; // -1 none
    std::vector<std::optional<Normal>> normal;
    std::vector<char> detail;
    std::map<int, int> partOrder; // a part with a larger key lies in front
    PropMaterials materials;

    std::size_t at(int x, int y) const { return std::size_t(y) * std::size_t(w) + std::size_t(x); }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    bool filled(int x, int y) const { return inside(x, y) && mat[at(x, y)] >= 0; }
};

}
