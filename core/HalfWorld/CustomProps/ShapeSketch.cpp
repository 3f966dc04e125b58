/*
 * Turns a reply of drawing commands into a Sketch that holds material, tone, part, normal and
 * detail flag per pixel. parse first gathers the size and the shape lines, then paints the shapes
 * in reply order, so later ones cover earlier ones. For each shape, paint checks the numbers, has
 * a scan routine fill a scratch Marks, and copies the marked pixels over at the end; a refused
 * shape thus leaves no trace. One work counter runs through all shapes, and once it passes maxWork
 * the remaining ones are skipped.
 */
#include "core/HalfWorld/CustomProps/ShapeSketch.h"

#include "core/HalfWorld/CustomProps/ReplyText.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace dioravel {

namespace {

using SketchPoint = std::pair<double, double>;

// Expects a lower-case word, which parse provides. The list has to match the branches of paint: a
// word missing here never reaches them.
bool isShape(std::string_view command)
{
    for (std::string_view s : { "ellipse", "circle", "rect", "poly", "polygon", "tri", "line", "dot" }) {
        if (command == s)
            return true;
    }
    return false;
}

ShapeSketch::Tokens tokenize(std::string_view line)
{
    if (std::size_t cut = line.find("//"); cut != std::string_view::npos)
        line = line.substr(0, cut);
    if (std::size_t cut = line.find('#'); cut != std::string_view::npos)
        line = line.substr(0, cut);
    ShapeSketch::Tokens tokens;
    std::string token;
    auto flush = [&] {
        if (!token.empty())
            tokens.push_back(std::move(token));
        token.clear();
    };
    for (char c : line) {
        if (c == ' ' || c == '\t') {
            flush();
        } else if (c == ',') {
            flush();
            // A comma ends the token before it and stands as a token of its own, so "3,4" gives
            // "3", "," and "4". nums later passes over it because it is no number.
            tokens.emplace_back(",");
        } else {
            token += c;
        }
    }
    flush();
    return tokens;
}

// Finite and within the 64-bit integer range, so every coordinate truncates to a long long.
bool inRange(double v)
{
    // The upper bound is strict because 2^63 is one more than the largest long long, while -2^63
    // is exactly the smallest.
    return std::isfinite(v) && v >= -0x1p63 && v < 0x1p63;
}

bool sane(const std::vector<double>& numbers)
{
    return std::ranges::all_of(numbers, inRange);
}

bool sanePoints(const std::vector<SketchPoint>& points)
{
    return std::ranges::all_of(points, [](const SketchPoint& p) { return inRange(p.first) && inRange(p.second); });
}

// A scan bound as a pixel index, clamped first so that far coordinates cannot overflow.
long long pixelOf(double v, int limit)
{
    // The result runs from -1 to limit, so a value off either side stays off the canvas: with
    // limit 64, 1e12 gives 64 and -500 gives -1.
    return (long long)std::clamp(v, -1.0, double(limit));
}

// The length must not be zero; callers pass a z of at least 0.15.
Normal unit(double x, double y, double z)
{
    double length = std::sqrt(x * x + y * y + z * z);
    return { float(x / length), float(y / length), float(z / length) };
}

// A scratch of marked pixels with their normals.
struct Marks {
    const Sketch& sketch;
    std::vector<char> marked;
    // An empty normal is a valid mark, as polygons leave it, so marked has to be kept separately.
    std::vector<std::optional<Normal>> normal;

