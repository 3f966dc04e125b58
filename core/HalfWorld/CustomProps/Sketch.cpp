/*
 * Sizes every per-pixel layer to the same width times height, all empty, with a negative dimension
 * taken as zero.
 */
#include "core/HalfWorld/CustomProps/Sketch.h"

#include <algorithm>

namespace dioravel {

Sketch::Sketch(int w, int h, PropMaterials materials)
    : w(std::max(w, 0))
    , h(std::max(h, 0))
    , mat(std::size_t(this->w) * std::size_t(this->h), -1)
    , tone(mat.size(), 0)
    , part(mat.size(), -1)
    , normal(mat.size())
    , detail(mat.size(), 0)
    , materials(std::move(materials))
{
}

}
