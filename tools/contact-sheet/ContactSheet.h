#pragma once

#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Foundation/PropArt.h"
#include "core/Primitives/Canvas.h"

#include <functional>
#include <string>
#include <vector>

namespace dioravel {

// A development sheet of prop sprites for looking at: one band per palette (plain and snowy),
// every drawer in order on the band's ground colour, each standing on its soft shadow.
struct ContactSheet {
    struct Drawer {
        std::string name;
        std::function<PropArt(const PaintContext&)> draw;
    };
    struct Band {
        std::string name;
        Palette palette;
        bool snow;
    };

    std::vector<Drawer> drawers;
    std::vector<Band> bands;

    // The sheet at one canvas pixel per art pixel, each band painted with its own palette.
    Canvas render() const;
    // Every pixel repeated zoom times in each direction.
    static Canvas enlarged(const Canvas& canvas, int zoom);
};

// The flat props, in the order they appear on the sheet. Later kinds append their own lists.
std::vector<ContactSheet::Drawer> flatPropDrawers();

}
