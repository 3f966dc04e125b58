/*
 * Animates the small life of a campus scene: walkers on path cells, bird flocks, falling leaves,
 * flags, a fountain and night lights. Data arrives through deliver, which places the fixtures;
 * tick then drives the rest from its own clock and does nothing visible until there is data and a
 * view with width. Positions are kept in map pixels with y downwards and turned into node points
 * only when handed to a node. Birds, leaves and water drops remove themselves through actions,
 * while walkers and light layers are also held in lists that must be kept in step with the node
 * tree.
 */
#include "core/HalfWorld/Kestrow/KestrowAmbience.h"

#include "core/HalfWorld/Kestrow/KestrowAmbienceLoader.h"
#include "platform/runloop/RandomSource.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

namespace {

// Takes 0xRRGGBB; the narrowing casts keep the low eight bits, so 0x1f3a68 becomes 31, 58, 104
// with full alpha.
constexpr RGBA hex(std::uint32_t value)
{
    return RGBA { std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value), 255 };
}

constexpr Color colour(std::uint32_t value)
{
    return Color { double((value >> 16) & 0xFF) / 255, double((value >> 8) & 0xFF) / 255, double(value & 0xFF) / 255, 1 };
}

constexpr std::array<std::uint32_t, 7> shirts { 0x1f3a68, 0x0b2a6f, 0xe9e6dd, 0xa23a32, 0x6b6e73, 0x3f6b48, 0xd9a23a };
constexpr std::array<std::uint32_t, 4> hairs { 0x2a1e18, 0x4a3122, 0x16120f, 0x8a6a3a };
constexpr std::array<std::uint32_t, 3> skins { 0xe0b08a, 0xb07a50, 0x6e4a32 };
constexpr std::uint32_t trousers = 0x2c2f38;
constexpr std::array<std::uint32_t, 5> autumn { 0xc8442a, 0xe0702e, 0xf0a03a, 0x9e2f24, 0xd9a23a };
constexpr std::uint32_t pole = 0x3a3836;
constexpr double drawnFps = 5;

// z of each kind of sprite: in the top-down world (by map y, or these) and on the campus map.
constexpr double walkerZ = 2;
// In each such pair the first value is for the top-down world and the second for the campus map.
constexpr double birdZSorted = 20850, birdZ = 40;
constexpr double leafZSorted = 15000, leafZ = 3;
constexpr double fixtureZ = 2;
constexpr double lightsZSorted = 20950, lightsZ = 60;

// Night level at which each layer starts to light, in layer order: lamps, then window groups 0, 1
// and 2. Full strength comes 0.3 later.
constexpr std::array<double, 4> lightThresholds { 0.35, 0.05, 0.3, 0.6 };
constexpr std::string_view fadeKey = "fade";
constexpr int lightTile = 32;

using Rows = std::array<std::string_view, 7>;
// Letters are looked up in the keys of strollerFrames: h hair, s skin, t shirt, l trousers. The 3
// by 7 grid matches the default size in spawnWalker.
constexpr Rows strollerStep { ".h.", ".s.", "ttt", "ttt", ".t.", "l.l", "l.l" };
constexpr Rows strollerStand { ".h.", ".s.", "ttt", "ttt", ".t.", ".l.", ".l." };

const std::vector<TexturePtr>& drawnBirds()
{
    // Built on first use and then shared, so later flocks make no new textures.
    static const std::vector<TexturePtr> frames = [] {
        const AmbienceDial::PixelKey keys[] = { { '#', hex(0x2b2a2e) } };
        const std::string_view up[] = { "#...#", ".#.#.", "..#.." };
        const std::string_view down[] = { ".....", "##.##", "..#.." };
        return std::vector<TexturePtr> { AmbienceDial::texture(up, keys), AmbienceDial::texture(down, keys) };
    }();
    return frames;
}

const std::vector<TexturePtr>& drawnFlag()
{
    static const std::vector<TexturePtr> frames = [] {
        const AmbienceDial::PixelKey keys[] = { { 'b', hex(0x1f3f8a) }, { 'w', hex(0xf2f0e8) } };
        const std::string_view a[] = { "bbbbb", "bwwbb", "bbbbb" };
        const std::string_view b[] = { "bbbb.", "bwwbb", "bbbbb" };
        const std::string_view c[] = { "bbbbb", "bwwbb", ".bbbb" };
        return std::vector<TexturePtr> { AmbienceDial::texture(a, keys), AmbienceDial::texture(b, keys),
            AmbienceDial::texture(c, keys) };
    }();
    return frames;
}

