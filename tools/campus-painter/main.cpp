// Paints the campus world folder that the campus map wallpaper and the pre-rendered top-down world
// read: world.png (a top-down picture of lawns, grey paved walks, a plaza, named buildings whose
// walls hold lit and dark windows, and tree crowns), sway.png (each crown ramping from white at its
// top to black at its bottom), depth.bin and walk.bin (raw DEFLATE: a 16-bit depth a pixel, the
// bottom edge of the building or crown on it, 0 on the ground; a walk byte a pixel), buildings.json
// and manifest.json. The same seed always gives the same folder.
// Usage: campus-painter <output folder>

#include "core/HalfWorld/Baked/RawDeflate.h"
#include "core/Primitives/Noise.h"
#include "core/Primitives/RGBA.h"
#include "core/Primitives/SeededRNG.h"
#include "platform/base/CommandLine.h"
#include "platform/files/Files.h"
#include "platform/image/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace dioravel;

namespace {

constexpr int mapWidth = 2060;
constexpr int mapHeight = 1218;
// The noise and the random streams below all derive from this number. Another value changes the
// trees, the lit windows and the tones of lawn and paving, but moves no building or walk.
constexpr std::int64_t seed = 4120243;
// Only passed on in the manifest; nothing is painted by it.
constexpr int tile = 8;

// The fountain of the plaza and the statue above it; the campus life puts its fountain there.
constexpr double plazaX = 1164;
constexpr double plazaY = 803;
// Also sets how far crowns keep from the plaza and where the manifest's spawn point lies.
constexpr double plazaRadius = 59;

// Narrows each channel to a byte without clamping, so callers keep their values within 0 to 255.
constexpr RGBA rgb(int r, int g, int b) { return RGBA { std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), 255 }; }

// Paving is grey and mid-bright, so that the campus life finds its footpaths; lawns are green,
// walls and roofs never look like a lit window (bright orange) by day.
constexpr RGBA paving = rgb(174, 171, 163);
constexpr RGBA pavingEdge = rgb(150, 147, 140);
constexpr RGBA lawn = rgb(98, 134, 64);
constexpr RGBA outline = rgb(52, 50, 56);
constexpr RGBA litWindow = rgb(236, 196, 92);
constexpr RGBA darkWindow = rgb(48, 60, 80);
constexpr RGBA door = rgb(72, 50, 40);
constexpr RGBA crownLight = rgb(88, 138, 62);
constexpr RGBA crownMid = rgb(58, 106, 52);
constexpr RGBA crownDark = rgb(38, 78, 44);
constexpr RGBA fieldLine = rgb(240, 240, 236);

// What was last painted on a pixel, which the later passes go by: a spur looks for path, shadows
// spare buildings and crowns, and a crown needs grass.
enum Ground : std::uint8_t { grass,
    path,
    building,
    field,
    tree };

// cx and cy are the middle of the box, and w and h cover the roof and the front wall together.
struct Building {
    const char* name;
    int cx, cy, w, h;
    RGBA roof;
    RGBA wall;
};

constexpr RGBA slate = rgb(104, 112, 124);
constexpr RGBA terracotta = rgb(150, 82, 62);
constexpr RGBA umber = rgb(124, 94, 82);
constexpr RGBA plum = rgb(96, 84, 104);
constexpr RGBA limestone = rgb(196, 182, 156);
constexpr RGBA brick = rgb(158, 96, 72);
constexpr RGBA cream = rgb(206, 196, 170);

