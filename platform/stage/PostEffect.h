#pragma once

#include "platform/image/Image.h"
#include "platform/stage/Geometry.h"
#include "platform/stage/Uniforms.h"

#include <functional>

namespace dioravel {

// What the scene's post effect sees: the art buffer covers [left, left + width) x
// (top - height, top] in scene units, one pixel per unit, and the view shows `visible` of it.
struct PostEffectContext {
    // The scene's elapsed time.
    double time = 0;
    double left = 0;
    double top = 0;
    Rect visible;
    const Uniforms& uniforms;
};

// Runs over the whole composited art buffer: reads source, writes every pixel of target (same
// size). Both are premultiplied.
struct PostEffect {
    using Function = std::function<void(const PostEffectContext&, const Image& source, Image& target)>;

    Function function;
    Uniforms uniforms;
};

}
