// The water's own life: the shimmer sliding along its strips, rings, and fish that jump and splash.
#include "core/Lake/LakeAmbience.h"

#include "core/Lake/Easing.h"
#include "core/Lake/LakeArt.h"
#include "core/Lake/LakeScene.h"
#include "platform/runloop/RandomSource.h"
#include "platform/stage/ShapeNode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace dioravel {

namespace {

constexpr double shimmerSeconds = 40;
constexpr int shimmerWidth = 128;
constexpr int shimmerHeight = 40;

}

// Draws the dash pattern once and shares it among all strips. The seed is fixed, so the pattern is
// the same in each run.
const TexturePtr& LakeAmbience::shimmerTexture()
{
    static const TexturePtr made = [] {
        std::vector<std::uint8_t> rgba(std::size_t(2 * shimmerWidth) * shimmerHeight * 4, 0);
        auto fill = [&rgba](int x, int yUp, int length) {
            // Rows are counted from the bottom here but stored from the top: yUp 1 lands in row
            // 38.
            int row = shimmerHeight - 1 - yUp;
            for (int i = x; i < x + length; ++i) {
                // The pattern wraps every 128 columns; the texture holds it twice.
                for (int copy : { 0, shimmerWidth }) {
                    int column = i + copy;
                    // Dashes may reach past either end, and the parts outside are dropped. For x =
                    // 125 and length 6, the first call fills 125 to 130 and 253 to 255; the
                    // wrapped call, starting at -3, adds 0 to 2.
                    if (column < 0 || column >= 2 * shimmerWidth)
                        continue;
                    std::uint8_t* p = &rgba[(std::size_t(row) * 2 * shimmerWidth + std::size_t(column)) * 4];
                    p[0] = 255;
                    p[1] = 230;
                    p[2] = 184;
                    p[3] = 255;
                }
            }
        };
        std::uint64_t s = 0x9E3779B97F4A7C15ull;
        auto draw = [&s] {
            s = s * 6364136223846793005ull + 1442695040888963407ull;
            // The low bits of such a generator repeat after short periods, so only the high ones
            // are used. The multiplication is meant to wrap at 64 bits, which unsigned arithmetic
            // defines.
            return s >> 33;
        };
        for (int y = 1; y <= 37; y += 3) {
            int n = int(draw() % 3) + 2;
            for (int k = 0; k < n; ++k) {
                // Dashes can be longer in higher rows: y = 1 gives 3 to 7 columns, y = 37 gives 3
                // to 13.
                int length = int(draw() % std::uint64_t(y / 6 + 5)) + 3;
                int x = int(draw() % shimmerWidth);
                fill(x, y, length);
                if (x + length > shimmerWidth)
                    fill(x - shimmerWidth, y, length);
            }
        }
        return Texture::fromStraight(2 * shimmerWidth, shimmerHeight, rgba);
    }();
    return made;
}

void LakeAmbience::addShimmer()
{
    const double pixel = p();
    for (const Rect& strip : shimmerStrips) {
        Rect area = m_scene.rect(strip);
        auto node = std::make_shared<SpriteNode>(nullptr, Size { area.width, area.height });
        node->setAnchorPoint({ 0, 0 });
        node->setPosition({ area.x, area.y });
        node->setBlendMode(BlendMode::add);
        node->setAlpha(0.1);
        // The dashes slide left 128 art pixels in 40 s, then start again: a window of the doubled
        // pattern, as wide as the strip in art pixels, moves right over it.
        const double columns = std::min(double(shimmerWidth), area.width / pixel);
        // The lambda is copied into the action, so the last offset and the window cache are held
        // by shared pointers; all copies then see the same state. Each strip has its own pair,
        // because the window width differs with the strip.
        auto shown = std::make_shared<int>(-1);
        // Each window is cut once and kept: from the second pass on the dashes slide without a new
        // texture.
        auto windows = std::make_shared<std::array<TexturePtr, shimmerWidth>>();
        auto windowAt = [columns, shown, windows](SpriteNode& sprite, int offset) {
            // The action runs far more often than the offset changes, about once in 0.31 s, so
            // repeated calls stop here.
            if (offset == *shown)
                return;
            *shown = offset;
            TexturePtr& window = windows->at(std::size_t(offset));
            if (!window) {
                double width = 2.0 * shimmerWidth;
                // The window is given in fractions of the doubled width: offset 64 with 100
                // columns starts at 0.25 and is about 0.39 wide.
                window = Texture::sub(shimmerTexture(), { offset / width, 0, columns / width, 1 });
            }
            sprite.setTexture(window);
        };
        // The sprite was made without a texture, so the first window is set before the action
        // first runs.
        windowAt(*node, 0);
        node->run(Action::repeatForever(Action::customAction(shimmerSeconds, [windowAt](Node& n, double elapsed) {
            // At the full 40 s the product is 128, one past the last window, so it is held at 127.
            // After 10 s the offset is 32.
            windowAt(static_cast<SpriteNode&>(n), std::min(shimmerWidth - 1, int(elapsed / shimmerSeconds * shimmerWidth)));
        })));
        m_life->addChild(node);
        m_shimmer.push_back(node);
    }
}