const TexturePtr& drawnBasin()
{
    static const TexturePtr basin = [] {
        const AmbienceDial::PixelKey keys[] = { { 's', hex(0xb9b4a6) }, { 'w', hex(0x5e8fb0) } };
        const std::string_view rows[] = { ".sssssss.", "swwwwwwws", "swwwwwwws", ".sssssss." };
        return AmbienceDial::texture(rows, keys);
    }();
    return basin;
}

bool contains(const Rect& outer, const Rect& inner)
{
    // Edges count as inside, so a rectangle contains itself; tick relies on this when the light
    // cover equals the view.
    return inner.minX() >= outer.minX() && inner.minY() >= outer.minY() && inner.maxX() <= outer.maxX()
        && inner.maxY() <= outer.maxY();
}

bool contains(const Rect& rect, Point p) { return p.x >= rect.minX() && p.x <= rect.maxX() && p.y >= rect.minY() && p.y <= rect.maxY(); }

Rect grown(const Rect& rect, double dx, double dy) { return { rect.x - dx, rect.y - dy, rect.width + 2 * dx, rect.height + 2 * dy }; }

// Source-over of one straight colour into a premultiplied pixel.
void blend(std::uint8_t* p, double r, double g, double b, double a)
{
    // The new colour is multiplied by its alpha and the old pixel, already premultiplied, only by
    // what remains. With a = 0.25 an old alpha of 1 stays 1, and a clear pixel gets 0.25.
    const double keep = 1 - a;
    p[0] = Color::toByte(r * a + p[0] / 255.0 * keep);
    p[1] = Color::toByte(g * a + p[1] / 255.0 * keep);
    p[2] = Color::toByte(b * a + p[2] / 255.0 * keep);
    p[3] = Color::toByte(a + p[3] / 255.0 * keep);
}

// One light layer: map point (x, y) lands at ((x - min x) s, (y - min y) s) from the top-left.
struct LightCanvas {
    Rect rect;
    double s;
    Image image;

    // A very small view or scale would truncate to zero pixels, so each side is held to at least
    // one.
    LightCanvas(const Rect& r, double scale)
        : rect(r)
        , s(scale)
        , image(Image::blank(std::max(1, int(r.width * scale)), std::max(1, int(r.height * scale))))
    {
    }

    // A square of `side` map pixels with its top-left corner at the point; at least one pixel.
    void square(Point topLeft, double side, Color c)
    {
        const int x0 = int(std::floor((topLeft.x - rect.x) * s)), y0 = int(std::floor((topLeft.y - rect.y) * s));
        const int n = std::max(1, int(std::lround(side * s)));
        // The loop bounds are cut to the image, so a square partly or wholly outside draws only
        // what fits.
        for (int y = std::max(0, y0); y < std::min(image.height, y0 + n); ++y)
            for (int x = std::max(0, x0); x < std::min(image.width, x0 + n); ++x)
                blend(image.pixel(x, y), c.red, c.green, c.blue, 1);
    }

    void glow(Point centre, double radius)
    {
        const double cx = (centre.x - rect.x) * s, cy = (centre.y - rect.y) * s, r = radius * s;
        for (int y = std::max(0, int(cy - r)); y <= std::min(image.height - 1, int(cy + r)); ++y) {
            for (int x = std::max(0, int(cx - r)); x <= std::min(image.width - 1, int(cx + r)); ++x) {
                // Distance from the pixel's middle as a share of the radius: 0 at the centre, 1 at
                // the rim. The loops cover a square, and its corners are dropped by the next test.
                const double t = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / r;
                if (t >= 1)
                    continue;
                // Colour and strength fall off linearly: alpha is 0.85 at the centre, 0.425
                // halfway and 0 at the rim, while the tint turns a little redder.
                blend(image.pixel(x, y), 1, 0.74 + (0.6 - 0.74) * t, 0.4 + (0.3 - 0.4) * t, 0.85 * (1 - t));
            }
        }
    }
};

}

KestrowAmbience::KestrowAmbience(double flipHeight, bool sorted, Services services)
    : m_flipHeight(flipHeight)
    , m_sorted(sorted)
    , m_services(std::move(services))
    , m_random(RandomSource::given(m_services.random))
{
    name = std::string(nodeName);
}

