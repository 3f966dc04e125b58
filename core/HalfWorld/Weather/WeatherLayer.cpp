/*
 * Holds the weather's nodes and textures and plays them frame by frame. `set` only picks a target
 * look; `update` blends `m_look` toward it, and the grade, the lights and the particle steps then
 * read that one blended look, so the fade must advance before them. Lightning runs on a clock of
 * its own: `strike` sets `m_strikeAge` to zero and `applyStrike` turns that age into bolt and
 * flash. `build` must make the textures before the pools, which take theirs from them.
 */
#include "core/HalfWorld/Weather/WeatherLayer.h"

#include "core/HalfWorld/Weather/WeatherTextures.h"
#include "core/Sound/MoodSoundtrack.h"
#include "core/Sound/WeatherSlots.h"
#include "platform/image/Image.h"
#include "platform/runloop/RandomSource.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

namespace {

// Light shafts and aurora lie under the multiply and add grades, so they are tinted with the
// scene; bolt and flash lie over the grades and keep their full brightness.
constexpr double shaftZ = 21000, auroraZ = 21000, mulZ = 22000, addZ = 22100, veilZ = 22600, sunsetZ = 22650,
                 boltZ = 26000, flashZ = 26100;
// Distance in points after which the drift wraps. The texture is made one period wider than the
// cover, so a shift of up to one period still leaves no gap.
constexpr double shaftPeriod = 96, auroraPeriod = 192;
static_assert(std::max({ shaftZ, auroraZ, mulZ, addZ, veilZ, sunsetZ }) < WeatherLayer::gradeTopZ
    && WeatherLayer::gradeTopZ < std::min(boltZ, flashZ));

TexturePtr textureOf(const Canvas& canvas) { return Texture::make(canvas.image(), Filtering::nearest); }

// Starts hidden, so nothing shows until a step finds its strength worth drawing.
std::shared_ptr<SpriteNode> fullView(Size size, BlendMode mode, double z)
{
    auto sprite = std::make_shared<SpriteNode>(Color::white(), size);
    sprite->setBlendMode(mode);
    sprite->setZPosition(z);
    sprite->setHidden(true);
    return sprite;
}

std::shared_ptr<SpriteNode> textured(TexturePtr texture, BlendMode mode, double z)
{
    auto sprite = std::make_shared<SpriteNode>(std::move(texture));
    sprite->setBlendMode(mode);
    sprite->setZPosition(z);
    sprite->setHidden(true);
    return sprite;
}

Color opaque(const WeatherLook::Colour& c) { return { c[0], c[1], c[2], 1 }; }

// Where a pattern repeating every `period` points sits for a drift of m: always covering the view.
double wrapped(double m, double period)
{
    // `fmod` keeps the sign of m: a drift of -10 with period 96 gives -10, which becomes 86. The
    // result stays within one period however far the camera goes.
    double r = std::fmod(m, period);
    return r < 0 ? r + period : r;
}

}

// `m_ownRandom` is declared before `m_random` and so is made first; the reference binds to it when
// no source is given. Swapping the two members would bind it to nothing.
WeatherLayer::WeatherLayer(Size viewSize, bool snowyWorld, Services services)
    : m_size(viewSize)
    , m_snowyWorld(snowyWorld)
    , m_services(services)
    , m_ownRandom(services.random ? nullptr : RandomSource::makeSystem())
    , m_random(services.random ? *services.random : *m_ownRandom)
{
    build();
    if (m_services.soundtrack)
        m_services.soundtrack->addListener();
}

WeatherLayer::~WeatherLayer()
{
    // Balances the one `addListener` made by the constructor or by `hearThrough`.
    if (m_services.soundtrack)
        m_services.soundtrack->removeListener();
}

void WeatherLayer::hearThrough(MoodSoundtrack* soundtrack)
{
    // A layer that already has a soundtrack keeps it: a second one would leave the first with a
    // listener that is never removed.
    if (m_services.soundtrack || !soundtrack)
        return;
    m_services.soundtrack = soundtrack;
    soundtrack->addListener();
}

