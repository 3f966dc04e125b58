#include "core/HalfWorld/Scene/ErrandCoverCache.h"
#include "platform/stage/Scene.h"
#include "platform/stage/SpriteNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace dioravel {
namespace {

// A prop's picture with a ragged, partly translucent alpha, so that a shifted drawing shows.
TexturePtr raggedPicture(int width, int height, int seed = 0)
{
    Image image = Image::blank(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t a = (x * 7 + y * 3 + seed) % 5 == 0 ? 0 : std::uint8_t(60 + (x * 13 + y * 29) % 196);
            std::uint8_t* p = image.pixel(x, y);
            p[0] = p[1] = p[2] = a;
            p[3] = a;
        }
    }
    return Texture::make(std::move(image));
}

std::shared_ptr<SpriteNode> addCoverProp(Scene& world, Point at, double z, Size size)
{
    auto sprite = std::make_shared<SpriteNode>(raggedPicture(int(size.width), int(size.height)), size);
    sprite->setPosition(at);
    sprite->setZPosition(z);
    sprite->userData[std::string(Node::layerKey)] = std::string("props");
    world.addChild(sprite);
    return sprite;
}

// What the cover held before it was kept: every prop in front drawn afresh over the area.
std::vector<std::uint8_t> drawnAfresh(const Node& world, const Node& avatar, const Rect& area)
{
    std::vector<std::uint8_t> alpha;
    for (const auto& child : world.children()) {
        const Rect frame = child->calculateAccumulatedFrame();
        if (child.get() == &avatar || child->isHidden() || !(child->alpha() > 0) || !(child->zPosition() > avatar.zPosition())
            || child->contentLayer() != "props" || !(frame.minX() < area.maxX() && area.minX() < frame.maxX() && frame.minY() < area.maxY() && area.minY() < frame.maxY()))
            continue;
        Renderer renderer;
        auto drawn = renderer.image(*child, { .crop = area, .scale = 1, .filter = std::nullopt });
        if (!drawn)
            continue;
        alpha.resize(std::size_t(area.width) * std::size_t(area.height));
        for (std::size_t i = 0; i < alpha.size(); ++i)
            alpha[i] = std::max(alpha[i], drawn->pixels[i * 4 + 3]);
    }
    return alpha;
}

// The kept cover equals the one drawn afresh at every step of a walk past props in front of the
// avatar and behind it, while props move, hide, and an effect changes with time; and props are
// drawn again only when one of those happened or the area left the room drawn around it.
TEST(ErrandCoverCache, KeepsWhatDrawingAfreshWouldGive)
{
    auto world = std::make_shared<Scene>(Size { 400, 200 });
    auto avatar = std::make_shared<SpriteNode>(Color::white(), Size { 10, 16 });
    avatar->setZPosition(50);
    world->addChild(avatar);
    auto house = addCoverProp(*world, { 120.5, 90 }, 60, { 61, 47 });
    addCoverProp(*world, { 180, 100 }, 40, { 30, 30 }); // behind the avatar
    auto tree = addCoverProp(*world, { 260, 95 }, 70, { 33, 58 });
    auto bush = addCoverProp(*world, { 300, 80 }, 80, { 20, 14 });
    // Shown only where u is below the time's fraction: it changes whenever time moves.
    auto growing = std::make_shared<Effect>();
    growing->function = [](const EffectContext& context, std::span<const TexCoord> coords, std::span<Pixel> out) {
        for (std::size_t i = 0; i < coords.size(); ++i)
            out[i] = coords[i].u < context.time - std::floor(context.time) ? Pixel { 90, 90, 90, 200 } : Pixel {};
    };
    bush->setEffect(growing);

    ErrandCoverCache cache;
    double time = 1;
    std::uint64_t drawingsBefore = 0;
    for (int step = 0; step < 120; ++step) {
        SCOPED_TRACE(step);
        if (step == 30)
            house->setTexture(raggedPicture(61, 47, 1));
        if (step == 40)
            house->setPosition({ 124, 92 });
        if (step == 60)
            tree->setHidden(true);
        if (step == 70)
            tree->setHidden(false);
        // The bush's effect holds still while the avatar walks past the others, not at its own.
        const bool pastTheBush = step >= 100;
        if (pastTheBush)
            time += 1 / 30.0;
        world->step(time);
        const Rect area { 60 + 2.0 * std::min(step, 100), 70, 40, 48 };
        drawingsBefore = cache.drawings();
        const std::vector<std::uint8_t>& kept = cache.propsInFront(*world, *avatar, area, world->elapsedTime());
        ASSERT_EQ(kept, drawnAfresh(*world, *avatar, area));
        if (step > 0 && step < 30) {
            EXPECT_LE(cache.drawings(), 2u) << "walking past the house draws it once, at most again once out of its room";
        }
        if (pastTheBush && step > 100) {
            EXPECT_GT(cache.drawings(), drawingsBefore) << "an effect that may change is drawn at each new time";
        }
    }
    // Standing still with nothing changing draws nothing again.
    const Rect still { 240, 70, 30, 48 };
    EXPECT_FALSE(cache.propsInFront(*world, *avatar, still, world->elapsedTime()).empty());
    drawingsBefore = cache.drawings();
    for (int step = 0; step < 5; ++step)
        EXPECT_EQ(cache.propsInFront(*world, *avatar, still, world->elapsedTime()), drawnAfresh(*world, *avatar, still));
    EXPECT_EQ(cache.drawings(), drawingsBefore);
}

}
}
