/*
 * Paints the avatar from filled rectangles and single pixels, back to front: legs, tunic, arms,
 * hood, face or back of the head, then the outline. A later fill covers an earlier one, so the
 * order of the steps is part of the picture. The frame number only shifts parts by a pixel, and
 * frames() turns the canvases into textures.
 */
#include "core/HalfWorld/Scene/PlayerArt.h"

namespace dioravel::PlayerArt {

namespace {

constexpr RGBA outline { 31, 26, 36, 255 };
constexpr RGBA hood { 47, 59, 74, 255 };
constexpr RGBA hoodLight { 69, 86, 106, 255 };
constexpr RGBA skin { 240, 200, 160, 255 };
constexpr RGBA dark { 42, 34, 48, 255 };
constexpr RGBA tunicLight { 240, 165, 72, 255 };
constexpr RGBA tunic { 217, 131, 44, 255 };
constexpr RGBA tunicShade { 166, 93, 31, 255 };
constexpr RGBA belt { 91, 63, 42, 255 };
constexpr RGBA buckle { 216, 180, 90, 255 };
constexpr RGBA trousers { 59, 52, 70, 255 };
constexpr double shade = 0.8;

// Inclusive ranges, as the art is described.
void fill(Canvas& canvas, int x0, int x1, int y0, int y1, RGBA colour)
{
    // Both ends count: columns 5 to 6 make a width of 2, and x0 == x1 fills a single column.
    canvas.rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1, colour);
}

}

Canvas draw(Facing facing, int frame)
{
    Canvas canvas(width, height);
    const RGBA brim = hood.scaled(shade);
    const RGBA farLeg = trousers.scaled(shade);
    // Head and upper body sink one pixel in the two step frames. The tunic's lower edge stays at
    // row 16, so it gets shorter rather than sliding down over the legs.
    const int b = frame == 1 || frame == 2 ? 1 : 0;
    const int top = 10 + b;
    const bool side = isHorizontal(facing);

    if (!side) {
        // Frame 1 lifts the leg in columns 5 and 6 from rows 16-18 to 15-17, its shoe with it;
        // frame 2 does the same to the other.
        int liftLeft = frame == 1 ? 1 : 0;
        int liftRight = frame == 2 ? 1 : 0;
        fill(canvas, 5, 6, 16 - liftLeft, 18 - liftLeft, trousers);
        fill(canvas, 5, 6, 19 - liftLeft, 19 - liftLeft, dark);
        fill(canvas, 9, 10, 16 - liftRight, 18 - liftRight, trousers);
        fill(canvas, 9, 10, 19 - liftRight, 19 - liftRight, dark);
    } else {
        // Seen from the side the legs move in opposite directions: in frame 1 the near leg goes to
        // columns 5-6 and the far one to 9-10.
        int a = frame == 1 ? -1 : frame == 2 ? 1
                                             : 0;
        int v = -a;
        fill(canvas, 6 + a, 7 + a, 16, 18, trousers);
        fill(canvas, 8 + v, 9 + v, 16, 18, farLeg);
        fill(canvas, 6 + a, 8 + a, 19, 19, dark);
        fill(canvas, 8 + v, 10 + v, 19, 19, dark);
    }

    fill(canvas, 4, 11, top, 16, tunic);
    fill(canvas, 4, 4, top, 16, tunicLight);
    fill(canvas, 11, 11, top, 16, tunicShade);
    fill(canvas, 4, 11, top + 4, top + 4, belt);
    canvas.set(facing == Facing::left ? 5 : 10, top + 4, buckle);

    if (!side) {
        // The arm across from the lifted leg hangs a pixel lower, so arms and legs alternate.
        int dropRight = frame == 1 ? 1 : 0;
        int dropLeft = frame == 2 ? 1 : 0;
        fill(canvas, 3, 3, top + 1 + dropLeft, top + 4 + dropLeft, tunicShade);
        canvas.set(3, top + 5 + dropLeft, skin);
        fill(canvas, 12, 12, top + 1 + dropRight, top + 4 + dropRight, tunicShade);
        canvas.set(12, top + 5 + dropRight, skin);
    } else {
        int v = frame == 1 ? 1 : frame == 2 ? -1
                                            : 0;
        // The arm swings against the near leg: facing left in frame 1 it starts at column 9 while
        // that leg moves back to 5.
        int c = (facing == Facing::left ? 8 : 6) + v;
        fill(canvas, c, c + 1, top + 1, top + 4, tunicShade);
        canvas.set(c, top + 5, skin);
    }

    fill(canvas, 3, 12, 3 + b, 9 + b, hood);
    fill(canvas, 4, 11, 2 + b, 2 + b, hood);
    fill(canvas, 4, 6, 3 + b, 3 + b, hoodLight);

    switch (facing) {
    case Facing::down:
        fill(canvas, 5, 10, 5 + b, 9 + b, skin);
        canvas.set(6, 7 + b, dark);
        canvas.set(9, 7 + b, dark);
        // Must follow the skin, whose top row it replaces with the hood's shaded edge.
        fill(canvas, 5, 10, 5 + b, 5 + b, brim);
        break;
    case Facing::up:
        fill(canvas, 8, 8, 4 + b, 9 + b, hoodLight);
        // Brings the hood one row down over the top of the tunic, also covering the last pixel of
        // the light seam.
        fill(canvas, 5, 10, top - 1, top, hood);
        break;
    case Facing::left:
        fill(canvas, 4, 7, 5 + b, 9 + b, skin);
        canvas.set(5, 7 + b, dark);
        fill(canvas, 12, 13, 5 + b, 8 + b, hood);
        break;
    case Facing::right:
        fill(canvas, 8, 11, 5 + b, 9 + b, skin);
        canvas.set(10, 7 + b, dark);
        fill(canvas, 2, 3, 5 + b, 8 + b, hood);
        break;
    }
    // Comes last so that it works on the finished silhouette.
    canvas.outline(outline);
    return canvas;
}

std::array<std::vector<TexturePtr>, 4> frames()
{
    std::array<std::vector<TexturePtr>, 4> all;
    for (int f = 0; f < 4; ++f) {
        for (int frame = 0; frame < 3; ++frame)
            all[std::size_t(f)].push_back(Texture::make(draw(Facing(f), frame).image()));
    }
    return all;
}

}
