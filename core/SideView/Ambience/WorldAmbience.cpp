/*
 * Builds and steps the moving life of a side-view world. The constructor takes the first density
 * and night readings, gathers anchor points, widens the far plane and creates the sprites;
 * update() then advances one shared clock, re-reads density and night when their timers run out,
 * and moves each kind in turn. Particles are a fixed pool: density decides how many of them move,
 * and one that leaves the art or lands is placed anew instead of being destroyed. Random draws
 * share the scene's source, so changing their order changes the values each draw receives.
 */
#include "core/SideView/Ambience/WorldAmbience.h"

#include "core/SideView/ImageScaling.h"
#include "platform/runloop/RandomSource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace dioravel {

namespace {

constexpr double densityPeriod = 2;
constexpr double nightPeriod = 30;
constexpr double shimmerOffDensity = 0.02;
// Must be at least the sway of updateFar(), 4 pixels at most, or a gap would open at the side of
// the far plane.
constexpr int farPadding = 6;
constexpr double particleZ = 4.6;

// A reading held inside 0...1; not a number reads as 0.
double unit(double value)
{
    return value > 0 ? std::min(value, 1.0) : 0.0;
}

std::string summary(const Ambience& ambience, double density)
{
    std::string particles = "[";
    for (const auto& kind : ambience.particles)
        particles += (particles.size() > 1 ? ", \"" : "\"") + kind + "\"";
    particles += "]";
    char densityText[32];
    std::snprintf(densityText, sizeof densityText, "%.2f", density);
    return "ambience: biome " + ambience.biome + ", particles " + particles + ", "
        + std::to_string(ambience.chimneys.size()) + " chimneys, " + std::to_string(ambience.water.size())
        + " water, " + std::to_string(ambience.flowers.size()) + " flowers, density " + densityText;
}

}

WorldAmbience::WorldAmbience(Node& art, std::shared_ptr<SpriteNode> far, GroundProfile ground, Ambience ambience,
    std::optional<std::filesystem::path> libraryRoot, Reading night, RandomSource& random, LogFunction log, Reading density)
    : m_ambience(std::move(ambience))
    , m_ground(std::move(ground))
    , m_far(std::move(far))
    , m_libraryRoot(std::move(libraryRoot))
    , m_readNight(std::move(night))
    , m_readDensity(std::move(density))
    , m_random(random)
{
    m_density = m_readDensity ? unit(m_readDensity()) : 0;
    m_night = m_readNight ? unit(m_readNight()) : 0;
    m_nextFlock = m_random.uniform(4, 12);
    // Needed before anything calls randomAnchor(), which indexes m_anchors without a check.
    m_anchors = anchors(m_ground, m_ambience.flowers);
    padFar();
    buildParticles(art);
    buildFarBirds(art);
    buildButterflies(art);
    buildFireflies(art);
    buildSmoke(art);
    buildWater(art);
    // update() repeats this only when the density changes, so the first state has to be set here.
    hideShimmersByDensity();
    if (log)
        log(summary(m_ambience, m_density));
}

void WorldAmbience::update(double dt)
{
    m_time += dt;
    m_densityTimer -= dt;
    if (m_densityTimer <= 0) {
        // Set back to the full period, not added to, so a late step does not bring the next
        // reading forward.
        m_densityTimer = densityPeriod;
        double density = m_readDensity ? unit(m_readDensity()) : m_density;
        if (density != m_density) {
            m_density = density;
            hideShimmersByDensity();
        }
    }
    m_nightTimer -= dt;
    if (m_nightTimer <= 0) {
        m_nightTimer = nightPeriod;
        if (m_readNight)
            m_night = unit(m_readNight());
    }
    updateFar();
    updateParticles(dt);
    updateFarBirds(dt);
    updateFlyers(dt);
    updateSmoke(dt);
    updateWater(dt);
}

void WorldAmbience::hideShimmersByDensity()
{
    for (auto& shimmer : m_shimmers)
        shimmer.node->setHidden(m_density <= shimmerOffDensity);
}

