/*
 * Draws the small pictures of the ambience pixel by pixel; the spawning and update code hands
 * these functions to m_art.frames to fill its frame sets. Shapes are written as letter grids, as
 * points and rows, or computed from a distance or a hash. The order of the canvases in a set
 * matters, because the update code picks poses by index. The pictures of one set share a size, so
 * a change of texture does not shift the creature.
 */
#include "core/HalfWorld/Ambient/HalfAmbience.h"

#include "core/Primitives/Noise.h"

#include <cmath>
#include <initializer_list>
#include <string_view>

namespace dioravel {

namespace {

using Pixels = std::initializer_list<std::pair<int, int>>;

void put(Canvas& canvas, Pixels pixels, RGBA colour)
{
    for (auto [x, y] : pixels)
        canvas.set(x, y, colour);
}

void row(Canvas& canvas, int y, int fromX, int toX, RGBA colour)
{
    for (int x = fromX; x <= toX; ++x)
        canvas.set(x, y, colour);
}

// A picture written as rows of letters; '.' is transparent, each letter a colour of the key.
Canvas grid(std::initializer_list<std::string_view> rows, std::initializer_list<std::pair<char, RGBA>> key)
{
    // The first row sets the width, so rows must not be empty and no line may be longer than the
    // first; a longer one would write into the next row.
    Canvas canvas(int(rows.begin()->size()), int(rows.size()));
    int y = 0;
    for (std::string_view line : rows) {
        for (int x = 0; x < int(line.size()); ++x) {
            for (auto [letter, colour] : key) {
                if (line[std::size_t(x)] == letter)
                    canvas.px[std::size_t(y) * std::size_t(canvas.width()) + std::size_t(x)] = colour;
            }
        }
        ++y;
    }
    return canvas;
}

// a to d colour the letters A to D in leporid, which lets rabbit and hare share the same drawings.
struct CritterColours {
    RGBA a, b, c, d;
};

constexpr CritterColours rabbitColours { { 90, 64, 48, 255 }, { 140, 106, 74, 255 }, { 26, 20, 24, 255 }, { 196, 165, 126, 255 } };
constexpr CritterColours hareColours { { 168, 180, 196, 255 }, { 238, 242, 246, 255 }, { 26, 20, 24, 255 }, { 255, 255, 255, 255 } };

std::vector<Canvas> leporid(const CritterColours& c)
{
    std::initializer_list<std::pair<char, RGBA>> key { { 'A', c.a }, { 'B', c.b }, { 'C', c.c }, { 'D', c.d } };
    // Order relied on by stepCritter: 1 is the leap, 0 the pose between leaps, and 0 and 2 take
    // turns at rest.
    return {
        grid({ ".....AB.", ".....AB.", ".....BBC", ".DDDBBBB", "DBBBBB..", ".BBBBB..", "..AAAA.." }, key),
        grid({ ".....A..", ".....AB.", ".....BBC", "BDDDBBBB", "BBBBBB..", "A.....A.", "........" }, key),
        grid({ "........", "....AB..", "....AB..", ".DDDBB..", ".BBBBBBC", ".BBBBBBB", "..AAAA.." }, key),
    };
}

std::vector<Canvas> deer()
{
    std::initializer_list<std::pair<char, RGBA>> key { { 'A', { 92, 60, 34, 255 } }, { 'B', { 154, 106, 62, 255 } },
        { 'C', { 26, 20, 24, 255 } }, { 'D', { 216, 184, 140, 255 } } };
    // 0 and 1 differ in the legs, and 2 has the head lowered; stepCritter shows 2 or 0 while the
    // deer rests.
    return {
        grid({ "..........A.A.", "...........BBC", "..........BBBB", "..........BB..", "..........BB..", ".DBBBBBBBBBB..",
                 "..BBBBBBBBB...", "..BBBBBBBBB...", "..BDDDDDDDB...", "...AA...AA....", "...AA...AA....", "...AA...AA....",
                 "...AA...AA...." },
            key),
        grid({ "..........A.A.", "...........BBC", "..........BBBB", "..........BB..", "..........BB..", ".DBBBBBBBBBB..",
                 "..BBBBBBBBB...", "..BBBBBBBBB...", "..BDDDDDDDB...", "..A..A.A..A...", "..A..A.A..A...", "..A..A.A..A...",
                 "..A..A.A..A..." },
            key),
        grid({ "..............", "..............", "..............", "..............", "..............", ".DBBBBBBBBB...",
                 "..BBBBBBBBBB..", "..BBBBBBBBBB..", "..BDDDDDDDBB..", "...AA...AA.BCB", "...AA...AA.BBB", "...AA...AA....",
                 "...AA...AA...." },
            key),
    };
}

std::vector<Canvas> duck()
{
    std::initializer_list<std::pair<char, RGBA>> key { { 'A', { 46, 107, 72, 255 } }, { 'B', { 232, 160, 48, 255 } },
        { 'C', { 138, 116, 88, 255 } }, { 'D', { 237, 232, 220, 255 } }, { 'E', { 232, 244, 255, 120 } } };
    // The second picture sets the duck one row lower while the pale bottom row stays put, which
    // makes it bob on the water.
    return {
        grid({ ".........", ".....AA..", ".....AAB.", "CCDDDCC..", ".CCCCCC..", ".........", "EE.....EE" }, key),
        grid({ ".........", ".........", ".....AA..", ".....AAB.", "CCDDDCC..", ".CCCCCC..", "EE.....EE" }, key),
    };
}

constexpr std::pair<RGBA, RGBA> butterflyPalettes[] = {
    { { 244, 241, 226, 255 }, { 201, 194, 168, 255 } },
    { { 242, 198, 74, 255 }, { 200, 150, 42, 255 } },
    { { 240, 169, 201, 255 }, { 192, 102, 143, 255 } },
    { { 157, 200, 234, 255 }, { 94, 142, 190, 255 } },
};

}

std::vector<Canvas> HalfAmbience::birdCanvases()
{
    constexpr RGBA ink { 43, 42, 51, 255 };
    Canvas up(5, 3), level(5, 3), down(5, 3);
    put(up, { { 0, 0 }, { 4, 0 }, { 1, 1 }, { 3, 1 }, { 2, 2 } }, ink);
    row(level, 1, 0, 4, ink);
    level.set(2, 2, ink);
    put(down, { { 1, 1 }, { 2, 1 }, { 3, 1 }, { 0, 2 }, { 2, 2 }, { 4, 2 } }, ink);
    // level comes twice so that the cycle passes through it on the way down and on the way up;
    // index 1 must stay level, as gliding birds use it.
    return { up, level, down, level };
}

std::vector<Canvas> HalfAmbience::hawkCanvases()
{
    constexpr RGBA dark { 58, 44, 34, 255 };
    constexpr RGBA light { 122, 90, 60, 255 };
    Canvas gliding(11, 4), up(11, 4);
    row(gliding, 1, 0, 10, dark);
    row(gliding, 2, 3, 7, light);
    put(gliding, { { 5, 0 }, { 5, 3 }, { 6, 3 } }, dark);
    put(up, { { 0, 0 }, { 1, 0 }, { 9, 0 }, { 10, 0 }, { 5, 3 } }, dark);
    row(up, 1, 2, 8, dark);
    row(up, 2, 4, 6, light);
    // Index 0 must be the gliding pose, which updateHawk holds between wing beats.
    return { gliding, up, gliding };
}

std::vector<Canvas> HalfAmbience::puffCanvases()
{
    Canvas puff(14, 14);
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 14; ++x) {
            double f = std::hypot(x - 6.5, y - 6.5) / 6.5;
            if (f >= 1)
                continue;
            bool upperLeft = (x - 6.5) + (y - 6.5) < -2;
            // Inside 0.7 of the radius the puff is nearly solid; beyond it a chequerboard thins
            // the edge. Pixels (1, 7) and (1, 6) both have f about 0.85, but the even sum gets
            // alpha 160 and the odd one 0.
            std::uint8_t alpha = f < 0.7 ? 230 : (x + y) % 2 == 0 ? 160
                                                                  : 0;
            RGBA colour = upperLeft ? RGBA { 246, 244, 238, alpha } : RGBA { 216, 214, 208, alpha };
            puff.px[std::size_t(y * 14 + x)] = colour;
        }
    }
    return { puff };
}