void KestrowAmbience::start(KestrowAmbienceLoader& loader, std::shared_ptr<const LoadedBakedWorld> baked)
{
    // A weak pointer keeps a pending load from holding the node alive, and a result that arrives
    // after the node is gone is ignored. The node must already be owned by a shared_ptr here, or
    // the pointer is empty and the data never gets in.
    std::weak_ptr<Node> self = weak_from_this();
    loader.load(std::move(baked), [self](const std::shared_ptr<const KestrowAmbienceData>& data) {
        if (auto node = std::static_pointer_cast<KestrowAmbience>(self.lock()))
            node->deliver(data);
    });
}

void KestrowAmbience::deliver(std::shared_ptr<const KestrowAmbienceData> data)
{
    // Stored first, because placeFixtures reads the buildings from m_data.
    m_data = std::move(data);
    placeFixtures();
    // Any layers built so far no longer count, so the next light check draws the new lamps and
    // windows.
    m_lightsCover = false;
}

int KestrowAmbience::wantedWalkers(double density) const
{
    if (density <= 0.01)
        return 0;
    // At density 0.6 this is round(3.2), so 3 walkers in the top-down world and 6 on the campus
    // map.
    return int(std::round(2 * density + 2)) * (m_sorted ? 1 : 2);
}

std::array<double, 4> KestrowAmbience::lightLevels(double night, double hour)
{
    const bool smallHours = hour >= 1 && hour < 5.5;
    // Between 1 and 5:30 the last two window groups drop to about a third, as if most rooms had
    // gone dark; lamps and the first group keep their strength.
    const std::array<double, 4> factors { 1, 0.9, smallHours ? 0.315 : 0.9, smallHours ? 0.315 : 0.9 };
    std::array<double, 4> levels;
    // At night 0.5 in the evening the levels are 0.5, 0.9, 0.6 and 0: the lamps are halfway up
    // their ramp and the last group has not reached its threshold.
    for (std::size_t i = 0; i < levels.size(); ++i)
        levels[i] = std::clamp((night - lightThresholds[i]) / 0.3, 0.0, 1.0) * factors[i];
    return levels;
}

void KestrowAmbience::tick(double time)
{
    // The first tick has no previous time and moves nothing. A clock that runs backwards counts as
    // no time, and a long gap is cut to maxStep so that walkers do not leap.
    const double dt = m_lastTime ? std::clamp(time - *m_lastTime, 0.0, maxStep) : 0;
    m_lastTime = time;
    // The timers below compare against this sum of cut steps, so a long pause does not make them
    // all fall due at once.
    m_clock += dt;
    if (!m_data || !(viewRect.width > 0))
        return;
    const double density = m_services.density ? m_services.density() : 0.6;
    // Night level and cover are looked at every two seconds of this clock, not every frame, since
    // building the layers is costly.
    if (m_clock >= m_nextNightCheck) {
        m_nextNightCheck = m_clock + 2;
        m_night = m_services.night ? m_services.night() : 0;
        const bool rebuild = !m_lightsCover || !contains(m_lightRect, viewRect) || m_lightLayers.empty();
        if (rebuild)
            buildLights();
        // New layers start at alpha 0, so after a rebuild the level is set at once; otherwise the
        // lights would fade in again whenever the view moved.
        updateLights(rebuild);
    }
    const int wanted = wantedWalkers(density);
    if (int(m_walkers.size()) < wanted && m_clock >= m_nextSpawn) {
        // Set before the attempt, so a spawn that finds no place also waits 1.5 to 5 seconds.
        m_nextSpawn = m_clock + m_random.uniform(1.5, 5);
        spawnWalker();
    }
    // Runs even at zero density, where wanted is 0, so that the remaining walkers fade out and are
    // removed.
    stepWalkers(dt, wanted);
    if (density <= 0.01)
        return;
    if (m_clock >= m_nextBirds) {
        // Density 0.6 makes the divisor 1, giving 25 to 55 seconds between flocks; at 0.1 it is
        // 0.5 and the wait doubles.
        m_nextBirds = m_clock + m_random.uniform(25, 55) / (0.4 + density);
        birds();
    }
    m_leafTimer -= dt;
    if (m_leafTimer <= 0) {
        const int month = m_services.month ? m_services.month() : 1;
        const bool fall = month >= 9 && month <= 11;
        const double rate = density * (m_sorted ? 1.2 : 3.0) * (fall ? 1 : 0.35);
        // In the top-down world at density 0.6 the rate is 0.72 in October, a leaf attempt every
        // 0.7 to 2.1 seconds, and about 0.25 in May, one every 2 to 6 seconds.
        m_leafTimer = rate > 0 ? m_random.uniform(0.5, 1.5) / rate : 5;
        leaf();
    }
}