std::vector<Point> WorldAmbience::anchors(const GroundProfile& ground, std::span<const Point> flowers)
{
    std::vector<Point> points(flowers.begin(), flowers.end());
    for (const auto& surface : ground.surfaces()) {
        int start = surface.startX;
        int count = surface.count();
        if (count < 12)
            continue;
        // A surface of 100 columns from 200 gives x 206 and 254; the next, 302, is past the limit
        // of 293. Points stay at least 6 columns from both ends.
        for (int x = start + 6; x <= start + count - 7; x += 48)
            points.push_back({ double(x), double(surface.heights[std::size_t(std::clamp(x - start, 0, count - 1))]) });
    }
    // Ten points from x 60 to 780 at height 60, so the list is never empty and randomAnchor() has
    // one to pick.
    if (points.empty()) {
        for (int k = 0; k < 10; ++k)
            points.push_back({ 60.0 + 80 * k, 60 });
    }
    return points;
}

Point WorldAmbience::randomAnchor() const
{
    return m_anchors[m_random.index(m_anchors.size())];
}

AmbienceArt::Sprite WorldAmbience::look(std::span<const std::string_view> tags, std::vector<TexturePtr> drawn) const
{
    auto library = AmbienceArt::sprite(tags, m_ambience.biome, m_libraryRoot);
    return library ? *library : AmbienceArt::drawn(std::move(drawn));
}

// Needs at least one frame. With the anchor at the bottom-left corner, positions set later are
// that corner in plane pixels.
std::shared_ptr<SpriteNode> WorldAmbience::makeSprite(Node& art, const AmbienceArt::Sprite& look, double z)
{
    auto sprite = std::make_shared<SpriteNode>(look.frames.front(), look.size);
    sprite->setAnchorPoint({ 0, 0 });
    sprite->setZPosition(z);
    art.addChild(sprite);
    return sprite;
}

// The far plane widened by its edge columns repeated on both sides, so that it can drift.
void WorldAmbience::padFar()
{
    if (!m_far || !m_far->texture() || m_far->texture()->empty())
        return;
    const int width = Ambience::planeWidth;
    const int height = Ambience::planeHeight;
    const auto& texture = *m_far->texture();
    std::optional<Image> stretched;
    if (texture.width() != width || texture.height() != height)
        stretched = ImageScaling::stretchNearest(texture.image(), width, height);
    Image padded { width + 2 * farPadding, height, {} };
    padded.pixels.reserve(std::size_t(padded.width) * std::size_t(height) * 4);
    // Each row becomes 6 copies of its first pixel, the row itself and 6 copies of its last, 12
    // pixels wider in all.
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = stretched ? stretched->pixel(0, y) : texture.row(y);
        const std::uint8_t* last = row + (width - 1) * 4;
        for (int i = 0; i < farPadding; ++i)
            padded.pixels.insert(padded.pixels.end(), row, row + 4);
        padded.pixels.insert(padded.pixels.end(), row, last + 4);
        for (int i = 0; i < farPadding; ++i)
            padded.pixels.insert(padded.pixels.end(), last, last + 4);
    }
    // Done only after the loop, since row and last may point into the texture being replaced.
    m_far->setTexture(Texture::make(std::move(padded)));
    m_far->setSize({ double(width + 2 * farPadding), double(height) });
    m_far->setPosition({ -double(farPadding), 0 });
}

// Two slow sines of 90 s and 37 s: the far plane sways within 4 pixels of its place.
void WorldAmbience::updateFar()
{
    double a = m_time * 2 * std::numbers::pi;
    // The sum stays within 4.2, so the rounded offset stays within 4. At time 0 it is 1.2 *
    // sin(1), about 1.01, which gives offset 1 and puts the plane at -5. Working in whole pixels
    // lets most steps leave the sprite alone.
    int offset = int(std::round(3 * std::sin(a / 90) + 1.2 * std::sin(a / 37 + 1)));
    if (offset == m_farOffset)
        return;
    m_farOffset = offset;
    if (m_far)
        m_far->setPosition({ double(offset - farPadding), 0 });
}

std::optional<AmbienceArt::Sprite> WorldAmbience::libraryParticle(std::string_view kind, std::string_view biome,
    const std::optional<std::filesystem::path>& root)
{
    std::vector<std::string_view> tags { kind };
    if (kind == "leaf")
        tags = { "leaf", "leaves" };
    else if (kind == "snow")
        tags = { "snow", "snowflake" };
    else if (kind == "petal")
        tags = { "petal", "petals" };
    else if (kind == "dust")
        tags = { "dust", "mote" };
    return AmbienceArt::sprite(tags, biome, root);
}