// The chapel's roof holds map y 497, where its flag stands.
const Building buildings[] = {
    { "Dunmore Residence", 350, 125, 180, 75, terracotta, brick },
    { "Pell Art Gallery", 712, 130, 130, 70, slate, cream },
    { "Gable Hall", 1020, 127, 150, 75, umber, limestone },
    { "Ashby Hall", 1307, 127, 160, 75, terracotta, limestone },
    { "Tamsin House", 1625, 125, 190, 75, plum, brick },
    { "Orrin Hall", 350, 400, 210, 120, slate, limestone },
    { "Halvard Library", 712, 390, 220, 140, umber, cream },
    { "Lowe Music Hall", 1020, 325, 160, 90, plum, limestone },
    { "Kestrow Chapel", 1020, 500, 75, 60, slate, cream },
    { "Science Centre", 1307, 400, 200, 150, slate, brick },
    { "Brisk Engineering Building", 1625, 400, 240, 150, umber, brick },
    { "Fenwick Lab", 1930, 400, 140, 110, terracotta, limestone },
    { "Weld Student Union", 350, 770, 230, 150, terracotta, cream },
    { "Corvel Medical Sciences", 712, 770, 210, 160, slate, limestone },
    { "Quill Hall", 952, 770, 75, 95, plum, brick },
    { "Founders Statue", 1164, 785, 8, 10, slate, limestone },
    { "Harrow Hall", 1375, 770, 75, 95, umber, limestone },
    { "Marren Arena", 1625, 770, 260, 190, rgb(150, 158, 168), limestone },
    { "Sable Observatory", 1930, 770, 100, 100, slate, cream },
    { "Kestrow Field House", 712, 1070, 180, 100, umber, brick },
    { "Brandt Hall", 1020, 1065, 160, 90, slate, limestone },
    { "Mercer Hall", 1307, 1065, 160, 90, terracotta, cream },
    { "Vey Residence", 1625, 1070, 210, 100, plum, limestone },
};

// A straight walk between two points of its middle line; width is the full width in pixels.
struct Walk {
    double x0, y0, x1, y1, width;
};

// The walks run off the picture's edges, where students come and go.
const Walk walks[] = {
    { 0, 210, mapWidth, 210, 12 },
    { 0, 590, mapWidth, 590, 12 },
    { 0, 950, mapWidth, 950, 12 },
    { 150, 0, 150, mapHeight, 10 },
    { 550, 0, 550, mapHeight, 10 },
    { 875, 0, 875, mapHeight, 10 },
    { 1164, 0, 1164, mapHeight, 10 },
    { 1450, 0, 1450, mapHeight, 10 },
    { 1800, 0, 1800, mapHeight, 10 },
    { plazaX, plazaY, 875, 590, 9 },
    { plazaX, plazaY, 1450, 590, 9 },
    { plazaX, plazaY, 875, 950, 9 },
    { plazaX, plazaY, 1450, 950, 9 },
};

// x1 and y1 are exclusive, so the sports field is 320 x 155 pixels.
struct Field {
    int x0, y0, x1, y1;
};
constexpr Field sportsField { 190, 995, 510, 1150 };

// Holds the picture and four layers of the same size, all stored row by row, plus the crowns'
// centres. paint() is meant to run once on a new object, because shadows darken what is there and
// the crowns add up.
class Campus {
public:
    // Everything starts as open, walkable grass at depth 0; buildings and tree trunks later clear
    // walk.
    Campus()
        : picture(Image::blank(mapWidth, mapHeight))
        , ground(std::size_t(mapWidth) * mapHeight, grass)
        , depth(std::size_t(mapWidth) * mapHeight, 0)
        , walk(std::size_t(mapWidth) * mapHeight, 1)
        , sway(std::size_t(mapWidth) * mapHeight, 0)
    {
    }

    // The order matters. The plaza covers the walks that end in its middle, spurs need those walks
    // tagged as path, and buildings come after all spurs to hide their upper ends. Trees go last
    // because they fit themselves to the ground that is left.
    void paint()
    {
        paintLawn();
        paintField();
        for (const Walk& w : walks)
            paintWalk(w);
        paintPlaza();
        for (const Building& b : buildings)
            paintSpur(b);
        for (const Building& b : buildings)
            paintBuilding(b);
        plantTrees();
    }

    Image picture;
    std::vector<std::uint8_t> ground;
    std::vector<std::uint16_t> depth;
    std::vector<std::uint8_t> walk;
    std::vector<std::uint8_t> sway;
    std::vector<std::pair<int, int>> crowns;

private:
    // Does no bounds check: the caller has to know that the pixel is inside.
    static std::size_t at(int x, int y) { return std::size_t(y) * mapWidth + std::size_t(x); }
    static bool inside(int x, int y) { return x >= 0 && y >= 0 && x < mapWidth && y < mapHeight; }