    explicit Marks(const Sketch& s)
        : sketch(s)
        , marked(s.mat.size(), 0)
        , normal(s.mat.size())
    {
    }
    void mark(long long x, long long y, std::optional<Normal> n)
    {
        // Callers may pass pixels off the canvas; dots and polygon outlines rely on their being
        // dropped here.
        if (x < 0 || y < 0 || x >= sketch.w || y >= sketch.h)
            return;
        std::size_t i = sketch.at(int(x), int(y));
        marked[i] = 1;
        normal[i] = n;
    }
    bool isMarked(long long x, long long y) const { return x >= 0 && y >= 0 && x < sketch.w && y < sketch.h && marked[sketch.at(int(x), int(y))]; }
};

// A range of rows or columns, widened as the shape's scan says, then clipped to the canvas.
struct Span {
    long long from;
    long long to; // inclusive
    long long size() const { return std::max(0ll, to - from + 1); }
};
Span clipped(double from, double to, int limit)
{
    // A range wholly outside comes out empty: 100 to 120 with limit 64 gives 64 to 63, whose size
    // is 0 and whose loop does not run.
    return { std::max(0ll, pixelOf(std::trunc(from), limit)), std::min<long long>(limit - 1, pixelOf(std::trunc(to), limit)) };
}

// The last pixel of a run of `length` from `first`, saturating far beyond the canvas.
long long lastOf(long long first, long long length)
{
    // Expects a length of at least 1. Subtracting from LLONG_MAX keeps the test itself from
    // overflowing.
    return first > LLONG_MAX - (length - 1) ? LLONG_MAX : first + (length - 1);
}

void ellipse(const ShapeSketch::Tokens& t, const std::vector<double>& n, Marks& marks, long long& work)
{
    // Whole coordinates name a pixel, and the half moves the centre to the middle of it.
    const double cx = n[0] + 0.5, cy = n[1] + 0.5;
    // The padding keeps small shapes visible: radius 0 becomes 0.6 and marks just the centre
    // pixel, radius 2 becomes 2.35 and spans five pixels.
    const double rx = std::max(n[2] + 0.35, 0.6);
    // "ellipse 10 10 4 wood" has one radius, used both ways; a circle ignores a second one.
    const double ry = t[0] == "circle" || n.size() == 3 ? rx : std::max(n[3] + 0.35, 0.6);
    Span rows = clipped(cy - ry - 1, cy + ry + 1, marks.sketch.h);
    Span cols = clipped(cx - rx - 1, cx + rx + 1, marks.sketch.w);
    work += rows.size() * cols.size();
    for (long long y = rows.from; y <= rows.to; ++y) {
        for (long long x = cols.from; x <= cols.to; ++x) {
            double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            double d = dx * dx + dy * dy;
            // Inside the ellipse d is at most 1, so the root is real. The added 0.15 keeps z above
            // zero at the rim, where the root vanishes.
            if (d <= 1)
                marks.mark(x, y, unit(dx, dy, std::sqrt(1 - d) + 0.15));
        }
    }
}

void rect(const std::vector<double>& n, Marks& marks, long long& work)
{
    const long long x0 = (long long)std::trunc(n[0]), y0 = (long long)std::trunc(n[1]);
    const long long rw = std::max((long long)std::trunc(n[2]), 1ll), rh = std::max((long long)std::trunc(n[3]), 1ll);
    const long long m = std::min(rw, rh);
    // The bevel widens with the shorter side: a 20 by 10 rectangle has m = 10 and b = 2.
    const long long b = m <= 7 ? 1 : m <= 11 ? 2
                                             : 3;
    const long long x1 = lastOf(x0, rw), y1 = lastOf(y0, rh);
    // Only the scan is clipped. The bevel tests below use the true edges, so a rectangle cut off
    // by the canvas shows no bevel at the cut.
    Span rows { std::max(y0, 0ll), std::min<long long>(y1, marks.sketch.h - 1) };
    Span cols { std::max(x0, 0ll), std::min<long long>(x1, marks.sketch.w - 1) };
    work += rows.size() * cols.size();
    for (long long y = rows.from; y <= rows.to; ++y) {
        for (long long x = cols.from; x <= cols.to; ++x) {
            // With x0 = 5, width 10 and b = 2, x1 is 14: columns 5 and 6 lean left, 13 and 14 lean
            // right, 7 to 12 are flat. Where both edges are within reach, the left one wins.
            double gx = x < x0 + b ? -0.55 : x1 - x < b ? 0.55
                                                        : 0;
            double gy = y < y0 + b ? -0.55 : y1 - y < b ? 0.45
                                                        : 0;
            marks.mark(x, y, unit(gx, gy, 1));
        }
    }
}

// False when every row lies outside the canvas (the polygon is then no shape at all) or when its
// edges are too many to scan within the work bound.
bool polygon(const std::vector<SketchPoint>& p, Marks& marks, long long& work)
{
    const int h = marks.sketch.h, w = marks.sketch.w;
    double minY = p[0].second, maxY = p[0].second;
    for (const SketchPoint& q : p) {
        minY = std::min(minY, q.second);
        maxY = std::max(maxY, q.second);
    }
    const long long y0 = std::max(pixelOf(std::trunc(minY), h), 0ll);
    const long long y1 = std::min<long long>(h - 1, pixelOf(std::trunc(maxY), h));
    const std::size_t n = p.size();
    // Tested before anything is marked, since each row visits all edges.
    if (y1 < y0 || (y1 - y0 + 1) * (long long)n > ShapeSketch::maxWork)
        return false;
    std::vector<double> crossings;
    for (long long y = y0; y <= y1; ++y) {
        const double s = y + 0.5;
        crossings.clear();
        for (std::size_t k = 1; k <= n; ++k) {
            const SketchPoint& a = p[k - 1];
            const SketchPoint& b = p[k % n];
            // The half-open test counts a corner lying on the scan line once where the outline
            // passes through and zero or two times at a peak, so crossings come in pairs. It also
            // leaves out level edges, which would divide by zero.
            if ((a.second <= s && s < b.second) || (b.second <= s && s < a.second))
                crossings.push_back(a.first + (b.first - a.first) * (s - a.second) / (b.second - a.second));
        }
        std::ranges::sort(crossings);
        work += (long long)n;
        // Sorted crossings are taken two by two as entry and exit, so areas the outline encloses
        // twice stay unfilled by this pass.
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // A pixel is filled when its centre lies between the crossings: 2.3 and 5.6 give
            // pixels 2 to 5.
            long long from = std::max(0ll, pixelOf(std::ceil(crossings[i] - 0.5), w));
            long long to = std::min<long long>(w - 1, pixelOf(std::floor(crossings[i + 1] - 0.5), w));
            work += std::max(0ll, to - from + 1);
            for (long long x = from; x <= to; ++x)
                marks.mark(x, y, std::nullopt);
        }
    }
    // The outline keeps thin spikes the fill misses. Only the steps that land near the canvas are
    // walked; the others would mark nothing.
    for (std::size_t k = 0; k < n; ++k) {
        const SketchPoint a = p[k], b = p[(k + 1) % n];
        const double dx = b.first - a.first, dy = b.second - a.second;
        // Edges longer than the 64-bit range keep their steps in a double.
        const double steps = std::trunc(std::max(std::abs(dx), std::abs(dy))) + 1;
        double t0 = 0, t1 = 1;
        // Narrows t0 to t1 to the part of the edge within lo to hi. From -100 with delta 200 and
        // bounds -2 to 65, t runs from 0.49 to 0.825. An edge that runs parallel outside sets t1
        // to -1, which the later min cannot raise again.
        auto slab = [&](double origin, double delta, double lo, double hi) {
            if (delta == 0) {
                if (origin < lo || origin > hi)
                    t1 = -1;
                return;
            }
            double ta = (lo - origin) / delta, tb = (hi - origin) / delta;
            t0 = std::max(t0, std::min(ta, tb));
            t1 = std::min(t1, std::max(ta, tb));
        };
        slab(a.first, dx, -2, w + 1);
        slab(a.second, dy, -2, h + 1);
        if (t1 < t0)
            continue;
        // One extra step at either end makes up for rounding in t, held within the edge itself.
        const double j0 = std::max(0.0, std::floor(t0 * steps) - 1);
        const double j1 = std::min(steps, std::ceil(t1 * steps) + 1);
        const long long count = (long long)(j1 - j0) + 1;
        work += std::max(0ll, count);
        // The counter is an integer because adding 1 to a double beyond 2^53 may not change it,
        // and such a loop would not end.
        for (long long k = 0; k < count; ++k) {
            const double t = (j0 + double(k)) / steps;
            const long long x = pixelOf(std::round(a.first + dx * t - 0.5), w);
            const long long y = pixelOf(std::round(a.second + dy * t - 0.5), h);
            if (!marks.isMarked(x, y))
                marks.mark(x, y, std::nullopt);
        }
    }
    return true;
}

