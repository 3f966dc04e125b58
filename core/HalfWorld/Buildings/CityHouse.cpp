/*
 * Paints a city building of two to nine floors as a pixel canvas plus glow points. The constructor
 * draws size, wall material and colours from the seed; painted() then works over one canvas:
 * facade, upper-floor windows, shop front, blade sign, roof and outline, later parts covering
 * earlier ones. Choices come either from the shared random stream, where an added or moved draw
 * changes what follows, or from Noise::hash on position and seed, which leaves the stream alone.
 * Parts append glow points to one list in paint order, and painted() cuts it at the end.
 */
#include "core/HalfWorld/Buildings/CurvedRoof.h"
#include "core/HalfWorld/Buildings/FacadeParts.h"
#include "core/HalfWorld/Buildings/Houses.h"
#include "core/HalfWorld/Judgement/WorldJudgement.h"
#include "core/Primitives/Noise.h"
#include "core/Primitives/SeededRNG.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace dioravel::Houses {

namespace {

// The values index materialColours, so the order here and the rows there must match.
enum Material { concrete,
    brick,
    stone,
    glass,
    render };

// Repeats act as weights: concrete and stone are drawn 2 times in 7, the others once.
constexpr std::array<Material, 7> materialDraws { concrete, concrete, brick, stone, stone, glass, render };
const std::array<std::vector<RGBA>, 5> materialColours { {
    { { 168, 164, 156, 255 }, { 184, 176, 164, 255 }, { 154, 152, 144, 255 } },
    { { 154, 84, 64, 255 }, { 138, 74, 58, 255 } },
    { { 208, 192, 160, 255 }, { 224, 216, 200, 255 }, { 200, 168, 136, 255 } },
    { { 90, 110, 132, 255 } },
    { { 106, 138, 122, 255 }, { 184, 122, 90, 255 } },
} };
constexpr std::array<RGBA, 6> neon { { { 255, 79, 168, 255 }, { 79, 230, 255, 255 }, { 255, 216, 74, 255 }, { 124, 255, 106, 255 },
    { 255, 106, 74, 255 }, { 180, 124, 255, 255 } } };
constexpr std::array<RGBA, 3> roofTiles { { { 70, 82, 94, 255 }, { 78, 90, 72, 255 }, { 106, 74, 58, 255 } } };
constexpr std::array<RGBA, 2> tankFinishes { { { 138, 106, 74, 255 }, { 184, 188, 192, 255 } } };
constexpr RGBA coolGlassTop { 216, 236, 240, 255 };
constexpr RGBA coolGlassBottom { 154, 200, 220, 255 };
constexpr RGBA airConBody { 200, 204, 208, 255 };
constexpr RGBA airConGrille { 122, 126, 132, 255 };
constexpr RGBA airConFan { 90, 94, 100, 255 };
constexpr RGBA lettersLit { 255, 248, 232, 255 };
constexpr RGBA lettersUnlit { 232, 228, 220, 255 };
constexpr RGBA shelf { 192, 122, 58, 255 };
constexpr RGBA doorGlassLit { 255, 244, 204, 255 };
constexpr RGBA doorGlassUnlit { 40, 54, 70, 255 };
constexpr RGBA bladeCase { 30, 26, 34, 255 };
constexpr RGBA bladeFaceLit { 42, 26, 42, 255 };
constexpr RGBA bracket { 42, 42, 42, 255 };
constexpr RGBA antennaLight { 255, 64, 64, 255 };
constexpr RGBA cityOutline { 22, 20, 28, 255 };
constexpr RGBA awningLight { 238, 232, 220, 255 };
// Windows stop adding points once the list holds 3, which leaves room under glowCap for the shop,
// lanterns and signs.
constexpr std::size_t windowGlowCap = 3;
constexpr std::size_t glowCap = 6;
const auto& lamp = glassLit;
const auto& dusk = glassDay;

class CityPainter {
public:
    CityPainter(std::int64_t seed, bool tall, const WorldPaintContext& paint)
        : m_paint(paint)
        , m_seed(seed)
        , m_tall(tall)
        , m_rng(std::uint64_t(seed) * 2654435769u + 57)
        , m_lit(litChance(m_paint.judgement.light))
        , m_east(m_paint.judgement.eastern)
    {
        if (tall) {
            // Even widths of 48 to 60 and 6 to 9 floors; the other branch gives 42 to 52 and 2 to
            // 4.
            m_width = 48 + 2 * int(m_rng.below(7));
            m_floors = 6 + int(m_rng.below(4));
        } else {
            m_width = 42 + 2 * int(m_rng.below(6));
            m_floors = 2 + int(m_rng.below(3));
        }
        m_material = materialDraws[std::size_t(m_rng.below(materialDraws.size()))];
        const std::vector<RGBA>& colours = materialColours[std::size_t(m_material)];
        // Glass has a single colour and takes it without a draw; giving it a second would shift
        // the later draws of glass buildings.
        m_wall = ramp(colours.size() == 1 ? colours[0] : colours[std::size_t(m_rng.below(colours.size()))], 6);
        m_curved = m_east && !tall && m_rng.realUpTo(0, 1) < 0.55;
        m_steel = ramp({ 58, 60, 68, 255 }, 5);
        // Upper floors take 13 rows and the ground floor 18. Two floors give m_height 31: walls on
        // rows 24 to 54, the ground floor starting at row 37, and 24 rows above kept for the roof.
        m_height = 13 * (m_floors - 1) + 18;
        m_ground = m_height + 6;
        m_canvas = std::make_shared<Canvas>(m_width + 20, m_height + 27);
    }