std::vector<TexturePtr> WorldAmbience::placeholderParticle(std::string_view kind) const
{
    if (kind == "snow")
        return AmbienceArt::snowflake();
    if (kind == "petal")
        return AmbienceArt::petal();
    if (kind == "dust")
        return AmbienceArt::dustMote();
    return AmbienceArt::leaf(int(m_random.index(AmbienceArt::leafColourCount)));
}

// Makes the pool for the first particle kind only, at its full-density size; updateParticles()
// hides the part not wanted.
void WorldAmbience::buildParticles(Node& art)
{
    if (m_ambience.particles.empty())
        return;
    const std::string& kind = m_ambience.particles.front();
    int count = kind == "leaf" ? 24 : 48;
    auto library = libraryParticle(kind, m_ambience.biome, m_libraryRoot);
    for (int i = 0; i < count; ++i) {
        // Drawn anew for each, so drawn leaves differ in colour.
        auto look = library ? *library : AmbienceArt::drawn(placeholderParticle(kind));
        Particle particle;
        particle.node = makeSprite(art, look, particleZ);
        // Moved only after makeSprite(), which still reads the first frame from look.
        particle.frames = std::move(look.frames);
        respawn(particle, kind, true);
        m_particles.push_back(std::move(particle));
    }
}

// Anywhere on screen at the start; later just above the top edge (dust: at the left edge).
void WorldAmbience::respawn(Particle& particle, std::string_view kind, bool anywhere) const
{
    auto& random = m_random;
    particle.x = random.uniform(0, Ambience::planeWidth);
    particle.y = anywhere ? random.uniform(40, 512) : random.uniform(514, 552);
    particle.phase = random.uniform(0, 2 * std::numbers::pi);
    if (kind == "snow") {
        particle.vy = random.uniform(7, 13);
        particle.drift = random.uniform(-3, 3);
    } else if (kind == "petal") {
        particle.vy = random.uniform(8, 12);
        particle.drift = random.uniform(4, 9);
    } else if (kind == "dust") {
        particle.vy = random.uniform(-1, 1.5);
        particle.drift = random.uniform(8, 16);
        // Dust drifts to the right, so it comes back at the left edge. -4 lies inside the -8 limit
        // of updateParticles(); a start beyond that limit could be recycled again at once.
        if (!anywhere) {
            particle.x = -4;
            particle.y = random.uniform(30, 220);
        }
        particle.node->setAlpha(0.55);
    } else {
        particle.vy = random.uniform(10, 17);
        particle.drift = random.uniform(-2, 4);
    }
}

void WorldAmbience::updateParticles(double dt)
{
    if (m_particles.empty())
        return;
    const std::string& kind = m_ambience.particles.front();
    // 48 particles at density 0.3 give 14.4, so the first 14 move. The rest are hidden and keep
    // their place, to go on from there when the density rises.
    auto visible = std::size_t(std::round(double(m_particles.size()) * m_density));
    double amplitude = kind == "dust" ? 0.6 : kind == "snow" ? 4
                                                             : 7;
    for (std::size_t i = 0; i < m_particles.size(); ++i) {
        auto& particle = m_particles[i];
        auto& node = *particle.node;
        if (i >= visible) {
            node.setHidden(true);
            continue;
        }
        // The cosine is a speed, not an offset: amplitude 7 swings a leaf about 5.4 pixels (7 /
        // 1.3) to each side of its steady drift, once in some 4.8 seconds.
        particle.x += (std::cos(m_time * 1.3 + particle.phase) * amplitude + particle.drift) * dt;
        particle.y -= particle.vy * dt;
        // Recycled when off the art or fallen onto opaque ground.
        if (particle.x > 904 || particle.y < 0 || particle.x < -8
            || m_ground.isSolid(int(particle.x), int(particle.y)))
            respawn(particle, kind, false);
        // x and y keep their fractions and only the shown position is rounded: at 7 px/s a step of
        // 1/60 s moves 0.12 pixels, which rounding the stored value would lose. Frames change
        // three times a second, and the phase keeps the particles out of step with each other.
        if (m_window.place(node, { std::round(particle.x), std::round(particle.y) }) && particle.frames.size() > 1)
            showFrame(particle, cycled(m_time * 3 + particle.phase, particle.frames.size()));
    }
}

}
