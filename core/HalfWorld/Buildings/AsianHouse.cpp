/*
 * Paints a one- or two-storey timber-framed house with curved roofs as a pixel canvas plus glow
 * points. The constructor draws the size, storeys and colours from the seed, then painted() lays
 * the parts over one another: stone base, ground storey, roof or roofs, eave shadow, lanterns,
 * outline. Walls are made by storey(), which calls doorway() for one bay of the ground floor. They
 * share one canvas, one glow list and one random stream, so adding, removing or moving a draw
 * changes what later draws give for the same seed.
 */
#include "core/HalfWorld/Buildings/CurvedRoof.h"
#include "core/HalfWorld/Buildings/FacadeParts.h"
#include "core/HalfWorld/Buildings/Houses.h"
#include "core/HalfWorld/Buildings/WallTextures.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/Primitives/SeededRNG.h"

#include <array>

namespace dioravel::Houses {

namespace {

constexpr std::array<RGBA, 4> asianRoofColours { { { 70, 82, 94, 255 }, { 62, 74, 86, 255 }, { 78, 90, 72, 255 }, { 106, 74, 58, 255 } } };
constexpr std::array<RGBA, 3> timberColours { { { 74, 46, 34, 255 }, { 58, 42, 36, 255 }, { 90, 54, 36, 255 } } };
constexpr std::array<RGBA, 3> curtainColours { { { 46, 62, 106, 255 }, { 106, 42, 42, 255 }, { 46, 74, 58, 255 } } };
constexpr RGBA openDoorLit { 201, 130, 46, 255 };
constexpr RGBA openDoorDark { 30, 26, 30, 255 };
constexpr RGBA crest { 240, 236, 224, 255 };
constexpr RGBA asianOutline { 26, 20, 24, 255 };
constexpr RGBA ridgeTint { 32, 36, 42, 255 };
// The least bay width: a wall of 28 or more columns is cut into width / 14 bays, so 64 columns
// give 4 bays of 16.
constexpr int bayWidth = 14;

class AsianPainter {
public:
    AsianPainter(std::int64_t seed, bool townhouse, const WorldPaintContext& paint)
        : m_paint(paint)
        , m_seed(seed)
        , m_rng(std::uint64_t(seed) * 2654435769u + 31)
        , m_lit(litChance(m_paint.judgement.light))
    {
        if (townhouse) {
            m_width = 48 + 2 * int(m_rng.below(5));
            m_storeys = 2;
        } else {
            m_width = 64 + 2 * int(m_rng.below(7));
            m_storeys = m_rng.realUpTo(0, 1) < 0.35 ? 2 : 1;
        }
        m_roof = ramp(asianRoofColours[std::size_t(m_rng.below(asianRoofColours.size()))], 7);
        m_ridge = ramp(m_roof[2].mix(ridgeTint, 0.3), 6);
        m_timber = ramp(timberColours[std::size_t(m_rng.below(timberColours.size()))], 6);
        m_lacquer = ramp(RGBA { 168, 52, 42, 255 }.mix(m_paint.palette.banner, 0.3), 6);
        m_plaster = ramp({ 237, 230, 214, 255 }, 6);
        m_stone = ramp(m_paint.palette.stone, 6);
        m_post = m_rng.realUpTo(0, 1) < 0.5 ? &m_lacquer : &m_timber;
        // The walls span columns 23 ..< m_width + 23, leaving 23 free on both sides; one storey
        // gives 61 rows, two give 87.
        m_canvas = std::make_shared<Canvas>(m_width + 46, 26 * m_storeys + 35);
    }