std::vector<TexturePtr> KestrowAmbience::strollerFrames()
{
    const RGBA shirt = hex(shirts[m_random.index(shirts.size())]);
    const RGBA hair = hex(hairs[m_random.index(hairs.size())]);
    const RGBA skin = hex(skins[m_random.index(skins.size())]);
    // Both frames use the same picks, so a walker keeps its colours from step to step.
    const AmbienceDial::PixelKey keys[] = { { 'h', hair }, { 's', skin }, { 't', shirt }, { 'l', hex(trousers) } };
    return { AmbienceDial::texture(strollerStep, keys), AmbienceDial::texture(strollerStand, keys) };
}

bool KestrowAmbience::spawnWalker()
{
    const KestrowAmbienceData& data = *m_data;
    if (data.pathCells.empty())
        return false;
    const Rect& v = viewRect;
    // Each try picks a point in a 28-pixel band along the inside of one view edge, so people seem
    // to walk in from the side. After 60 misses the spawn is given up until the next one is due.
    for (int attempt = 0; attempt < 60; ++attempt) {
        double x = 0, y = 0;
        switch (m_random.index(4)) {
        case 0:
            x = m_random.uniform(v.minX(), v.maxX()), y = v.minY() + m_random.uniform(0, 28);
            break;
        case 1:
            x = m_random.uniform(v.minX(), v.maxX()), y = v.maxY() - m_random.uniform(0, 28);
            break;
        case 2:
            x = v.minX() + m_random.uniform(0, 28), y = m_random.uniform(v.minY(), v.maxY());
            break;
        default:
            x = v.maxX() - m_random.uniform(0, 28), y = m_random.uniform(v.minY(), v.maxY());
            break;
        }
        // Whole parts, truncated; points left of or above the map are not on it.
        if (!(x >= 0 && y >= 0))
            continue;
        const int c = int(x / KestrowAmbienceData::cell), r = int(y / KestrowAmbienceData::cell);
        if (!data.isPath(c, r))
            continue;
        // The middle of the cell: column 2 gives x = 10. The literals assume cells of 4 map pixels
        // and must change together with KestrowAmbienceData::cell.
        const Point centre { 4.0 * c + 2, 4.0 * r + 2 };
        if (avoid && distance(centre, *avoid) < 120)
            continue;

        Walker walker;
        // Offsets are taken relative to the view's size, so a wide view does not favour sideways
        // starts. The walker sets off along the axis on which it is further out, towards the
        // middle.
        const double ux = std::abs(centre.x - v.midX()) / v.width, uy = std::abs(centre.y - v.midY()) / v.height;
        if (ux > uy)
            walker.dirX = v.midX() > centre.x ? 1 : -1;
        else
            walker.dirY = v.midY() > centre.y ? 1 : -1;
        Size size { 3, 7 };
        std::optional<AmbienceDial::Frames> student;
        // Asks for the library sprite only while the walker count is even, which mixes the two
        // kinds; without that asset the drawn stroller is used.
        if (m_walkers.size() % 2 == 0 && m_services.asset)
            student = m_services.asset("student-walk");
        if (student && !student->textures.empty()) {
            walker.frames = student->textures;
            size = student->cell;
        } else {
            walker.frames = strollerFrames();
        }
        walker.node = std::make_shared<SpriteNode>(walker.frames.front(), size);
        // The anchor is the bottom middle, so the feet stand on the path point.
        walker.node->setAnchorPoint({ 0.5, 0 });
        walker.node->setScale(boost);
        walker.node->setPosition(nodePoint(centre));
        walker.node->setZPosition(z(centre.y, walkerZ));
        walker.node->setAlpha(0);
        walker.node->run(Action::fadeIn(1.2));
        addChild(walker.node);
        // With target equal to position, the first step counts as an arrival and asks nextCell for
        // a real target.
        walker.p = walker.target = centre;
        walker.life = m_random.uniform(70, 160);
        m_walkers.push_back(std::move(walker));
        return true;
    }
    return false;
}