double WeatherLayer::draw(double low, double high) { return m_random.uniform(low, high); }

void WeatherLayer::build()
{
    const double w = m_size.width;
    const double h = m_size.height;
    const Size cover { w + 4, h + 4 };
    // Textures need whole pixels, so the size is rounded up first: a width of 300.5 gives 305.
    const int W = int(std::ceil(w)) + 4;
    const int H = int(std::ceil(h)) + 4;

    m_sprites.mulGrade = fullView(cover, BlendMode::multiply, mulZ);
    m_sprites.addGrade = fullView(cover, BlendMode::add, addZ);
    m_sprites.veil = fullView(cover, BlendMode::alpha, veilZ);
    m_sprites.flash = fullView(cover, BlendMode::add, flashZ);
    m_sprites.shafts = textured(textureOf(WeatherTextures::shaft(W + int(shaftPeriod), H)), BlendMode::add, shaftZ);
    m_sprites.sunsetGlow = textured(textureOf(WeatherTextures::sunset(H)), BlendMode::alpha, sunsetZ);
    m_sprites.sunsetGlow->setSize(cover);
    // The list of children below names bands 0 and 1, so this loop must make at least two.
    for (int seed = 0; seed < 2; ++seed) {
        m_sprites.aurora.push_back(textured(
            textureOf(WeatherTextures::aurora(W + int(auroraPeriod), 72, seed)), BlendMode::add, auroraZ));
    }
    for (const auto& sprite : { m_sprites.mulGrade, m_sprites.addGrade, m_sprites.veil, m_sprites.flash,
             m_sprites.shafts, m_sprites.sunsetGlow, m_sprites.aurora[0], m_sprites.aurora[1] })
        m_node->addChild(sprite);

    m_textures.hearts = { textureOf(WeatherTextures::heart(true, 0xff6f9c, 0xd23c6e)),
        textureOf(WeatherTextures::heart(false, 0xff9ab8, 0xe0628a)),
        textureOf(WeatherTextures::heart(false, 0xffb27a, 0xe07a48)),
        textureOf(WeatherTextures::heart(true, 0xffe4ec, 0xf29ab8)) };
    // The order matters: `stepRain` takes index 0 for a slant up to 0.4 and index 1 above it.
    m_textures.rain = { textureOf(WeatherTextures::streak(true)), textureOf(WeatherTextures::streak(false)) };
    m_textures.glints = { textureOf(WeatherTextures::glint(true)), textureOf(WeatherTextures::glint(false)) };
    // Keeps a bolt at least 120 tall in a low view: a height of 100 gives H = 104, and 74 is
    // raised to 120.
    const int boltHeight = std::max(H - 30, 120);
    for (int seed = 0; seed < 3; ++seed)
        m_textures.bolts.push_back(textureOf(WeatherTextures::bolt(boltHeight, seed)));
    m_textures.fog = textureOf(WeatherTextures::fog());
    m_textures.splash = textureOf(WeatherTextures::splash());
    // Needs the heart, rain, glint, fog and splash textures made above.
    buildPools();

    m_sprites.bolt = std::make_shared<SpriteNode>();
    // Anchored at its top middle, so the bolt hangs down from the point where `strike` puts it.
    m_sprites.bolt->setAnchorPoint({ 0.5, 1 });
    m_sprites.bolt->setZPosition(boltZ);
    m_sprites.bolt->setHidden(true);
    m_node->addChild(m_sprites.bolt);
}