    PropArt painted()
    {
        Canvas& c = *m_canvas;
        const int W = m_width;
        const int r = 26 * m_storeys;
        masonry(c, m_stone, 20, W + 26, r + 27, r + 32, 4, m_seed);
        storey(23, W + 23, r + 27, 17, true);
        if (m_storeys == 1) {
            curvedRoof(c, 23, W + 23, r + 9, 18, 9, 6, m_roof, m_ridge, m_seed, m_paint);
        } else {
            const int inset = W / 6;
            // The upper storey is painted once under the pent roof and again over it. The first
            // painting is hidden, so its glow points would mark windows that show dark.
            const std::size_t shownGlow = m_glow.size();
            storey(23 + inset, W + 23 - inset, r + 7, 16, false);
            m_glow.resize(shownGlow);
            curvedRoof(c, 23, W + 23, r + 9, 9, 9, 4, m_roof, m_ridge, m_seed, m_paint);
            storey(23 + inset, W + 23 - inset, r + 7, 16, false);
            curvedRoof(c, 23 + inset, W + 23 - inset, r - 9, 14, 7, 5, m_roof, m_ridge, m_seed + 1, m_paint);
        }
        eaveShadow(c, 23, W + 23, r + 12, 5, 0.4, m_paint);
        // A house with lights skips the 0.6 draw, as || stops at its first true side. Once this
        // passes, the two ends draw separately for a lantern.
        if (m_lit > 0 || m_rng.realUpTo(0, 1) < 0.6) {
            for (int x : { 25, W + 20 }) {
                if (m_rng.realUpTo(0, 1) >= 0.8)
                    continue;
                PropArt::Point point = paperLantern(c, x, r + 14, m_lit > 0, lanternRed);
                if (m_lit > 0)
                    m_glow.push_back(point);
            }
        }
        c.outline(asianOutline);
        PropArt art(m_canvas, (W + 46) / 2, r + 30, { 0.2 * W, -3, 0.66 * W, 8 }, { double(W - 2), 22 });
        // Empties m_glow and shares m_canvas with the result, so a painter is good for one call.
        art.glow = std::move(m_glow);
        return art;
    }

private:
    // Plastered wall between posts over columns x0 ..< x1 and rows base - height ..< base, one
    // door or window per bay.
    void storey(int x0, int x1, int base, int height, bool ground)
    {
        Canvas& c = *m_canvas;
        const int top = base - height;
        const int width = x1 - x0;
        plaster(c, m_plaster, x0, x1, top, base, m_seed + base);
        const int bays = width >= 2 * bayWidth ? width / bayWidth : 2;
        const double step = double(width) / bays;
        for (int b = 0; b < bays; ++b) {
            // Both edges are truncated from the same step, so neighbouring bays meet without gaps:
            // 76 columns in 5 bays of 15.2 start at 0, 15, 30, 45 and 60.
            const int xa = x0 + int(b * step);
            const int xb = x0 + int((b + 1) * step);
            const bool lit = m_lit > m_rng.realUpTo(0, 1);
            const int wx = xa + 3;
            // Three columns on the left hold the post and frame, two on the right the frame and a
            // strip of plaster: a 16-wide bay keeps 11 for the opening.
            const int inner = xb - xa - 5;
            if (ground && b == bays / 2) {
                doorway(wx, inner, base, lit);
            } else {
                const auto& panes = lit ? litPanes : paperPanes;
                const RGBA bar = lit ? m_timber[1] : m_timber[2];
                const int windowTop = ground ? base - 15 : top + 4;
                const int rows = ground ? 12 : 8;
                const int paleBelow = ground ? 4 : 2;
                for (int j = 0; j < rows; ++j)
                    for (int i = 0; i < inner; ++i)
                        c.set(wx + i, windowTop + j, i % 3 == 0 || j % 4 == 0 ? bar : panes[i < inner / 2 && j > paleBelow ? 1 : 0]);
                c.hline(wx, windowTop, inner, m_timber[1]);
                c.vline(wx - 1, windowTop, rows, m_timber[3]);
                c.vline(wx + inner, windowTop, rows, m_timber[1]);
                c.hline(wx - 1, windowTop + rows, inner + 2, m_timber[2]);
                if (ground) {
                    c.rect(xa + 2, base - 3, xb - xa - 3, 3, m_timber[2]);
                    c.hline(xa + 2, base - 3, xb - xa - 3, m_timber[3]);
                }
                // The list is shared by the storeys: ground windows stop adding at 3 points, upper
                // ones at 4. The doorway adds its point without this test.
                if (lit && m_glow.size() <= (ground ? 2u : 3u))
                    m_glow.push_back({ (xa + xb) / 2, ground ? base - 9 : top + 8 });
            }
            c.rect(xa, top, 2, height, (*m_post)[2]);
            c.vline(xa, top, height, (*m_post)[4]);
        }
        // Bays paint just their left post, so the wall's right end needs its own; the beam comes
        // last and covers the post heads.
        c.rect(x1 - 2, top, 2, height, (*m_post)[1]);
        c.rect(x0, top, width, 2, m_timber[2]);
        c.hline(x0, top, width, m_timber[3]);
    }

    // An open doorway with a slit cloth curtain and its crest.
    void doorway(int wx, int width, int base, bool lit)
    {
        Canvas& c = *m_canvas;
        c.rect(wx, base - 15, width, 15, lit ? openDoorLit : openDoorDark);
        const Ramp curtain = ramp(curtainColours[std::size_t(m_rng.below(curtainColours.size()))], 5);
        // Below its top two rows the cloth leaves out the columns that are multiples of strip, so
        // the doorway colour shows as slits: width 11 gives strip 3 and slits at 0, 3, 6 and 9.
        const int strip = width >= 9 ? width / 3 : 3;
        for (int y = base - 15; y < base - 8; ++y)
            for (int i = 0; i < width; ++i)
                if (y < base - 13 || i % strip != 0)
                    c.set(wx + i, y, i == 0 ? curtain[3] : curtain[2]);
        c.rect(wx + width / 2 - 1, base - 13, 2, 2, crest);
        if (lit)
            m_glow.push_back({ wx + width / 2, base - 6 });
    }

    // Held by reference: the context must outlive the painter. Declared first because the m_lit
    // initializer reads it.
    const WorldPaintContext& m_paint;
    std::int64_t m_seed;
    SeededRNG m_rng;
    double m_lit;
    int m_width = 0;
    int m_storeys = 1;
    Ramp m_roof, m_ridge, m_timber, m_lacquer, m_plaster, m_stone;
    // Points at m_lacquer or m_timber of this same object, so a copied painter would still point
    // into the old one.
    const Ramp* m_post = nullptr;
    std::shared_ptr<Canvas> m_canvas;
    std::vector<PropArt::Point> m_glow;
};

}

PropArt asian(std::int64_t seed, bool townhouse, const WorldPaintContext& paint)
{
    return AsianPainter(seed, townhouse, paint).painted();
}

}