// False when its pixels times its segments pass the work bound: the line is not drawn.
bool line(double width, const std::vector<SketchPoint>& p, Marks& marks, long long& work)
{
    // A zero or negative width still draws a thin line.
    const double r = std::max(width * 0.5, 0.5);
    double minX = p[0].first, maxX = p[0].first, minY = p[0].second, maxY = p[0].second;
    for (const SketchPoint& q : p) {
        minX = std::min(minX, q.first);
        maxX = std::max(maxX, q.first);
        minY = std::min(minY, q.second);
        maxY = std::max(maxY, q.second);
    }
    std::vector<std::pair<SketchPoint, SketchPoint>> segments;
    // A single point becomes a segment of no length and draws a round blot.
    if (p.size() == 1)
        segments.push_back({ p[0], p[0] });
    for (std::size_t k = 1; k < p.size(); ++k)
        segments.push_back({ p[k - 1], p[k] });
    Span rows = clipped(minY - r - 1, maxY + r + 1, marks.sketch.h);
    Span cols = clipped(minX - r - 1, maxX + r + 1, marks.sketch.w);
    // Checked before the scan because each pixel in the box measures its distance to all segments:
    // a 64 by 64 box with 10 segments costs 40,960.
    const long long cost = rows.size() * cols.size() * (long long)segments.size();
    if (cost > ShapeSketch::maxWork)
        return false;
    work += cost;
    for (long long y = rows.from; y <= rows.to; ++y) {
        for (long long x = cols.from; x <= cols.to; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            double best = 1e9, offX = 0, offY = 0;
            for (const auto& [a, b] : segments) {
                const double dx = b.first - a.first, dy = b.second - a.second;
                const double dd = dx * dx + dy * dy;
                // The nearest point on the segment; clamping t to its ends rounds the caps, and a
                // segment of no length uses its start.
                const double t = dd == 0 ? 0 : std::clamp(((px - a.first) * dx + (py - a.second) * dy) / dd, 0.0, 1.0);
                const double vx = px - (a.first + dx * t), vy = py - (a.second + dy * t);
                if (vx * vx + vy * vy < best) {
                    best = vx * vx + vy * vy;
                    offX = vx;
                    offY = vy;
                }
            }
            // best is a squared distance: width 1 gives r = 0.5 and a limit of 0.4, so centres up
            // to about 0.63 away are marked.
            if (best > r * r + 0.15)
                continue;
            // Dividing by at least 0.8 keeps thin lines from tilting steeply.
            const double qx = offX / std::max(r, 0.8), qy = offY / std::max(r, 0.8);
            // Marked pixels may lie slightly beyond r, where 1 minus the square turns negative;
            // the floor of 0.2 keeps the root real and z above zero.
            marks.mark(x, y, unit(qx, qy, std::sqrt(std::max(1 - (qx * qx + qy * qy), 0.2))));
        }
    }
    return true;
}

}