    // Sets the colour alone; ground, depth, walk and sway are up to the caller.
    void put(int x, int y, RGBA c)
    {
        std::uint8_t* p = picture.pixel(x, y);
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
    }
    RGBA get(int x, int y) const
    {
        const std::uint8_t* p = picture.pixel(x, y);
        return rgb(p[0], p[1], p[2]);
    }
    // Works on the colour already there, so two shadows on one pixel multiply. A factor of at most
    // 1 keeps the result within a byte.
    void darken(int x, int y, double factor)
    {
        std::uint8_t* p = picture.pixel(x, y);
        for (int k = 0; k < 3; ++k)
            p[k] = std::uint8_t(std::lround(p[k] * factor));
    }

    void paintLawn()
    {
        for (int y = 0; y < mapHeight; ++y) {
            for (int x = 0; x < mapWidth; ++x) {
                // Broad patches about 24 pixels wide carry 60 % of the noise, fine ones of 5
                // pixels the rest.
                double n = Noise::value(x / 24.0, y / 24.0, seed) * 0.6 + Noise::value(x / 5.0, y / 5.0, seed + 1) * 0.4;
                // Mown stripes, faint.
                double stripe = ((x + y / 3) / 14) % 2 == 0 ? 0.03 : 0;
                // For noise from 0 to 1 the shade runs from 0.88 to 1.13, so the lawn's brightest
                // channel, 134, reaches 151 at most and needs no clamp.
                double shade = 0.88 + 0.22 * n + stripe;
                put(x, y, rgb(int(lawn.r * shade), int(lawn.g * shade), int(lawn.b * shade)));
            }
        }
    }

    void paintField()
    {
        const Field& f = sportsField;
        for (int y = f.y0; y < f.y1; ++y) {
            for (int x = f.x0; x < f.x1; ++x) {
                // The tag is not grass, which keeps trees off the field.
                ground[at(x, y)] = field;
                // Bands 16 pixels wide in two greens, starting with the lighter one at the left
                // edge.
                bool band = ((x - f.x0) / 16) % 2 == 0;
                // Border lines lie 4 pixels in on each side: x 194 and 505, because column 509 is
                // the field's last. A halfway line at x 350 and a circle of radius 20, about a
                // pixel thick, mark the middle.
                bool line = x == f.x0 + 4 || x == f.x1 - 5 || y == f.y0 + 4 || y == f.y1 - 5 || x == (f.x0 + f.x1) / 2
                    || std::abs(std::hypot(x - (f.x0 + f.x1) / 2.0, y - (f.y0 + f.y1) / 2.0) - 20) < 0.6;
                put(x, y, line ? fieldLine : band ? rgb(92, 150, 66)
                                                  : rgb(84, 138, 60));
            }
        }
    }

    // Tags the pixel as path besides colouring it; paintSpur() searches for that tag and
    // crownFits() refuses it.
    void pave(int x, int y, bool edge)
    {
        ground[at(x, y)] = path;
        // Slabs of 4 x 4 with a faint tone of their own; grey throughout.
        int tone = int(Noise::hash(x / 4, y / 4, seed + 2) * 9) - 4;
        // For a hash from 0 to just below 1 the tone is -4 to 4. It shifts the three channels
        // alike, so paving's red of 174 becomes 170 to 178 and the hue stays grey.
        RGBA base = edge ? pavingEdge : paving;
        put(x, y, rgb(base.r + tone, base.g + tone, base.b + tone));
    }

    // Paves each pixel whose centre lies within half the width of the middle line, which also
    // rounds the ends. For the walk at y 210, 12 wide, these are the rows 204 to 215; only the two
    // outermost, 5.5 from the line, take the edge tone.
    void paintWalk(const Walk& w)
    {
        const double half = w.width / 2;
        int x0 = int(std::floor(std::min(w.x0, w.x1) - half)), x1 = int(std::ceil(std::max(w.x0, w.x1) + half));
        int y0 = int(std::floor(std::min(w.y0, w.y1) - half)), y1 = int(std::ceil(std::max(w.y0, w.y1) + half));
        const double dx = w.x1 - w.x0, dy = w.y1 - w.y0;
        // Divides below, so a walk's two ends must differ.
        const double length2 = dx * dx + dy * dy;
        // Walks run to the picture's edges and their half width reaches beyond, so the box is cut
        // to the picture.
        for (int y = std::max(0, y0); y <= std::min(mapHeight - 1, y1); ++y) {
            for (int x = std::max(0, x0); x <= std::min(mapWidth - 1, x1); ++x) {
                // How far along the walk the nearest point of the middle line lies, from 0 at one
                // end to 1 at the other. Without the clamp the walk would go on past its ends.
                double t = std::clamp(((x + 0.5 - w.x0) * dx + (y + 0.5 - w.y0) * dy) / length2, 0.0, 1.0);
                double d = std::hypot(x + 0.5 - (w.x0 + t * dx), y + 0.5 - (w.y0 + t * dy));
                // Where two walks meet, the later one paints its middle over the earlier one's
                // edge but leaves out its own edge, so no border line cuts across the crossing.
                if (d <= half && ground[at(x, y)] != path)
                    pave(x, y, d > half - 1.5);
                else if (d <= half && d <= half - 1.5)
                    pave(x, y, false);
            }
        }
    }