// Picks the neighbouring path cell that best continues the walker's direction and updates that
// direction. It is called on arrival, when the walker stands at the middle of a cell.
std::optional<Point> KestrowAmbience::nextCell(Walker& walker)
{
    const KestrowAmbienceData& data = *m_data;
    const int c = int(walker.p.x / KestrowAmbienceData::cell), r = int(walker.p.y / KestrowAmbienceData::cell);
    // Keeps the division below valid even for a walker without a direction.
    const double dirLength = std::max(1.0, std::hypot(walker.dirX, walker.dirY));
    bool found = false;
    double best = 0;
    int bestX = 0, bestY = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            // The cell straight behind is left out here and used only as the way out of a dead
            // end.
            if ((dx == 0 && dy == 0) || !data.isPath(c + dx, r + dy) || (dx == -walker.dirX && dy == -walker.dirY))
                continue;
            const Point centre { 4.0 * (c + dx) + 2, 4.0 * (r + dy) + 2 };
            if (avoid && distance(centre, *avoid) < 48)
                continue;
            // The cosine of the turn plus up to 0.55 of chance. Straight ahead scores 1 to 1.55, a
            // 45-degree turn 0.71 to 1.26 and a right angle 0 to 0.55, so paths wander gently and
            // a right angle is taken only when nothing more forward is open.
            const double score = (dx * walker.dirX + dy * walker.dirY) / (std::hypot(dx, dy) * dirLength) + m_random.uniform(0, 0.55);
            if (!found || score > best)
                found = true, best = score, bestX = dx, bestY = dy;
        }
    }
    if (found) {
        walker.dirX = bestX, walker.dirY = bestY;
        return Point { 4.0 * (c + bestX) + 2, 4.0 * (r + bestY) + 2 };
    }
    // Nothing open ahead or beside: turn round, without the distance test against avoid, so that a
    // walker can still back away.
    walker.dirX = -walker.dirX, walker.dirY = -walker.dirY;
    if (data.isPath(c + walker.dirX, r + walker.dirY))
        return Point { 4.0 * (c + walker.dirX) + 2, 4.0 * (r + walker.dirY) + 2 };
    // The caller then leaves the target where it is, so the walker stands still and asks again on
    // its next step.
    return std::nullopt;
}

void KestrowAmbience::stepWalkers(double dt, int keep)
{
    const Rect near = grown(viewRect, 16, 16);
    for (std::size_t i = 0; i < m_walkers.size();) {
        Walker& w = m_walkers[i];
        w.age += dt;
        // Reasons to leave: out of view after the first 3 seconds, 30 seconds past its life,
        // beyond the wanted number, or too close to avoid. The count test drops walkers from the
        // end of the list, so the longest-standing ones stay.
        const bool mustGo = (!contains(near, w.p) && w.age > 3) || w.age > w.life + 30 || int(i) >= keep
            || (avoid && distance(w.p, *avoid) < 30);
        if (mustGo && !w.leaving) {
            // The flag makes the fade start once; the walker goes on moving while it fades.
            w.leaving = true;
            w.node->run(Action::sequence({ Action::fadeOut(1), Action::removeFromParent() }));
        }
        // The entry stays until the action has taken the node out of the tree. Erasing invalidates
        // w and moves the next walker to index i, hence the continue without an increment.
        if (w.leaving && !w.node->parent()) {
            m_walkers.erase(m_walkers.begin() + std::ptrdiff_t(i));
            continue;
        }
        if (w.pause > 0) {
            w.pause -= dt;
            w.frame = 0;
        } else {
            const double dx = w.target.x - w.p.x, dy = w.target.y - w.p.y;
            const double length = std::hypot(dx, dy);
            const double step = walkSpeed * dt;
            // Within one step of the target the walker snaps onto it, so it cannot overshoot, and
            // nextCell gets an exact cell middle. The rest of that step is dropped.
            if (length <= step) {
                w.p = w.target;
                if (std::optional<Point> next = nextCell(w))
                    w.target = *next;
                if (m_random.uniform(0, 1) < 0.004)
                    w.pause = m_random.uniform(1, 3.5);
            } else {
                w.p = { w.p.x + dx / length * step, w.p.y + dy / length * step };
                // Almost vertical movement keeps the last facing, which avoids flicker; the sign
                // mirrors the sprite while boost keeps its size.
                if (std::abs(dx) > 0.3)
                    w.node->setXScale(dx < 0 ? -boost : boost);
            }
            w.frame += 4 * dt;
        }
        if (w.frames.size() >= 2)
            w.node->setTexture(w.frames[std::size_t(w.frame) % w.frames.size()]);
        // Only the drawn position is rounded. w.p keeps its fraction, since steps shorter than
        // half a pixel would otherwise be lost.
        const Point rounded { std::round(w.p.x), std::round(w.p.y) };
        w.node->setPosition(nodePoint(rounded));
        w.node->setZPosition(z(w.p.y, walkerZ));
        ++i;
    }
}