// from and to are token positions, commas included, with to exclusive. Tokens that are not numbers
// are skipped, so the result may be shorter than the range.
std::vector<double> ShapeSketch::nums(const Tokens& tokens, std::size_t from, std::size_t to)
{
    std::vector<double> out;
    for (std::size_t i = from; i < std::min(to, tokens.size()); ++i) {
        if (std::optional<double> n = ReplyText::number(tokens[i]))
            out.push_back(*n);
    }
    return out;
}

std::vector<std::pair<double, double>> ShapeSketch::points(const std::vector<double>& numbers)
{
    std::vector<std::pair<double, double>> out;
    // An odd number at the end has no partner and is dropped.
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
        out.emplace_back(numbers[i], numbers[i + 1]);
    return out;
}

void ShapeSketch::paint(const Tokens& t, int id, Sketch& sketch, long long& work)
{
    if (t.empty() || work > maxWork)
        return;
    const std::string& command = t[0];
    Marks marks(sketch);
    std::string_view material;
    bool detail = false;
    if (command == "ellipse" || command == "circle") {
        std::vector<double> n = nums(t, 1, 5);
        // The range may take in the material word, which nums skips: "ellipse 10 10 4 wood" yields
        // three numbers.
        if (n.size() < 3 || !sane(n))
            return;
        material = t.back();
        ellipse(t, n, marks, work);
    } else if (command == "rect") {
        std::vector<double> n = nums(t, 1, 5);
        if (n.size() != 4 || !sane(n))
            return;
        material = t.back();
        rect(n, marks, work);
    } else if (command == "poly" || command == "polygon" || command == "tri") {
        if (t.size() < 2)
            return;
        // The material comes second here, so the coordinates start at the third token.
        std::vector<SketchPoint> p = points(nums(t, 2, t.size()));
        if (p.size() < 3 || !sanePoints(p))
            return;
        material = t[1];
        if (!polygon(p, marks, work))
            return;
    } else if (command == "line") {
        if (t.size() < 4)
            return;
        std::optional<double> width = ReplyText::number(t[1]);
        std::vector<SketchPoint> p = points(nums(t, 3, t.size()));
        // The width is checked like a coordinate, since "inf" and "nan" parse as numbers.
        if (!width || p.empty() || !sane({ *width }) || !sanePoints(p))
            return;
        material = t[2];
        if (!line(*width, p, marks, work))
            return;
    } else if (command == "dot") {
        std::vector<double> n = nums(t, 1, 3);
        if (n.size() != 2 || !sane(n))
            return;
        material = t.back();
        detail = true;
        marks.mark((long long)std::trunc(n[0]), (long long)std::trunc(n[1]), Normal { 0, 0, 1 });
    } else {
        return;
    }
    // Reached only by accepted shapes; the refusals above return before the sketch is touched.
    const PropMaterials::Found found = sketch.materials.lookup(material);
    for (std::size_t i = 0; i < marks.marked.size(); ++i) {
        if (!marks.marked[i])
            continue;
        sketch.mat[i] = found.material;
        sketch.tone[i] = found.tone;
        sketch.part[i] = id;
        // An empty normal is copied too, so a polygon over an ellipse removes the ellipse's
        // normals there.
        sketch.normal[i] = marks.normal[i];
        sketch.detail[i] = detail;
    }
    // An accepted shape is entered even when it marked no pixel.
    sketch.partOrder[id] = id;
}