    // Paves without asking what is there, since the rings are to cover the diagonal walks. The
    // whole disc lies well inside the picture, so it needs no bounds check.
    void paintPlaza()
    {
        for (int y = int(plazaY - plazaRadius); y <= int(plazaY + plazaRadius); ++y) {
            for (int x = int(plazaX - plazaRadius); x <= int(plazaX + plazaRadius); ++x) {
                double d = std::hypot(x + 0.5 - plazaX, y + 0.5 - plazaY);
                if (d > plazaRadius)
                    continue;
                // Rings of paving around the fountain.
                bool ring = int(d) % 12 == 0 || d > plazaRadius - 1.5;
                // The darker rings are a pixel wide at 0, 12, 24, 36 and 48 pixels from the
                // middle, with one more along the rim.
                pave(x, y, ring);
            }
        }
    }

    // A short walk from the front door down to the walk below.
    void paintSpur(const Building& b)
    {
        int top = b.cy + b.h / 2;
        int bottom = top;
        // Looks straight down from the front for at most 130 pixels. Dunmore Residence starts at
        // row 162 and meets the walk at row 204.
        while (bottom < mapHeight - 1 && bottom - top < 130 && ground[at(b.cx, bottom)] != path)
            ++bottom;
        // No walk within reach means no spur: Lowe Music Hall, 214 pixels above the next one, gets
        // none.
        if (ground[at(b.cx, bottom)] != path)
            return;
        // Starts 4 pixels higher, where the building will cover the rounded end, and runs 2 pixels
        // into the walk so that no gap shows.
        paintWalk({ double(b.cx), double(top - 4), double(b.cx), double(bottom + 2), 6 });
    }