void KestrowAmbience::birds()
{
    // A copy, because a library asset may replace the frames, rate and size together below.
    std::vector<TexturePtr> frames = drawnBirds();
    double fps = drawnFps;
    Size size = frames.front()->size();
    if (auto flying = m_services.asset ? m_services.asset("bird-flying") : std::nullopt; flying && !flying->textures.empty()) {
        frames = flying->textures;
        fps = flying->fps > 0 ? flying->fps : 8;
        size = flying->cell;
    }
    const Rect& v = viewRect;
    const bool fromRight = m_random.coin();
    // The flock starts between 10% and 80% of the way down the view.
    const double y0 = m_random.uniform(v.minY() + 0.1 * v.height, v.maxY() - 0.2 * v.height);
    const double drift = m_random.uniform(-0.25, 0.25) * v.height;
    const int count = 3 + int(m_random.uniformInt(0, 3));
    const double duration = m_random.uniform(24, 36);
    const double scale = boost * (m_sorted ? 1 : 1.2);
    for (int i = 0; i < count; ++i) {
        auto bird = std::make_shared<SpriteNode>(frames.front(), size);
        bird->setScale(scale);
        bird->setAlpha(0.8);
        const double x = fromRight ? v.maxX() + 20 * boost + 7 * i * boost : v.minX() - 20 * boost - 7 * i * boost;
        // Gives 0, -1, 1, -2, 2 for i = 0 to 4; with each bird also 7 pixels times boost further
        // back, the flock forms a V.
        const int k = (i + 1) / 2 * (i % 2 ? -1 : 1);
        bird->setPosition(nodePoint({ x, y0 + k * 4 * boost }));
        bird->setZPosition(z(birdZSorted, birdZ));
        if (fromRight)
            bird->setXScale(-scale);
        if (frames.size() >= 2)
            bird->run(Action::repeatForever(Action::animate(frames, m_random.uniform(0.85, 1.2) / std::max(fps, 1.0))));
        // Covers the start offset as well, so every bird ends 40 pixels times boost beyond the far
        // edge and vanishes out of sight.
        const double travel = v.width + 60 * boost + 7 * i * boost;
        bird->run(Action::sequence({ Action::moveBy(fromRight ? -travel : travel, -drift, duration), Action::removeFromParent() }));
        addChild(bird);
    }
}

void KestrowAmbience::leaf()
{
    const std::vector<Point>& crowns = m_data->crowns;
    if (crowns.empty())
        return;
    const Rect near = grown(viewRect, 20, 20);
    // Crowns are drawn from the whole map, so a view with few trees may use up its eight tries and
    // drop no leaf.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const Point crown = crowns[m_random.index(crowns.size())];
        if (!contains(near, crown))
            continue;
        auto leaf = std::make_shared<SpriteNode>(colour(autumn[m_random.index(autumn.size())]), Size { 2, 1 });
        leaf->setScale(boost);
        const Point from { crown.x + m_random.uniform(-14, 14), crown.y + m_random.uniform(-10, 6) };
        leaf->setPosition(nodePoint(from));
        leaf->setZPosition(z(leafZSorted, leafZ));
        const double wind = m_random.uniform(6, 12) * (m_random.coin() ? -1 : 1);
        const double flip = m_flipHeight;
        // Sways and drifts for 4 seconds while sinking 8 map pixels a second, 32 in all. Alpha is
        // 1 until 3.2 seconds and then falls to 0, passing 0.5 at 3.6. The lambda copies its
        // values, so it does not depend on this object.
        leaf->run(Action::sequence({ Action::customAction(4,
                                         [from, wind, flip](Node& node, double s) {
                                             const double x = std::round(from.x + wind * s * 0.8 + 3 * std::sin(3 * s));
                                             const double y = std::round(from.y + 8 * s);
                                             node.setPosition({ x, flip - y });
                                             node.setAlpha(s < 3.2 ? 1 : std::max(0.0, (4 - s) / 0.8));
                                         }),
            Action::removeFromParent() }));
        addChild(leaf);
        return;
    }
}

// Looks buildings up by name and skips a fixture whose building is absent from the data.
void KestrowAmbience::placeFixtures()
{
    const auto& buildings = m_data->buildings;
    if (auto found = buildings.find(std::string(chapel)); found != buildings.end())
        addFlag({ found->second.midX() + 2, chapelFlagY }, found->second.maxY());
    if (auto found = buildings.find(std::string(arena)); found != buildings.end())
        addFlag({ found->second.midX(), found->second.minY() + 22 }, found->second.maxY());
    if (buildings.count(std::string(statue)))
        addFountain(fountainPoint);
}

