/*
 * Shows rain, snow, frost and a small party with lanterns, villagers and confetti as sprites over
 * the ground. The constructor first records the highest ground per column, then builds the nodes
 * once, in pools of fixed size. The update methods take the elapsed time and an amount, show that
 * share of a pool, move its members and put them back up high once they have fallen. Random
 * numbers come from one source in build order, so reordering the build changes the scene that a
 * given sequence produces.
 */
#include "core/SideView/Scene/MoodLayer.h"

#include "core/SideView/ArtMath.h"
#include "core/SideView/ArtPainter.h"
#include "platform/runloop/RandomSource.h"
#include "platform/stage/Node.h"

#include <cmath>
#include <numbers>

namespace dioravel {

namespace {

constexpr double twoPi = 2 * std::numbers::pi;
constexpr double fallFloor = -4;
constexpr double layerZ = 4.5;

constexpr RGBA dropColour { 154, 168, 188, 255 };
constexpr RGBA splashColour { 200, 210, 224, 255 };
constexpr RGBA flakeColour { 244, 248, 255, 255 };
constexpr RGBA frostColour { 255, 255, 255, 255 };
constexpr RGBA stringColour { 42, 30, 26, 255 };
constexpr RGBA lanternBody { 255, 212, 90, 255 };
constexpr RGBA lanternCap { 184, 106, 36, 255 };
constexpr RGBA haloColour { 255, 242, 184, 255 };
constexpr RGBA skin { 242, 201, 160, 255 };
constexpr RGBA cloths[] { { 192, 80, 77, 255 }, { 79, 129, 189, 255 }, { 155, 187, 89, 255 } };
constexpr RGBA confettiColours[] { { 255, 90, 90, 255 }, { 255, 210, 63, 255 }, { 77, 214, 160, 255 }, { 90, 169, 255, 255 } };

constexpr double dropAlpha = 0.75;
constexpr double dropDrift = 30;
constexpr double dropFall = 180;
constexpr double splashChance = 0.25;
constexpr double splashLife = 0.12;
constexpr double flakeSpeed = 25;
constexpr double confettiSpeed = 14;

Color colourOf(RGBA c)
{
    return { c.r / 255.0, c.g / 255.0, c.b / 255.0, 1 };
}

std::shared_ptr<SpriteNode> plainSprite(RGBA colour, Size size, double z)
{
    auto sprite = std::make_shared<SpriteNode>(colourOf(colour), size);
    sprite->setZPosition(z);
    return sprite;
}

std::shared_ptr<SpriteNode> pictureSprite(Image image, double z)
{
    auto sprite = std::make_shared<SpriteNode>(Texture::make(std::move(image)));
    sprite->setAnchorPoint({ 0, 0 });
    sprite->setZPosition(z);
    return sprite;
}

// A one-pixel picture of the colour, so that a tint blends with it as with any texture.
TexturePtr swatch(RGBA colour)
{
    ArtPainter painter(1, 1);
    painter.fill(0, 0, 1, 1, colour);
    return Texture::make(std::move(painter).image());
}

// The clamp keeps the count inside the pool, so an amount above 1 cannot make the updates index
// past it.
int activeCount(double amount, int total)
{
    return std::clamp(ArtMath::rounded(amount * total), 0, total);
}

// Hides the items from `active` on that were shown, and keeps how many may show: the rest are
// hidden already, so a calm sky looks at none of its drops and flakes.
template<typename Items>
void hideFrom(Items& items, int active, int& shown)
{
    // From 50 shown to 30 active, items 30 to 49 are hidden. When the count rises the loop does
    // nothing: the update finds the new items still hidden and takes that as the sign to place
    // them.
    for (int i = active; i < shown; ++i)
        items[std::size_t(i)].node->setHidden(true);
    shown = active;
}

Image frostImage(const GroundProfile& ground)
{
    ArtPainter painter(MoodLayer::columns, int(MoodLayer::top));
    // Goes through the surfaces and not the highest tops, so ground below another surface gets
    // frost too. A surface of height h has its top cell at h - 1, and height 0 has no cell to
    // paint.
    for (const auto& surface : ground.surfaces()) {
        for (int x = surface.startX; x <= surface.lastX(); ++x) {
            int h = surface.height(x);
            if (h - 1 >= 0)
                painter.fill(x, h - 1, 1, 1, frostColour);
        }
    }
    return std::move(painter).image();
}

Image lanternImage()
{
    ArtPainter painter(4, 6);
    painter.fill(0, 1, 4, 4, lanternBody);
    painter.fill(1, 0, 2, 1, lanternCap);
    painter.fill(1, 5, 2, 1, lanternCap);
    return std::move(painter).image();
}

// One pixel larger than the lantern on each side, which is why the halo is placed one column to
// the left and one row lower.
Image haloImage()
{
    ArtPainter painter(6, 8);
    painter.fill(1, 0, 4, 8, haloColour);
    painter.fill(0, 1, 6, 6, haloColour);
    return std::move(painter).image();
}

Image villagerImage(RGBA cloth, int lift)
{
    // The figure is 16 rows tall and the picture 17, which leaves room for a lift of 1.
    ArtPainter painter(8, 17);
    painter.fill(1, lift, 2, 2, cloth);
    painter.fill(5, lift, 2, 2, cloth);
    painter.fill(1, lift + 2, 6, 8, cloth);
    painter.fill(2, lift + 10, 4, 6, skin);
    painter.fill(1, lift + 11, 6, 4, skin);
    painter.fill(0, lift + 6, 1, 3, skin);
    painter.fill(7, lift + 6, 1, 3, skin);
    return std::move(painter).image();
}

Image splashImage()
{
    ArtPainter painter(3, 1);
    painter.fill(0, 0, 1, 1, splashColour);
    painter.fill(2, 0, 1, 1, splashColour);
    return std::move(painter).image();
}

}

MoodLayer::MoodLayer(Node& art, const GroundProfile& ground, std::optional<Point> village, RandomSource& random)
    : m_random(random)
    , m_tops(columns, -1)
    , m_party(std::make_shared<Node>())
{
    // Where surfaces overlap the highest wins. Columns without ground keep -1, and the parts of a
    // surface outside the picture are skipped, as they would index past the array.
    for (const auto& surface : ground.surfaces()) {
        for (int x = std::max(surface.startX, 0); x <= std::min(surface.lastX(), columns - 1); ++x)
            m_tops[std::size_t(x)] = std::max(m_tops[std::size_t(x)], surface.height(x));
    }
    m_frost = pictureSprite(frostImage(ground), 2.5);
    m_frost->setHidden(true);
    art.addChild(m_frost);
    m_groundTinted.push_back(m_frost);
    buildRain(art);
    buildSnow(art);
    buildParty(art, ground, village);
}

double MoodLayer::topUnder(double x) const
{
    // The clamp gives positions beyond the sides the height of the edge column, as for a flake
    // that sways past the border.
    return topAt(std::clamp(ArtMath::column(x), 0, columns - 1));
}

void MoodLayer::buildRain(Node& art)
{
    m_drops.reserve(dropCount);
    for (int i = 0; i < dropCount; ++i) {
        auto node = plainSprite(dropColour, { 1, 3 }, layerZ);
        node->setAlpha(dropAlpha);
        node->setHidden(true);
        art.addChild(node);
        m_drops.push_back({ node });
    }
    TexturePtr splash = Texture::make(splashImage());
    m_splashes.reserve(splashCount);
    for (int i = 0; i < splashCount; ++i) {
        auto node = std::make_shared<SpriteNode>(splash, Size { 3, 1 });
        node->setZPosition(layerZ);
        node->setHidden(true);
        art.addChild(node);
        m_splashes.push_back({ node });
    }
}

void MoodLayer::updateRain(double dt, double amount)
{
    int active = activeCount(amount, dropCount);
    hideFrom(m_drops, active, m_shownDrops);
    for (int i = 0; i < active; ++i) {
        Drop& drop = m_drops[std::size_t(i)];
        // A hidden drop has just become active. It starts at a random height above the ground, so
        // new rain fills the air at once instead of coming down from the top as a front.
        if (drop.node->isHidden()) {
            drop.node->setHidden(false);
            drop.x = m_random.uniform(0, columns);
            drop.y = m_random.uniform(std::max(0.0, topUnder(drop.x)), top);
        }
        // Drift and fall give a slant of one column in six rows: in 0.1 s, 3 left and 18 down. A
        // drop that leaves on the left comes back on the right; adding the width once suffices
        // while a step is shorter than the picture is wide.
        drop.x -= dropDrift * dt;
        if (drop.x < 0)
            drop.x += columns;
        drop.y -= dropFall * dt;
        double landing = topUnder(drop.x);
        if (drop.y <= std::max(landing, fallFloor)) {
            // About a quarter of the landings splash; a negative landing height gives none.
            if (landing >= 0 && m_random.uniform(0, 1) < splashChance)
                splash(drop.x, landing);
            drop.x = m_random.uniform(0, columns);
            // The random extra height spreads the return over up to 60 / 180, a third of a second.
            drop.y = top + m_random.uniform(0, 60);
        }
        drop.node->setPosition({ std::floor(drop.x), std::round(drop.y) });
    }
    // Runs whatever the amount, so splashes die out after the rain stops. A splash begun in this
    // call ages at once: with steps of 0.05 its 0.12 goes to 0.07, 0.02 and then below 0, where it
    // is hidden.
    for (Splash& splash : m_splashes) {
        if (splash.life > 0) {
            splash.life -= dt;
            if (splash.life <= 0)
                splash.node->setHidden(true);
        }
    }
}

void MoodLayer::splash(double x, double y)
{
    // Takes the first splash whose life has run out. With none free, the landing goes unshown.
    for (Splash& splash : m_splashes) {
        if (splash.life <= 0) {
            splash.life = splashLife;
            splash.node->setHidden(false);
            splash.node->setPosition({ std::floor(x) - 1, y });
            return;
        }
    }
}

void MoodLayer::buildSnow(Node& art)
{
    m_flakes.reserve(flakeCount);
    for (int i = 0; i < flakeCount; ++i) {
        // Every third flake is two pixels wide. Its speed, 20 to 30, and its phase are drawn once
        // and kept; its position is set when updateSnow first shows it.
        double side = i % 3 == 0 ? 2 : 1;
        auto node = plainSprite(flakeColour, { side, side }, layerZ);
        node->setAnchorPoint({ 0, 0 });
        node->setHidden(true);
        art.addChild(node);
        double speed = flakeSpeed * m_random.uniform(0.8, 1.2);
        double phase = m_random.uniform(0, twoPi);
        m_flakes.push_back({ node, 0, 0, speed, phase });
    }
}

void MoodLayer::updateSnow(double dt, double time, double amount)
{
    int active = activeCount(amount, flakeCount);
    hideFrom(m_flakes, active, m_shownFlakes);
    for (int i = 0; i < active; ++i) {
        Flake& flake = m_flakes[std::size_t(i)];
        if (flake.node->isHidden()) {
            flake.node->setHidden(false);
            flake.baseX = m_random.uniform(0, columns);
            flake.y = m_random.uniform(std::max(0.0, topUnder(flake.baseX)), top);
        }
        flake.baseX -= 3 * dt;
        if (flake.baseX < 0)
            flake.baseX += columns;
        // The sway is an offset of up to 3 columns around baseX, computed from the time and not
        // added up. The landing is tested at the drawn column, where the flake is seen.
        double drawnX = flake.baseX + 3 * std::sin(flake.phase + 1.3 * time);
        double landing = topUnder(drawnX);
        double fallen = flake.y - flake.speed * dt;
        if (fallen <= std::max(landing, fallFloor)) {
            flake.baseX = m_random.uniform(0, columns);
            flake.y = top + m_random.uniform(0, 40);
        } else {
            flake.y = fallen;
        }
        flake.node->setPosition({ std::floor(drawnX), std::round(flake.y) });
    }
}

void MoodLayer::buildParty(Node& art, const GroundProfile& ground, std::optional<Point> village)
{
    // The party stands at the village, else at the spawn point, else in the middle column at no
    // less than height 0. The children's positions are relative to this point.
    if (village)
        m_party->setPosition({ std::round(village->x), std::round(village->y) });
    else if (const GroundSurface* spawn = ground.spawnSurface())
        m_party->setPosition({ double(ground.spawnX()), double(spawn->height(ground.spawnX())) });
    else
        m_party->setPosition({ columns / 2.0, double(std::max(0, topAt(columns / 2))) });
    m_party->setZPosition(layerZ);
    m_party->setHidden(true);
    art.addChild(m_party);

    // A picture rather than a plain colour, so that the ground tint blends into it.
    auto string = std::make_shared<SpriteNode>(swatch(stringColour), Size { 48, 1 });
    string->setAnchorPoint({ 0, 0 });
    string->setPosition({ -24, 24 });
    string->setZPosition(0.01);
    m_party->addChild(string);
    m_groundTinted.push_back(string);

    TexturePtr lantern = Texture::make(lanternImage());
    TexturePtr halo = Texture::make(haloImage());
    int lanternCount = 3 + int(m_random.uniformInt(0, 2));
    for (int i = 0; i < lanternCount; ++i) {
        // Spaces the lanterns evenly along the string, 48 wide from -24; the 26 also takes off
        // half a lantern's width. Three lanterns get 8 - 26 = -18, 24 - 26 = -2 and 40 - 26 = 14.
        double x = std::trunc((i + 0.5) * 48 / lanternCount) - 26;
        auto haloNode = std::make_shared<SpriteNode>(halo);
        haloNode->setAnchorPoint({ 0, 0 });
        haloNode->setPosition({ x - 1, 17 });
        haloNode->setHidden(true);
        m_party->addChild(haloNode);
        auto body = std::make_shared<SpriteNode>(lantern);
        body->setAnchorPoint({ 0, 0 });
        body->setPosition({ x, 18 });
        body->setZPosition(0.02);
        m_party->addChild(body);
        m_lanterns.push_back({ body, haloNode, x, 0.9 * i, 0 });
    }

    // The offsets are the villagers' centres. More than three villagers would need more entries
    // here and in `cloths`, as both are indexed by villager.
    static constexpr double threeOffsets[] { -20, -2, 14 };
    static constexpr double twoOffsets[] { -16, 10 };
    int villagerCount = 2 + int(m_random.uniformInt(0, 1));
    for (int i = 0; i < villagerCount; ++i) {
        double offset = villagerCount == 3 ? threeOffsets[i] : twoOffsets[i];
        std::array<TexturePtr, 2> frames { Texture::make(villagerImage(cloths[i], 0)),
            Texture::make(villagerImage(cloths[i], 1)) };
        auto node = std::make_shared<SpriteNode>(frames[0]);
        node->setAnchorPoint({ 0, 0 });
        node->setPosition({ offset - 4, 0 });
        node->setZPosition(0.03);
        m_party->addChild(node);
        m_groundTinted.push_back(node);
        // Half a step apart in phase: at time 0 the values 0, 0.5 and 1 give frames 0, 0 and 1, so
        // the villagers do not hop as one.
        m_villagers.push_back({ node, frames, 0.5 * i, 0 });
    }

    m_confetti.reserve(confettiCount);
    for (int i = 0; i < confettiCount; ++i) {
        auto node = plainSprite(confettiColours[i % 4], { 1, 1 }, 0.04);
        node->setAnchorPoint({ 0, 0 });
        node->setHidden(true);
        m_party->addChild(node);
        // Scattered over the whole height here, since updateParty shows a piece where it last was
        // and does not place it anew.
        double x = m_random.uniform(-32, 32);
        double y = m_random.uniform(0, 64);
        double speed = confettiSpeed * m_random.uniform(0.8, 1.2);
        double phase = m_random.uniform(0, twoPi);
        m_confetti.push_back({ node, x, y, speed, phase });
    }
}

void MoodLayer::updateParty(double dt, double time, double amount, double night)
{
    if (amount <= 0) {
        m_party->setHidden(true);
        return;
    }
    m_party->setHidden(false);
    m_party->setAlpha(amount);

    for (Villager& villager : m_villagers) {
        // The frame changes every quarter of a second. The time must not be negative, as the value
        // is cast to an unsigned integer.
        int frame = int(std::uint64_t(villager.phase + 4 * time) & 1);
        if (frame != villager.frame) {
            villager.frame = frame;
            villager.node->setTexture(villager.frames[std::size_t(frame)]);
        }
    }

    for (Lantern& lantern : m_lanterns) {
        double s = std::sin(lantern.phase + 1.2 * time);
        lantern.halo->setAlpha(night);
        lantern.halo->setHidden(!(night > 0));
        // A lantern is raised by one whole pixel while the sine is positive; body and halo move
        // together, which keeps the halo's border even.
        int raised = s > 0 ? 1 : 0;
        if (raised != lantern.bob) {
            lantern.bob = raised;
            lantern.node->setPosition({ lantern.x, 18.0 + raised });
            lantern.halo->setPosition({ lantern.x - 1, 17.0 + raised });
        }
    }

    int active = activeCount(amount, confettiCount);
    for (int i = 0; i < confettiCount; ++i) {
        Confetti& piece = m_confetti[std::size_t(i)];
        if (i >= active) {
            piece.node->setHidden(true);
            continue;
        }
        piece.node->setHidden(false);
        piece.y -= piece.speed * dt;
        if (piece.y < 0) {
            piece.x = m_random.uniform(-32, 32);
            piece.y = m_random.uniform(36, 64);
        } else {
            // Here the sine is a speed, up to 6 per second, added to x, unlike a flake's sway;
            // over a full swing it carries the piece about 3 to either side.
            piece.x += std::sin(piece.phase + 2 * time) * 6 * dt;
        }
        piece.node->setPosition({ std::floor(piece.x), std::round(piece.y) });
    }
}

}