void WeatherLayer::set(ChatMood mood, double intensity, bool instant)
{
    WeatherLook target = WeatherLook::of(mood, intensity, m_snowyWorld);
    // The mood file is read again and again: the same mood must not start its fade anew.
    if (!instant && m_aimed && mood == m_mood && target == m_target)
        return;
    // Until this is set, `m_target` is only the default look, so the first call must not be taken
    // for a repeat.
    m_aimed = true;
    m_mood = mood;
    // Fading from the blended look, not from the old target, keeps a change in the middle of a
    // fade from jumping.
    m_from = m_look;
    m_target = target;
    if (instant) {
        m_fade = 1;
        m_look = m_target;
    } else {
        m_fade = 0;
    }
    // Brings the first strike of a stormy mood near. The minimum never puts off a strike that was
    // due sooner.
    if (m_target.lightning > 0)
        m_nextStrike = std::min(m_nextStrike, draw(0.8, 2.5));
    if (m_services.soundtrack)
        m_services.soundtrack->setMood(mood, intensity);
}

void WeatherLayer::update(double dt, Point camera)
{
    m_time += dt;
    if (m_fade < 1) {
        m_fade = std::min(m_fade + dt / fadeSeconds, 1.0);
        // Eases in and out: a fade of 0.25 gives k = 0.0625 * 2.5 = 0.156, and a fade of 1 gives
        // exactly 1.
        double k = m_fade * m_fade * (3 - 2 * m_fade);
        m_look = WeatherLook::lerp(m_from, m_target, k);
    }
    if (m_services.soundtrack)
        WeatherSlots::write(m_services.soundtrack->controls(), m_look);
    applyGrade();
    moveLight(camera);
    stepHearts(dt);
    stepFog(dt, camera);
    // Rain goes before the splashes: a splash it starts is shown by the next step in the same
    // frame.
    stepRain(dt);
    stepSplashes(dt);
    stepSleet(dt);
    stepGlints(dt, camera);

    // Below this strength the countdown stands still and keeps what is left of it.
    if (m_look.lightning > 0.02) {
        m_nextStrike -= dt;
        if (m_nextStrike <= 0) {
            strike();
            // Three strikes in ten are followed by a quick second one. Otherwise the wait grows as
            // lightning weakens: at 0.5 it is 0.8 to 3.2 seconds.
            m_nextStrike = draw(0, 1) < 0.3 ? draw(0.18, 0.32) : draw(0.4, 1.6) / m_look.lightning;
        }
    }
    m_strikeAge += dt;
    applyStrike();
    // Clear weather shows nothing: the renderer then passes the whole layer by.
    m_node->setHidden(std::ranges::all_of(m_node->children(), [](const auto& child) { return child->isHidden(); }));
}

bool WeatherLayer::holdsStillGrade() const
{
    // Reads the hidden flags left by the last `update`, so a new look counts only after a frame
    // has applied it.
    const Sprites& s = m_sprites;
    bool graded = !s.mulGrade->isHidden() || !s.addGrade->isHidden() || !s.veil->isHidden() || !s.sunsetGlow->isHidden();
    bool moving = !s.shafts->isHidden() || !m_pools.fogGroup->isHidden()
        || std::ranges::any_of(s.aurora, [](const auto& band) { return !band->isHidden(); });
    return m_fade >= 1 && !m_node->isHidden() && graded && !moving;
}

void WeatherLayer::applyGrade()
{
    const WeatherLook& look = m_look;
    SpriteNode& mul = *m_sprites.mulGrade;
    // Multiplying by white changes nothing, so a nearly white grade is left out; one channel at
    // 0.99 is enough to keep it.
    mul.setHidden(std::ranges::all_of(look.mul, [](double c) { return c > 0.995; }));
    if (!mul.isHidden())
        mul.setColor(opaque(look.mul));
    SpriteNode& add = *m_sprites.addGrade;
    add.setHidden(!(look.add[0] + look.add[1] + look.add[2] > 0.004));
    if (!add.isHidden())
        add.setColor(opaque(look.add));
    SpriteNode& veil = *m_sprites.veil;
    veil.setHidden(look.veilAlpha < 0.004);
    veil.setColor(opaque(look.veil));
    veil.setAlpha(look.veilAlpha);
}