    // Draws the box as a roof seen from above with the front wall below it, and marks all of it as
    // building, not walkable.
    void paintBuilding(const Building& b)
    {
        // x1 and y1 are exclusive. Half an odd size rounds down: Quill Hall, 75 wide around x 952,
        // covers 915 to 989.
        const int x0 = b.cx - b.w / 2, y0 = b.cy - b.h / 2;
        const int x1 = x0 + b.w, y1 = y0 + b.h;
        // The roof takes 64 % of the height: 77 of Orrin Hall's 120 rows, which leaves 43 for the
        // wall.
        const int roofBottom = y0 + int(std::lround(b.h * 0.64));
        // Shadow to the lower right, on whatever ground lies there.
        for (int y = y0 + 4; y < y1 + 4; ++y) {
            for (int x = x0 + 5; x < x1 + 5; ++x) {
                // Only the strip that sticks out past the box is darkened, and no building painted
                // before; one painted later simply covers the shadow.
                if (inside(x, y) && (x >= x1 || y >= y1) && ground[at(x, y)] != building)
                    darken(x, y, 0.72);
            }
        }
        // Seeded from the building's own place, so adding or moving one building leaves the
        // windows of the others as they were.
        SeededRNG random(std::uint64_t(seed) + std::uint64_t(b.cx) * 7919 + std::uint64_t(b.cy));
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                ground[at(x, y)] = building;
                // The roof gets the same value as the foot of the wall, so the building counts as
                // one upright thing. Map rows end at 1217, which fits 16 bits with ease.
                depth[at(x, y)] = std::uint16_t(y1);
                walk[at(x, y)] = 0;
                // The outline also runs along roofBottom, parting the roof from the wall.
                bool edge = x == x0 || x == x1 - 1 || y == y0 || y == y1 - 1 || y == roofBottom;
                RGBA c;
                if (edge) {
                    c = outline;
                } else if (y < roofBottom) {
                    // A ridge across the middle: the upper slope in light, the lower in shade.
                    int ridge = (y0 + roofBottom) / 2;
                    double shade = y < ridge ? 1.08 : 0.9;
                    if (y == ridge)
                        shade = 0.78;
                    // Every sixth column is a little darker, which draws seams down the slopes;
                    // the ridge stays one even line.
                    if ((x - x0) % 6 == 0 && y != ridge)
                        shade -= 0.05;
                    // The lighter slope multiplies by 1.08, so a very bright roof could pass 255
                    // and wrap round in rgb() without the limit.
                    c = rgb(std::min(255, int(b.roof.r * shade)), std::min(255, int(b.roof.g * shade)), std::min(255, int(b.roof.b * shade)));
                } else {
                    c = b.wall;
                }
                put(x, y, c);
            }
        }
        // Windows: 2 x 3 panes every 6 pixels across, a row every 8 down the wall; a door in the middle.
        const int doorLeft = b.cx - 2;
        // Panes keep 3 pixels from the foot and 4 from the sides. Orrin Hall's wall begins at row
        // 417 and its box ends before 460, so its rows of windows start at 420, 428, 436, 444 and
        // 452. A box as low as the statue's gets none.
        for (int wy = roofBottom + 3; wy + 3 <= y1 - 3; wy += 8) {
            for (int wx = x0 + 4; wx + 2 <= x1 - 4; wx += 6) {
                // Leaves out the panes that would touch the door or come within 2 pixels of its
                // sides, but only in a row low enough to reach it. For Orrin Hall that is the row
                // at 452, as the door begins at 454.
                if (wx + 2 > doorLeft - 2 && wx < doorLeft + 6 && wy + 8 > y1 - 6)
                    continue;
                // About 28 panes in 100 are lit. The number is drawn once a pane, so its six
                // pixels agree.
                RGBA pane = random.below(100) < 28 ? litWindow : darkWindow;
                for (int y = wy; y < wy + 3; ++y)
                    for (int x = wx; x < wx + 2; ++x)
                        put(x, y, pane);
            }
        }
        // Five rows high, ending above the last row so that the outline at the foot stays whole.
        for (int y = y1 - 6; y < y1 - 1; ++y)
            for (int x = doorLeft; x < doorLeft + 4; ++x)
                put(x, y, door);
    }

    // A crown may stand on grass only, clear of walks by 2 pixels and of buildings and their
    // window search by 12 % of their size plus 4 pixels.
    bool crownFits(int cx, int cy, int r) const
    {
        for (const Building& b : buildings) {
            // For the Science Centre, 200 x 150, and a crown of radius 10, the margins are 24 + 14
            // = 38 and 18 + 14 = 32. The crown is refused if its centre is both less than 138
            // pixels away sideways and less than 107 up or down.
            double mx = b.w * 0.12 + 4 + r, my = b.h * 0.12 + 4 + r;
            if (std::abs(cx - b.cx) < b.w / 2 + mx && std::abs(cy - b.cy) < b.h / 2 + my)
                return false;
        }
        if (std::hypot(cx - plazaX, cy - plazaY) < plazaRadius + r + 4)
            return false;
        // Checks the whole square around the crown, corners too. Crowns already planted are tagged
        // as tree, so this also keeps two crowns from overlapping.
        for (int y = cy - r - 2; y <= cy + r + 2; ++y) {
            for (int x = cx - r - 2; x <= cx + r + 2; ++x) {
                if (!inside(x, y) || ground[at(x, y)] != grass)
                    return false;
            }
        }
        return true;
    }

    // Throws crowns at random places and keeps those that fit, until there are 480 or 20000 tries
    // are spent; the number planted may therefore be lower.
    void plantTrees()
    {
        SeededRNG random(std::uint64_t(seed) + 99);
        for (int attempt = 0; attempt < 20000 && crowns.size() < 480; ++attempt) {
            // Radii run from 7 to 16.
            int r = 7 + int(random.below(10));
            // The range keeps the crown itself at least 4 pixels from the picture's edges. All
            // three numbers are drawn before the fit is tested, so each try uses up the same share
            // of the random stream.
            int cx = r + 4 + int(random.below(std::uint64_t(mapWidth - 2 * r - 8)));
            int cy = r + 4 + int(random.below(std::uint64_t(mapHeight - 2 * r - 8)));
            if (!crownFits(cx, cy, r))
                continue;
            paintCrown(cx, cy, r);
        }
    }

    // Paints the shadow first, then the crown over it with its ground, depth, sway and trunk, and
    // adds the centre to crowns, which plantTrees() counts.
    void paintCrown(int cx, int cy, int r)
    {
        // Taken from the number of crowns so far, so each crown has lumps of its own.
        const std::int64_t lumps = seed + 3 + std::int64_t(crowns.size());
        auto radiusAt = [&](int x, int y) {
            double angle = std::atan2(y - cy, x - cx);
            // The noise is read along a circle, so the outline closes without a step where the
            // angle jumps from pi to -pi. For noise from 0 to 1 and r = 10 the radius varies
            // between 8.6 and 10.2.
            return r * (0.86 + 0.16 * Noise::value(std::cos(angle) * 2 + 3, std::sin(angle) * 2 + 3, lumps));
        };
        for (int y = cy - r + 3; y <= cy + r + 6; ++y) {
            for (int x = cx - r + 4; x <= cx + r + 7; ++x) {
                // The shadow is the crown's own outline moved 5 right and 4 down. Pixels of other
                // crowns are spared, so a shadow falls on the ground only.
                if (std::hypot(x - cx - 5, y - cy - 4) <= radiusAt(x - 5, y - 4) && ground[at(x, y)] != tree)
                    darken(x, y, 0.7);
            }
        }
        const int top = cy - r, bottom = cy + r;
        for (int y = top; y <= bottom; ++y) {
            for (int x = cx - r; x <= cx + r; ++x) {
                double d = std::hypot(x - cx, y - cy);
                if (d > radiusAt(x, y))
                    continue;
                // Lit from the upper left, clumped.
                double light = (-(x - cx) - (y - cy)) / (1.6 * r) + (Noise::value(x / 3.0, y / 3.0, lumps) - 0.5) * 0.7;
                // With r = 10 and middling noise, a pixel 5 left and 5 up of the centre has light
                // 10 / 16 = 0.625 and is light, the centre has 0 and is mid, and 5 right and 5
                // down gives -0.625, dark. The noise shifts this by up to 0.35 and breaks the
                // borders into clumps.
                put(x, y, light > 0.35 ? crownLight : light > -0.45 ? crownMid
                                                                    : crownDark);
                ground[at(x, y)] = tree;
                // One depth for the whole crown, the lowest row its box can reach, even where the
                // lumpy outline ends higher.
                depth[at(x, y)] = std::uint16_t(bottom);
                // Falls evenly with the row: with r = 10 the top row has 255, the centre 255 * 10
                // / 20, rounded to 128, and the bottom 0.
                sway[at(x, y)] = std::uint8_t(std::lround(255.0 * (bottom - y) / std::max(1, bottom - top)));
                // Only the 3 x 3 pixels of the trunk block the way; the ground under the rest of
                // the crown stays walkable.
                if (std::abs(x - cx) <= 1 && std::abs(y - cy) <= 1)
                    walk[at(x, y)] = 0;
            }
        }
        crowns.emplace_back(cx, cy);
    }
};