void KestrowAmbience::addFlag(Point at, double flagZ)
{
    std::vector<TexturePtr> frames = drawnFlag();
    double fps = drawnFps;
    Size size = frames.front()->size();
    bool library = false;
    if (auto flag = m_services.asset ? m_services.asset("flag") : std::nullopt; flag && !flag->textures.empty()) {
        frames = flag->textures;
        fps = flag->fps > 0 ? flag->fps : 8;
        size = flag->cell;
        library = true;
    }
    auto post = std::make_shared<SpriteNode>(colour(pole), Size { 1, 10 });
    post->setAnchorPoint({ 0.5, 0 });
    // A whole-number scale of at least 1 keeps the pixels even: a boost of 3 gives round(1.5),
    // which is 2.
    post->setScale(std::max(1.0, std::round(boost / 2)));
    post->setPosition(nodePoint(at));
    post->setZPosition(z(flagZ, fixtureZ));
    auto cloth = std::make_shared<SpriteNode>(frames.front(), size);
    // The cloth hangs by its top left corner from the post's top at height 10, and as a child it
    // takes on the post's scale.
    cloth->setAnchorPoint({ 0, 1 });
    cloth->setPosition({ library ? -0.5 : 0.5, 10 });
    if (frames.size() >= 2)
        cloth->run(Action::repeatForever(Action::animate(frames, 1 / std::max(fps, 1.0) * m_random.uniform(0.9, 1.2))));
    post->addChild(cloth);
    addChild(post);
}

void KestrowAmbience::addFountain(Point at)
{
    const double k = std::max(1.0, std::round(boost / 2));
    auto basin = std::make_shared<SpriteNode>(drawnBasin());
    basin->setScale(k);
    basin->setPosition(nodePoint(at));
    basin->setZPosition(z(at.y, fixtureZ));
    addChild(basin);
    auto spray = std::make_shared<Node>();
    spray->setPosition(nodePoint({ at.x, at.y - 0.5 }));
    // Sorted half a pixel further down the map than the basin, to keep the water in front of it in
    // the top-down world.
    spray->setZPosition(z(at.y + 0.5, fixtureZ));
    // The spray owns the action, so a strong capture would form a cycle and keep both alive for
    // good.
    std::weak_ptr<Node> weakSpray = spray;
    // Points into this object, so the spray's action must not run after this node is destroyed.
    RandomSource* random = &m_random;
    // One drop every 0.07 seconds, each living 0.85 seconds, keeps about twelve in the air.
    spray->run(Action::repeatForever(Action::sequence({ Action::wait(0.07), Action::run([weakSpray, random, k] {
                                                           auto emitter = weakSpray.lock();
                                                           if (!emitter)
                                                               return;
                                                           auto drop = std::make_shared<SpriteNode>(Color { 0.88, 0.95, 1, 1 }, Size { k, k });
                                                           drop->setAlpha(random->uniform(0.6, 0.95));
                                                           const double dx = random->uniform(-3, 3) * k, h = random->uniform(5, 8) * k;
                                                           // Up by h and down by h, with half the sideways
                                                           // drift in each part, so a drop lands at its
                                                           // starting height before it is removed.
                                                           drop->run(Action::sequence({ Action::moveBy(dx / 2, h, 0.45).withTimingMode(TimingMode::easeOut),
                                                               Action::group({ Action::moveBy(dx / 2, -h, 0.4), Action::fadeAlphaTo(0.2, 0.4) }), Action::removeFromParent() }));
                                                           emitter->addChild(drop);
                                                       }) })));
    addChild(spray);
}