    PropArt painted()
    {
        facade();
        const bool ribbon = m_material == glass || m_rng.realUpTo(0, 1) < 0.3;
        // Floor f starts 13 * f rows above m_ground, so the highest begins at row 24, the top of
        // the wall. The second ledge row is the first row of the floor below; for f = 1 that is
        // m_ground, which shopFront() repaints.
        for (int f = 1; f < m_floors; ++f) {
            const int top = m_ground - 13 * f;
            m_canvas->hline(10, top + 12, m_width, m_wall[4]);
            m_canvas->hline(10, top + 13, m_width, m_wall[1]);
            if (ribbon)
                ribbonWindows(f, top);
            else
                framedWindows(top);
        }
        shopFront();
        bladeSign();
        if (m_curved)
            curvedTop();
        else
            flatTop();
        m_canvas->outline(cityOutline);
        // Keeps the first 6 in paint order: when 3 windows, the shop and two lanterns fill it, the
        // points of the blade sign and antenna are dropped.
        if (m_glow.size() > glowCap)
            m_glow.resize(glowCap);
        PropArt art(m_canvas, (m_width + 20) / 2, m_height + 23, { 0.25 * m_width, -3, 0.62 * m_width, 8 }, { double(m_width - 2), 22 });
        art.glow = std::move(m_glow);
        return art;
    }

private:
    double real() { return m_rng.realUpTo(0, 1); }
    const RGBA& neonDraw() { return neon[std::size_t(m_rng.below(neon.size()))]; }

    void facade()
    {
        Canvas& c = *m_canvas;
        for (int y = 24; y <= m_height + 23; ++y) {
            const int q = (y - 24) % 3;
            for (int j = 0; j < m_width; ++j) {
                const int x = 10 + j;
                if (m_material == brick) {
                    const int course = (y - 24) / 3;
                    // Odd courses shift by 3, half a brick: mortar columns are j = 5, 11, 17 in
                    // course 0 and j = 2, 8, 14 in course 1.
                    const int offset = 3 * (course % 2);
                    if (q == 2 || (j + offset) % 6 == 5) {
                        c.set(x, y, m_wall[1]);
                        continue;
                    }
                    // Hashed per brick, not per pixel, so a brick keeps one tone across its
                    // columns and both rows.
                    const bool dark = Noise::hash((j + offset) / 6, course, m_seed) < 0.3;
                    c.set(x, y, q == 0 ? m_wall[dark ? 3 : 4] : m_wall[dark ? 2 : 3]);
                    continue;
                }
                // Joint, speck and patch each take at most one step off, so the index stays within
                // 0 to 3 of the 6-step ramp.
                int index = 3;
                if ((m_material == stone && (q == 2 || j % 4 == 3)) || (m_material == glass && j % 8 == 7))
                    index = 2;
                if (Noise::hash(x, y, m_seed) < 0.05)
                    --index;
                if (Noise::value(0.25 * x, y / 9.0, m_seed + 1) > 0.78)
                    --index;
                c.set(x, y, m_wall[std::size_t(index)]);
            }
        }
        c.rect(10, 24, 2, m_height, m_wall[4]);
        c.rect(m_width + 7, 24, 3, m_height, m_wall[1]);
    }