Canvas HalfAmbience::shadowCanvas(int width, int height)
{
    Canvas shadow(width, height);
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            // Pixel centres are scaled to the range -1 to 1 and tested against the unit circle. In
            // an 8 by 2 shadow a corner has u = -0.875 and v = -0.5, whose squares add up to about
            // 1.02, so the corners are cut; in a 4 by 2 one they give 0.81 and every pixel is
            // filled.
            double u = (i + 0.5 - width / 2.0) / (width / 2.0);
            double v = (j + 0.5 - height / 2.0) / (height / 2.0);
            if (u * u + v * v < 1)
                shadow.px[std::size_t(j * width + i)] = { 16, 20, 28, 255 };
        }
    }
    return shadow;
}

std::vector<Canvas> HalfAmbience::critterCanvases(Kind kind)
{
    switch (kind) {
    case Kind::rabbit:
        return leporid(rabbitColours);
    case Kind::hare:
        return leporid(hareColours);
    case Kind::deer:
        return deer();
    case Kind::duck:
        return duck();
    }
    return {};
}

Canvas HalfAmbience::ringCanvas()
{
    Canvas ring(11, 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 11; ++x) {
            double u = (x - 5) / 5.0;
            double v = (y - 2) * 0.5;
            double e = u * u + v * v;
            // Keeps a band around the ellipse and leaves the middle open: (5, 0) gives 1 and is
            // drawn, (2, 2) gives 0.36 and is not.
            if (e > 0.55 && e < 1.15)
                ring.px[std::size_t(y * 11 + x)] = { 230, 242, 255, 200 };
        }
    }
    return ring;
}