// Prints without needless zeros, so 1164.0 becomes 1164; %g keeps six significant digits.
std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Gives each building's centre and size, not its corner. Names go in unescaped, so a name in the
// table must hold no quotation mark or backslash.
std::string buildingsJson()
{
    std::string text = "{\n  \"image\": [" + std::to_string(mapWidth) + ", " + std::to_string(mapHeight) + "],\n  \"buildings\": [\n";
    for (std::size_t i = 0; i < std::size(buildings); ++i) {
        const Building& b = buildings[i];
        text += "    {\"name\": \"" + std::string(b.name) + "\", \"x\": " + number(b.cx) + ", \"y\": " + number(b.cy)
            + ", \"w\": " + std::to_string(b.w) + ", \"h\": " + std::to_string(b.h) + "}";
        // JSON allows no comma after the last element.
        text += i + 1 < std::size(buildings) ? ",\n" : "\n";
    }
    return text + "  ]\n}\n";
}

// Needs a painted campus, for the crowns come from it. The file names of the layers have to match
// those main() writes.
std::string manifestJson(const Campus& campus)
{
    // The spawn point lies 15 pixels below the plaza's rim, at y 803 + 59 + 15 = 877, and the
    // focus is the plaza's middle.
    std::string text = "{\n  \"width\": " + std::to_string(mapWidth) + ",\n  \"height\": " + std::to_string(mapHeight)
        + ",\n  \"margin\": 0,\n  \"tile\": " + std::to_string(tile) + ",\n  \"spawn\": [" + number(plazaX) + ", "
        + number(plazaY + plazaRadius + 15) + "],\n  \"focus\": [" + number(plazaX) + ", " + number(plazaY)
        + "],\n  \"background\": \"#3e4a2e\",\n  \"layers\": [\n"
          "    {\"name\": \"world\", \"file\": \"world.png\"},\n"
          "    {\"name\": \"depth\", \"file\": \"depth.bin\"},\n"
          "    {\"name\": \"walk\", \"file\": \"walk.bin\"}\n  ],\n  \"crowns\": [";
    for (std::size_t i = 0; i < campus.crowns.size(); ++i)
        text += (i ? ", [" : "[") + std::to_string(campus.crowns[i].first) + ", " + std::to_string(campus.crowns[i].second) + "]";
    return text + "]\n}\n";
}