    void ribbonWindows(int f, int top)
    {
        Canvas& c = *m_canvas;
        for (int x = 13; x <= m_width + 5; ++x) {
            // Columns between two mullions share one hash, so a pane is lit or dark as a whole and
            // no draw is used.
            const bool lit = m_lit > 0 && Noise::hash((x - 13) / 6, f, m_seed) < 0.8 * m_lit;
            for (int k = 3; k <= 9; ++k) {
                RGBA colour;
                // Unlit panes get slanted streaks that move one column right per row down. The +
                // 50 keeps the left side of % positive: the lowest case is 0 - 9 + 50 = 41.
                if ((x - 13) % 6 == 0)
                    colour = m_steel[2];
                else if (lit)
                    colour = lamp[k < 5 ? 2 : 3];
                else if (((x - 13) - k + 50) % 9 < 2)
                    colour = dusk[3];
                else
                    colour = dusk[k < 5 ? 1 : 2];
                c.set(x, top + k, colour);
            }
        }
        if (m_lit > 0 && m_glow.size() < windowGlowCap && real() < 0.5)
            m_glow.push_back({ m_width / 2 + 10, top + 6 });
    }

    void framedWindows(int top)
    {
        Canvas& c = *m_canvas;
        // At least 2, as the spacing divides by count - 1. For m_width 42 there are 3 windows at w
        // = 14, 28 and 43; the last frame ends at m_width + 6, just short of the wall's right edge
        // strip.
        const int count = std::max(2, (m_width - 6) / 10);
        for (int i = 0; i < count; ++i) {
            const int w = 14 + int(std::trunc(i * double(m_width - 13) / double(count - 1)));
            // The first draw settles whether the window is lit, the second which glass colours a
            // lit one shows; both are made for dark windows too.
            const double a = real();
            const double b = real();
            const bool lit = 0.75 * m_lit > a;
            if (lit)
                spill(c, w + 2.5, top + 7, 5, 0.25);
            c.rect(w - 1, top + 2, 7, 9, m_steel[1]);
            for (int k = 0; k <= 6; ++k) {
                for (int x = w; x <= w + 4; ++x) {
                    RGBA colour;
                    if (lit && b < 0.7)
                        colour = lamp[k < 2 ? 2 : 3];
                    else if (lit)
                        colour = coolGlassTop.mix(coolGlassBottom, k / 8.0);
                    else if (((x - w) - k + 20) % 6 < 2)
                        colour = dusk[3];
                    else
                        colour = dusk[k < 2 ? 1 : 2];
                    c.set(x, top + 3 + k, colour);
                }
            }
            if (lit && real() < 0.4) {
                c.hline(w, top + 3, 5, m_steel[2]);
                c.hline(w, top + 4, 5, m_steel[3]);
            }
            c.hline(w - 1, top + 11, 7, m_wall[4]);
            if (lit && m_glow.size() < windowGlowCap && real() < 0.25)
                m_glow.push_back({ w + 2, top + 6 });
            // The box takes columns w + 6 to w + 9 and is left out where it would reach the right
            // edge strip at m_width + 7.
            if (real() < 0.12 && w + 10 < m_width + 7) {
                c.rect(w + 6, top + 7, 4, 3, airConBody);
                c.hline(w + 6, top + 9, 4, airConGrille);
                c.set(w + 7, top + 8, airConFan);
            }
        }
    }

