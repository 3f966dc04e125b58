#pragma once

#include "platform/image/Image.h"
#include "platform/stage/Damage.h"
#include "platform/stage/Geometry.h"
#include "platform/stage/Uniforms.h"

#include <functional>
#include <span>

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
    // The art pixels to write, rows from the top, as boxes that do not overlap; the others of
    // target already hold the effect's output from an earlier frame and are to be left alone.
    std::span<const PixelBox> regions;
    // Whether target holds, in the regions too, what this effect wrote into it on the view's
    // last frame, and the source changed since only in the regions: pixels of the regions whose
    // output stays the same may then be left alone.
    bool targetHoldsLastOutput = false;
    // When target holds the last output: the pixels of source that may differ from the source of
    // the view's last frame, as boxes within the regions (none: source is as it was). The
    // regions reach further, as far as the effect reads around them.
    std::span<const PixelBox> sourceChanges {};
    // For an effect that `marksChanges`, when target holds its last output: the effect marks in
    // it (at least) the pixels of target whose value it changed, which alone are shown again.
    Damage* changes = nullptr;
};

// Runs once a frame over the composited art buffer: reads source, writes the context's regions of
// target (same size). Both are premultiplied. An effect that depends on neither time nor the
// view's place must give each pixel from the pixels of source within `reach` of it alone: it is
// then run only over the parts that changed and as far around them. One that does depend on them
// is run over the whole buffer on every frame, or, when it tells at which moments its output
// moves on, on those frames and only around the changes of the art between them.
struct PostEffect {
    using Function = std::function<void(const PostEffectContext&, const Image& source, Image& target)>;
    // Whether the output may differ between two times, for the same art and view.
    using TimeChanges = std::function<bool(double then, double now)>;

    Function function;
    Uniforms uniforms;
    bool dependsOnTimeOrCamera = true;
    // Empty: every change of time changes the output.
    TimeChanges timeChanges;
    // In art pixels.
    int reach = 0;
    // Whether the function marks the pixels it changed in the context's `changes`.
    bool marksChanges = false;
};

}
