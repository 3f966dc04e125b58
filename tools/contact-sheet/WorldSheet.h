#pragma once

#include "core/Primitives/Canvas.h"

#include <string>
#include <vector>

namespace dioravel {

// A development sheet of world pictures for comparing them by eye: the pictures in a grid on a
// dark ground, each with its name lettered under it.
struct WorldSheet {
    struct Picture {
        std::string name;
        Canvas canvas;
    };

    std::vector<Picture> pictures;
    int columns = 3;

    Canvas render() const;
};

}
