#pragma once

#include "core/HalfWorld/Foundation/Palette.h"
#include "core/Primitives/RGBA.h"

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

// One named material of a drawn prop: five shades from darkest to brightest, 2 the base.
struct PropMaterial {
    enum class Texture { none,
        stone,
        brick,
        wood,
        leaf,
        shiny,
        water,
        soft };

    std::string name;
    std::array<RGBA, 5> ramp;
    Texture texture = Texture::none;
    bool emissive = false;
};

// The 29 materials a drawing reply may name, coloured from one world's palette, so that a drawn
// prop takes on the look of the world it stands in.
struct PropMaterials {
    static constexpr std::size_t count = 29;

    explicit PropMaterials(const Palette& palette);

    std::vector<PropMaterial> list; // "stone" first, "glow" last
    std::map<std::string, int, std::less<>> index;
    RGBA ink; // the outline colour of the finished prop

    struct Found {
        int material;
        int tone; // -1 darker, 0 plain, +1 lighter
        friend bool operator==(Found, Found) = default;
    };
    // A material name as a reply writes it ("stone:dark", "Leaves", "pink:light"); anything
    // unknown is plain stone.
    Found lookup(std::string_view name) const;
};

}