    void shopFront()
    {
        Canvas& c = *m_canvas;
        const int G = m_ground;
        const int W = m_width;
        c.rect(10, G, W, 3, m_steel[1]);
        c.hline(10, G, W, m_steel[3]);
        const RGBA signColour = neonDraw();
        const Ramp sign = ramp(m_lit == 0 ? signColour.mix({ 64, 64, 64, 255 }, 0.35) : signColour, 5);
        c.rect(13, G + 1, W - 7, 4, sign[1]);
        c.hline(13, G + 1, W - 7, sign[3]);
        for (int x = 16; x < W + 2; x += 4)
            c.rect(x, G + 2, 2, 2, m_lit > 0 ? lettersLit : lettersUnlit);
        // With m_lit at 0 a shop may still be lit by the draw, but it then adds no glow point.
        const bool shopLit = m_lit > 0 || real() < 0.3;
        for (int k = 0; k <= 10; ++k) {
            const int row = G + 6 + k;
            for (int x = 13; x <= W + 5; ++x) {
                const int j = x - 13;
                RGBA colour;
                if (j % 10 == 9)
                    colour = m_steel[1];
                else if (k == 8)
                    colour = shopLit ? shelf : m_steel[2];
                else if (shopLit)
                    colour = lamp[k < 3 ? 2 : 3];
                else
                    colour = dusk[k < 3 ? 1 : 2];
                if (k >= 7 && Noise::hash(x, row / 2, m_seed) < 0.18)
                    colour = neonDraw().mix({ 128, 96, 64, 255 }, 0.5);
                c.set(x, row, colour);
            }
        }
        c.rect(W / 2 + 7, G + 7, 7, 10, m_steel[1]);
        c.rect(W / 2 + 8, G + 8, 5, 9, shopLit ? doorGlassLit : doorGlassUnlit);
        c.hline(9, m_height + 23, W + 2, m_wall[2]);
        if (shopLit && m_lit > 0)
            m_glow.push_back({ W / 2 + 10, m_height + 17 });
        if (m_east && real() >= 0.5) {
            for (int x : { 15, W + 4 }) {
                PropArt::Point point = paperLantern(c, x, G + 7, m_lit > 0, lanternRed);
                if (m_lit > 0)
                    m_glow.push_back(point);
            }
        }
        const Ramp awning = ramp(neonDraw().mix({ 96, 96, 96, 255 }, 0.45), 5);
        for (int k = 0; k <= 3; ++k) {
            for (int x = 11; x <= W + 8; ++x) {
                // Stripes are 3 columns wide. The coloured ones take ramp steps 4, 3, 2 and 2 down
                // the four rows.
                if ((x / 3) % 2 == 0) {
                    c.set(x, G + 5 + k, k == 0 ? awning[4] : awning[std::size_t(3 - k / 2)]);
                } else {
                    RGBA light = awningLight.scaled(1 - 0.06 * k);
                    light.a = 255;
                    c.set(x, G + 5 + k, light);
                }
            }
        }
        eaveShadow(c, 11, W + 9, G + 9, 3, 0.3, m_paint);
    }

    void bladeSign()
    {
        if (!m_east && real() >= 0.4)
            return;
        // Takes 3 floors or more: 2 give m_height 31 and just 5 rows for the sign, 3 give 44 and
        // 18 rows.
        if (m_height - 26 < 14)
            return;
        Canvas& c = *m_canvas;
        const bool left = real() < 0.5;
        const int X = left ? 5 : m_width + 8;
        // 22 to 44 rows, cut to m_height - 26. With Y at most 34 the last row is then m_height + 7
        // at the lowest, just below the start of the shop front.
        const int n = std::min(22 + int(m_rng.below(23)), m_height - 26);
        const int Y = 28 + int(m_rng.below(7));
        const RGBA colour = neonDraw();
        const Ramp blade = ramp(m_lit == 0 ? colour.mix({ 96, 88, 88, 255 }, 0.45) : colour, 5);
        c.rect(X, Y, 7, n, bladeCase);
        c.rect(X + 1, Y + 1, 5, n - 2, m_lit > 0 ? bladeFaceLit : blade[1]);
        const std::size_t bright = m_lit > 0 ? 4 : 3;
        const std::size_t dim = m_lit > 0 ? 3 : 2;
        for (int gy = Y + 3; gy < Y + n - 5; gy += 5) {
            // Four glyph shapes from one hash: even or odd picks a middle stem or two side stems,
            // and 2 or 3 adds a lower bar. A sign of 18 rows holds two glyphs.
            const int glyph = int(4 * Noise::hash(gy, 1, m_seed));
            c.hline(X + 2, gy, 3, blade[bright]);
            if (glyph % 2 == 0) {
                c.vline(X + 3, gy, 3, blade[bright]);
            } else {
                c.vline(X + 2, gy, 3, blade[dim]);
                c.vline(X + 4, gy, 3, blade[dim]);
            }
            if (glyph >= 2)
                c.hline(X + 2, gy + 2, 3, blade[dim]);
        }
        if (m_lit > 0) {
            c.vline(X, Y, n, blade[3]);
            c.vline(X + 6, Y, n, blade[3]);
            m_glow.push_back({ X + 3, Y + n / 3 });
            m_glow.push_back({ X + 3, Y + 2 * n / 3 });
        }
        // Sits where the sign meets the wall: column 11 is the left sign's last, m_width + 8 the
        // right sign's first.
        c.rect(left ? 11 : m_width + 7, Y + 3, 2, 2, bracket);
    }