void KestrowAmbience::buildLights()
{
    // The old layers leave the tree before the list is cleared; otherwise they would go on adding
    // their light under the new ones.
    for (const auto& layer : m_lightLayers)
        layer->removeFromParent();
    m_lightLayers.clear();
    // The top-down world gets a quarter of the view extra on each side, 600 pixels for a view 400
    // wide, so small camera moves need no rebuild.
    Rect cover = m_sorted ? grown(viewRect, viewRect.width * 0.25, viewRect.height * 0.25) : viewRect;
    const double x0 = std::floor(cover.minX()), y0 = std::floor(cover.minY());
    // Rounded outwards to whole map pixels, so the cover still contains the view.
    m_lightRect = { x0, y0, std::ceil(cover.maxX()) - x0, std::ceil(cover.maxY()) - y0 };
    m_lightsCover = true;
    // No finer than a pixel a screen point on the map.
    const double s = m_sorted ? 1 : std::clamp(pointsPerMapPixel, 0.2, 1.0);
    // Lamps up to 12 pixels outside still count, because their glow can reach across the edge.
    const Rect reach = grown(m_lightRect, 12, 12);
    std::array<LightCanvas, 4> canvases { LightCanvas(m_lightRect, s), LightCanvas(m_lightRect, s), LightCanvas(m_lightRect, s),
        LightCanvas(m_lightRect, s) };
    for (Point lamp : m_data->lamps) {
        if (!contains(reach, lamp))
            continue;
        // At scale 1 the radius is 9 map pixels; at 0.2 it grows to 17.5, which is 3.5 bitmap
        // pixels, so distant lamps remain visible.
        canvases[0].glow(lamp, std::max(9.0, 3.5 / s));
        const double side = std::max(1.5, 1.5 / s);
        canvases[0].square({ lamp.x - side / 2, lamp.y - side / 2 }, side, { 1, 0.78, 0.42, 1 });
    }
    for (const KestrowAmbienceData::Window& window : m_data->windows) {
        // The group picks canvas 1, 2 or 3, so the range test also guards the array index.
        if (contains(reach, window.at) && window.group >= 0 && window.group <= 2)
            canvases[std::size_t(window.group) + 1].square(window.at, std::max(1.0, 1 / s), { 1, 0.84, 0.5, 1 });
    }
    for (LightCanvas& canvas : canvases) {
        auto layer = std::make_shared<Node>();
        // The layer's origin is the cover's top left corner, from which its tiles are laid out to
        // the right and downwards.
        layer->setPosition(nodePoint({ m_lightRect.minX(), m_lightRect.minY() }));
        layer->setAlpha(0);
        layer->setZPosition(z(lightsZSorted, lightsZ));
        addLightTiles(*layer, Texture::make(std::move(canvas.image), Filtering::nearest), s);
        addChild(layer);
        m_lightLayers.push_back(std::move(layer));
    }
}

void KestrowAmbience::addLightTiles(Node& layer, const TexturePtr& bitmap, double s)
{
    // The layers are mostly clear and cover the whole view: only their tiles that hold light are
    // drawn, each bitmap pixel on a whole screen pixel, so that nearest sampling shows what linear
    // would and the tiles take the compositor's one-to-one path.
    const int width = bitmap->width(), height = bitmap->height();
    for (int ty = 0; ty < height; ty += lightTile) {
        for (int tx = 0; tx < width; tx += lightTile) {
            // Tiles at the right and lower edges may be smaller: a width of 70 splits into 32, 32
            // and 6.
            const int tw = std::min(lightTile, width - tx), th = std::min(lightTile, height - ty);
            bool lit = false;
            for (int y = ty; y < ty + th && !lit; ++y) {
                const std::uint8_t* row = bitmap->row(y);
                // Tests the alpha byte and stops at the first lit pixel.
                for (int x = tx; x < tx + tw && !lit; ++x)
                    lit = row[4 * x + 3] != 0;
            }
            if (!lit)
                continue;
            // Texture rectangles count from the bottom while rows count from the top, hence the
            // flip: in a bitmap 64 high the first tile starts at 0.5.
            const Rect unit { double(tx) / width, double(height - ty - th) / height, double(tw) / width, double(th) / height };
            auto tile = std::make_shared<SpriteNode>(Texture::sub(bitmap, unit), Size { tw / s, th / s });
            tile->setAnchorPoint({ 0, 1 });
            tile->setPosition({ tx / s, -ty / s });
            // Added to the scene, so the light brightens what lies beneath it and does not cover
            // it.
            tile->setBlendMode(BlendMode::add);
            layer.addChild(tile);
        }
    }
}

void KestrowAmbience::updateLights(bool instant)
{
    // Without an hour service it counts as 13, outside the small hours, so the windows are not
    // dimmed.
    const std::array<double, 4> levels = lightLevels(m_night, m_services.hour ? m_services.hour() : 13);
    for (std::size_t i = 0; i < m_lightLayers.size(); ++i) {
        Node& layer = *m_lightLayers[i];
        // A fade still running would go on overwriting the alpha set here, so it is stopped first.
        layer.removeAction(fadeKey);
        if (instant)
            layer.setAlpha(levels[i]);
        else if (layer.alpha() != levels[i])
            layer.run(Action::fadeAlphaTo(levels[i], 1.8), fadeKey);
    }
}

}