void WeatherLayer::moveLight(Point camera)
{
    const WeatherLook& look = m_look;
    SpriteNode& shafts = *m_sprites.shafts;
    const double shaftStrength = look.shafts * sunlight;
    shafts.setHidden(shaftStrength < 0.01);
    if (!shafts.isHidden()) {
        // With the camera still, the shafts drift 4 points a second and wrap every 24 seconds. The
        // shift below runs from +48 down to -48, half a period to either side.
        double m = wrapped(4 * m_time + camera.x + 0.5 * camera.y, shaftPeriod);
        shafts.setPosition({ std::round(shaftPeriod / 2 - m), 0 });
        // A slow pulse between 70 and 100 percent: at full strength the alpha moves between 0.385
        // and 0.55.
        shafts.setAlpha(0.55 * shaftStrength * (0.85 + 0.15 * std::sin(0.7 * m_time)));
    }

    const double hy = halfHeight();
    for (std::size_t k = 0; k < m_sprites.aurora.size(); ++k) {
        SpriteNode& band = *m_sprites.aurora[k];
        band.setHidden(look.aurora < 0.01 || !allowsAurora);
        if (band.isHidden())
            continue;
        bool first = k == 0;
        // The bands drift opposite ways at different speeds, the stronger near the top and the
        // fainter a little below the middle.
        double speed = first ? 7 : -5;
        double base = first ? hy - 30 : -0.15 * hy;
        double strength = first ? 0.9 : 0.55;
        double m = wrapped(speed * m_time + 0.6 * camera.x, auroraPeriod);
        band.setPosition({ std::round(auroraPeriod / 2 - m), std::round(base + 4 * std::sin(2.0 * double(k) + 0.4 * m_time)) });
        band.setAlpha(strength * look.aurora * (0.75 + 0.25 * std::sin(0.9 * m_time + double(k))));
    }

    SpriteNode& sunset = *m_sprites.sunsetGlow;
    sunset.setHidden(look.sunset < 0.01);
    if (!sunset.isHidden())
        sunset.setAlpha(look.sunset);
}

void WeatherLayer::strike()
{
    // A strike during an earlier flash starts the sequence over.
    m_strikeAge = 0;
    SpriteNode& bolt = *m_sprites.bolt;
    bolt.setTexture(m_textures.bolts[m_random.index(m_textures.bolts.size())]);
    // The size must follow the texture just chosen; the scale then mirrors the bolt in half the
    // strikes.
    bolt.setSize(bolt.texture()->size());
    bolt.setXScale(m_random.coin() ? 1 : -1);
    double x = draw(-0.4, 0.4) * m_size.width;
    bolt.setPosition({ std::round(x), std::round(0.5 * m_size.height + 2) });
    // Shows the strike at once, also when it is called from outside `update`.
    applyStrike();
    if (m_services.soundtrack)
        m_services.soundtrack->thunder();
}

void WeatherLayer::applyStrike()
{
    const double age = m_strikeAge;
    double amount = 0;
    bool boltShown = false;
    // Two flashes: bright with the bolt, a short dim gap without it, then bright again before the
    // light dies away. The starting age of 99 falls past all the steps and shows nothing.
    if (age < 0.06) {
        amount = 0.55;
        boltShown = true;
    } else if (age < 0.1) {
        amount = 0.15;
    } else if (age < 0.2) {
        amount = 0.42;
        boltShown = true;
    } else if (age < 0.6) {
        // Falls in a line from 0.42 at 0.2 seconds to nothing at 0.6, so it joins the step before
        // without a jump; at 0.4 it is 0.21. The bolt goes earlier, at 0.26.
        amount = (0.6 - age) * 0.42 / 0.4;
        boltShown = age < 0.26;
    }
    m_sprites.bolt->setHidden(!boltShown);
    SpriteNode& flash = *m_sprites.flash;
    flash.setHidden(amount <= 0);
    if (flash.isHidden())
        return;
    double r = m_look.redFlash;
    // The flash is added to the picture, so its strength is scaled into the colour. A `redFlash`
    // of 0 gives a bluish white, 1 a red.
    flash.setColor({ (0.75 + 0.25 * r) * amount, (0.8 - 0.45 * r) * amount, (1 - 0.6 * r) * amount, 1 });
}

}