// Reports a failure on stderr and returns false, so that the chain in main() can stop.
bool write(const std::filesystem::path& file, std::span<const std::uint8_t> bytes)
{
    auto written = Files::writeAtomically(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!written)
        std::fprintf(stderr, "campus-painter: %s: %s\n", file.c_str(), written.error().message.c_str());
    return bool(written);
}

bool writeText(const std::filesystem::path& file, const std::string& text)
{
    return write(file, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Compresses the bytes first; if that fails, no file is written.
bool writeLayer(const std::filesystem::path& file, std::span<const std::uint8_t> bytes)
{
    auto packed = rawDeflate(bytes);
    if (!packed) {
        std::fprintf(stderr, "campus-painter: %s: %s\n", file.c_str(), packed.error().message.c_str());
        return false;
    }
    return write(file, *packed);
}

bool writePicture(const std::filesystem::path& file, const Image& image)
{
    auto written = ImageIO::writePng(file, image);
    if (!written)
        std::fprintf(stderr, "campus-painter: %s: %s\n", file.c_str(), written.error().message.c_str());
    return bool(written);
}

}

static const dioravel::CommandLine commandLine("campus-painter", "<output folder>");

int main(int argc, char** argv)
{
    if (auto status = commandLine.answer(argc, argv))
        return *status;
    if (argc != 2) {
        commandLine.printUsage();
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    // With the error code nothing is thrown, and a folder that already exists is no error.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "campus-painter: %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    Campus campus;
    campus.paint();

    // Spreads the one sway byte over red, green and blue, which gives an opaque grey picture.
    Image mask = Image::blank(mapWidth, mapHeight);
    for (std::size_t i = 0; i < campus.sway.size(); ++i) {
        std::uint8_t* p = mask.pixels.data() + i * 4;
        p[0] = p[1] = p[2] = campus.sway[i];
        p[3] = 255;
    }
    std::vector<std::uint8_t> depthBytes(campus.depth.size() * 2);
    for (std::size_t i = 0; i < campus.depth.size(); ++i) {
        // Low byte first, whatever the machine's own order: depth 1120, 0x0460, is stored as 0x60
        // 0x04.
        depthBytes[2 * i] = std::uint8_t(campus.depth[i] & 0xFF);
        depthBytes[2 * i + 1] = std::uint8_t(campus.depth[i] >> 8);
    }
    // The manifest last: a folder is found by it, so a folder without one is never half read.
    bool ok = writePicture(folder / "world.png", campus.picture) && writePicture(folder / "sway.png", mask)
        && writeLayer(folder / "depth.bin", depthBytes) && writeLayer(folder / "walk.bin", campus.walk)
        && writeText(folder / "buildings.json", buildingsJson()) && writeText(folder / "manifest.json", manifestJson(campus));
    // The chain stops at the first write that fails and the files after it are not written. Status
    // 1 means a folder or file could not be written, 2 a wrong number of arguments.
    return ok ? 0 : 1;
}