std::optional<Sketch> ShapeSketch::parse(std::string_view reply, const PropMaterials& materials)
{
    std::optional<std::pair<int, int>> size;
    std::vector<Tokens> shapes;
    for (std::string_view line : ReplyText::lines(reply)) {
        Tokens tokens = tokenize(line);
        if (tokens.empty())
            continue;
        // Only the command is lowered; material words reach the lookup as written.
        tokens[0] = Text::lowercased(tokens[0]);
        if (tokens[0] == "size") {
            if (tokens.size() < 3)
                continue;
            std::optional<long long> w = ReplyText::integer(tokens[1]), h = ReplyText::integer(tokens[2]);
            // Clamped before narrowing to int: "size 200 4" gives 128 by 8. The last readable size
            // line wins, and it may follow the shapes because painting waits for the whole reply.
            if (w && h)
                size = std::pair { int(std::clamp(*w, 8ll, 128ll)), int(std::clamp(*h, 8ll, 128ll)) };
        } else if (isShape(tokens[0])) {
            shapes.push_back(std::move(tokens));
        }
    }
    if (!size || shapes.empty())
        return std::nullopt;
    Sketch sketch(size->first, size->second, materials);
    long long work = 0;
    // The id is the shape's place among the shape lines, so a refused shape leaves a gap in the
    // numbering.
    for (std::size_t id = 0; id < shapes.size(); ++id)
        paint(shapes[id], int(id), sketch, work);
    return sketch;
}

}
