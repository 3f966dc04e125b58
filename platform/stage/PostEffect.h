#pragma once

#include "platform/image/Image.h"
#include "platform/stage/Damage.h"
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
    // The art pixels to write, rows from the top; the others of target already hold the effect's
    // output from an earlier frame and are to be left alone.
    PixelBox region;
};

// Runs over the composited art buffer: reads source, writes the context's region of target (same
// size). Both are premultiplied. An effect that depends on neither time nor the view's place
// must give each pixel from the same pixel of source alone: it is then run only over the
// parts that changed. One that does depend on them is run over the whole buffer every frame.
struct PostEffect {
    using Function = std::function<void(const PostEffectContext&, const Image& source, Image& target)>;

    Function function;
    Uniforms uniforms;
    bool dependsOnTimeOrCamera = true;
};

}