// Shows one ripple that removes itself: the supplied frames if there are any, otherwise a drawn
// ellipse that grows and fades.
void LakeAmbience::ring(Point at, double scale)
{
    const double pixel = p();
    if (m_services.asset) {
        if (auto asset = m_services.asset("ripple-ring"); asset && !asset->textures.empty()) {
            auto node = std::make_shared<SpriteNode>(asset->textures.front(),
                Size { asset->cell.width * pixel * 0.7 * scale, asset->cell.height * pixel * 0.7 * scale });
            node->setPosition(at);
            node->setAlpha(0.8);
            // The whole animation takes 1.8 s whatever the frame count; six frames get 0.3 s each.
            node->run(Action::sequence({ Action::animate(asset->textures, 1.8 / double(asset->textures.size())),
                Action::removeFromParent() }));
            m_life->addChild(node);
            return;
        }
    }
    double w = 3 * pixel * scale, h = 0.9 * pixel * scale;
    // The ellipse is centred on its own origin, so scaling it widens the ring evenly around the
    // point.
    auto shape = ShapeNode::ellipse({ -w / 2, -h / 2, w, h });
    shape->setStrokeColor({ 1, 0.88, 0.72, 0.45 });
    shape->setLineWidth(std::max(m_scene.fit(), 1.0));
    shape->setPosition(at);
    shape->run(Action::sequence({ Action::group({ Action::scaleTo(3.2, 2), Action::fadeOut(2) }), Action::removeFromParent() }));
    m_life->addChild(shape);
}

// Plays a supplied splash animation, or sends a drawn fish along an arc that ends in splash.
// Either way a ring opens at once where the fish leaves the water.
void LakeAmbience::fishJump()
{
    const double pixel = p();
    Point s = randomScenePoint(jumps);
    std::optional<Frames> asset = m_services.asset ? m_services.asset("fish-splash") : std::nullopt;
    if (asset && !asset->textures.empty()) {
        auto node = std::make_shared<SpriteNode>(asset->textures.front(),
            Size { asset->cell.width * pixel * 0.5, asset->cell.height * pixel * 0.5 });
        node->setAnchorPoint({ 0.5, 0.25 });
        node->setPosition(s);
        // An asset without a usable rate plays at 8 fps; the floor of 1 below then limits a very
        // slow one to a second per frame.
        double fps = asset->fps > 0 ? asset->fps : 8;
        node->run(Action::sequence({ Action::animate(asset->textures, 1 / std::max(fps, 1.0)), Action::removeFromParent() }));
        m_life->addChild(node);
    } else {
        const auto& fish = LakeArt::fish();
        auto node = std::make_shared<SpriteNode>(fish[m_random.index(fish.size())], Size { 6 * pixel, 3 * pixel });
        double f = m_random.coin() ? 1 : -1;
        node->setXScale(f);
        node->setPosition(s);
        // The fish starts nose up and ends nose down. The angle takes the sign of f because the
        // sprite is mirrored for a jump to the left.
        node->setZRotation(0.9 * f);
        std::weak_ptr<bool> alive = m_alive;
        auto turn = [](double from, double to) {
            return Action::customAction(0.35, [from, to](Node& n, double elapsed) { n.setZRotation(from + (to - from) * elapsed / 0.35); });
        };
        // The arc is two halves of 0.35 s: slowing on the way up, gathering speed on the way down.
        // The second half names its start outright, so it must equal the end of the first, 3
        // pixels along and 6 up, or the fish would jerk at the top.
        node->run(Action::sequence({ Action::group({ Action::moveBy(3 * pixel * f, 6 * pixel, 0.35).withTimingMode(TimingMode::easeOut),
                                         turn(0.9 * f, 0) }),
            Action::group({ Easing::move({ s.x + 3 * pixel * f, s.y + 6 * pixel }, { s.x + 6 * pixel * f, s.y }, 0.35, Easing::in),
                turn(0, -0.9 * f) }),
            Action::run([this, alive, s, pixel, f] {
                if (auto ambience = alive.lock(); ambience && *ambience)
                    splash({ s.x + 6 * pixel * f, s.y });
            }),
            Action::removeFromParent() }));
        m_life->addChild(node);
    }
    ring(s, 1.3);
}

// Throws five drops on small arcs built like the fish's jump, each landing within 3 art pixels of
// the point at its starting height and fading as it falls.
void LakeAmbience::splash(Point at)
{
    const double pixel = p();
    for (int i = 0; i < 5; ++i) {
        auto drop = std::make_shared<SpriteNode>(Color { 1, 0.93, 0.82, 1 }, Size { 0.7 * pixel, 0.7 * pixel });
        drop->setAlpha(0.8);
        drop->setPosition(at);
        double dx = pixel * m_random.uniform(-3, 3);
        double h = pixel * m_random.uniform(2, 4);
        drop->run(Action::sequence({ Action::moveBy(dx / 2, h, 0.25).withTimingMode(TimingMode::easeOut),
            Action::group({ Easing::move({ at.x + dx / 2, at.y + h }, { at.x + dx, at.y }, 0.25, Easing::in), Action::fadeOut(0.25) }),
            Action::removeFromParent() }));
        m_life->addChild(drop);
    }
    ring(at, 1);
}

}