std::vector<Canvas> HalfAmbience::butterflyCanvases(int palette)
{
    // The remainder keeps the index within the four palettes: 5 picks entry 1.
    auto [wing, edge] = butterflyPalettes[std::size_t(palette) % std::size(butterflyPalettes)];
    constexpr RGBA body { 58, 46, 38, 255 };
    Canvas open(7, 5), closed(7, 5);
    for (int y = 0; y <= 1; ++y) {
        row(open, y, 0, 2, wing);
        row(open, y, 4, 6, wing);
    }
    for (int y = 2; y <= 3; ++y) {
        row(open, y, 1, 2, edge);
        row(open, y, 4, 5, edge);
    }
    for (int y = 0; y <= 2; ++y) {
        row(closed, y, 1, 2, wing);
        row(closed, y, 4, 5, wing);
    }
    for (int y = 1; y <= 3; ++y) {
        open.set(3, y, body);
        closed.set(3, y, body);
    }
    return { open, closed };
}

Canvas HalfAmbience::fireflyCanvas()
{
    Canvas firefly(5, 5);
    constexpr RGBA rings[] = { { 250, 255, 200, 255 }, { 200, 240, 96, 200 }, { 144, 208, 64, 70 } };
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            int d = std::abs(x - 2) + std::abs(y - 2);
            // d counts steps from the centre and is also the index into rings, so this test keeps
            // it within the three entries: (1, 1) has d = 2, while a corner has 4 and stays empty.
            if (d < 3)
                firefly.px[std::size_t(y * 5 + x)] = rings[d];
        }
    }
    return firefly;
}

std::vector<Canvas> HalfAmbience::dragonflyCanvases()
{
    constexpr RGBA body { 46, 127, 184, 255 };
    constexpr RGBA head { 28, 78, 112, 255 };
    constexpr RGBA wing { 216, 238, 255, 170 };
    Canvas up(7, 4), down(7, 4);
    // Loops over pointers, since a list of the canvases themselves would hold copies and leave up
    // and down without a body.
    for (Canvas* frame : { &up, &down }) {
        row(*frame, 2, 0, 5, body);
        frame->set(6, 2, head);
    }
    put(up, { { 2, 0 }, { 2, 1 }, { 4, 0 }, { 4, 1 } }, wing);
    put(down, { { 1, 3 }, { 2, 3 }, { 4, 3 }, { 5, 3 } }, wing);
    return { up, down };
}

Canvas HalfAmbience::shimmerCanvas()
{
    Canvas band(64, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Two seeds, because with one the drawn pixels would all hash below 0.35 and their
            // alpha would stay under 155. A second hash of 0.5 gives 120 + 50 = 170.
            if (Noise::hash(x, y, 311) < 0.35)
                band.set(x, y, { 255, 242, 214, std::uint8_t(120 + int(100 * Noise::hash(x, y, 7))) });
        }
    }
    return band;
}

Canvas HalfAmbience::tumbleweedCanvas()
{
    Canvas weed(9, 9);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            double d = std::hypot(x - 4.0, y - 4.0);
            // The rim between 3.5 and 4.4 is filled without gaps to keep the outline round, and
            // the hash thins the inside: (0, 4) at distance 4 is drawn, (0, 0) at about 5.7 is
            // not.
            if (d >= 4.4 || !(d > 3.5 || Noise::hash(x, y, 51) < 0.55))
                continue;
            weed.set(x, y, Noise::hash(x, y, 52) < 0.5 ? RGBA { 176, 138, 88, 255 } : RGBA { 122, 92, 56, 255 });
        }
    }
    return weed;
}

}