    void curvedTop()
    {
        const Ramp tiles = ramp(roofTiles[std::size_t(m_rng.below(roofTiles.size()))], 7);
        const Ramp ridge = ramp(tiles[1], 6);
        curvedRoof(*m_canvas, 10, m_width + 10, 24, 14, 6, 4, tiles, ridge, m_seed, m_paint);
        eaveShadow(*m_canvas, 10, m_width + 10, 27, 4, 0.4, m_paint);
    }

    void flatTop()
    {
        Canvas& c = *m_canvas;
        const int W = m_width;
        const Ramp roof = ramp(m_wall[2].mix({ 112, 116, 120, 255 }, 0.4), 6);
        for (int y = 15; y < 24; ++y)
            for (int x = 10; x < W + 10; ++x)
                c.set(x, y, Noise::hash(x, y, m_seed + 4) < 0.08 ? roof[1] : roof[2]);
        c.rect(10, 14, W, 2, m_wall[4]);
        c.rect(10, 22, W, 2, m_wall[4]);
        c.hline(10, 24, W, m_wall[1]);
        c.vline(10, 15, 9, m_wall[4]);
        c.vline(W + 9, 15, 9, m_wall[2]);
        if (m_tall || real() < 0.6) {
            // Left or right of the roof hut painted below: for m_width 42 the tank covers columns
            // 14 to 23 or 38 to 47, the hut 27 to 35.
            const int t = real() < 0.5 ? 14 : W - 4;
            const Ramp tank = ramp(tankFinishes[real() < 0.5 ? 0 : 1], 5);
            c.vline(t + 1, 19, 4, m_steel[0]);
            c.vline(t + 8, 19, 4, m_steel[0]);
            c.rect(t, 8, 10, 11, tank[2]);
            c.vline(t, 8, 11, tank[4]);
            c.vline(t + 9, 8, 11, tank[1]);
            for (int y : { 10, 13, 16 })
                c.hline(t, y, 10, tank[1]);
            c.rect(t + 1, 5, 8, 3, tank[3]);
            c.set(t + 4, 4, tank[1]);
        }
        c.rect(W / 2 + 6, 11, 9, 8, roof[3]);
        c.hline(W / 2 + 6, 11, 9, roof[5]);
        c.rect(W / 2 + 8, 15, 4, 4, m_steel[0]);
        // Painted after the tank, so the mast stands in front when the tank is on the right. Its
        // tip takes row 0, the top of the canvas.
        if (m_tall && real() < 0.6) {
            c.vline(W + 4, 1, 14, m_steel[1]);
            c.set(W + 4, 0, m_lit > 0 ? antennaLight : m_steel[2]);
            if (m_lit > 0)
                m_glow.push_back({ W + 4, 0 });
        }
    }

    // Held by reference and declared first: m_lit and m_east are initialised from it.
    const WorldPaintContext& m_paint;
    std::int64_t m_seed;
    bool m_tall;
    SeededRNG m_rng;
    double m_lit;
    bool m_east;
    int m_width = 0;
    int m_floors = 0;
    int m_height = 0;
    int m_ground = 0;
    Material m_material = concrete;
    bool m_curved = false;
    Ramp m_wall, m_steel;
    std::shared_ptr<Canvas> m_canvas;
    std::vector<PropArt::Point> m_glow;
};

}

PropArt city(std::int64_t seed, bool tall, const WorldPaintContext& paint)
{
    return CityPainter(seed, tall, paint).painted();
}

}
