#include "core/HalfWorld/Scene/BakedOcclusion.h"

#include "core/HalfWorld/Baked/LoadedBakedWorld.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

namespace {

constexpr int boxPadding = 6;
constexpr int belowFeet = 4;
constexpr std::int64_t deepest = 65535;

}

BakedOcclusion::Key BakedOcclusion::keyFor(Point feet, std::optional<Size> avatar, double scale, int margin)
{
    Size body = avatar.value_or(defaultAvatar);
    Key key;
    key.w = int(std::ceil(body.width * scale)) + boxPadding;
    key.h = int(std::ceil(body.height * scale)) + boxPadding;
    // Half away from zero; feet far outside any picture (the manifest's spawn may lie anywhere)
    // are held at a harmless distance.
    auto whole = [](double value) {
        constexpr double far = 1 << 30;
        return value > -far && value < far ? int(std::round(value)) : (value > 0 ? int(far) : -int(far));
    };
    const int fx = whole(feet.x);
    const int fy = whole(feet.y);
    key.x0 = fx - key.w / 2;
    key.y0 = fy - key.h + belowFeet;
    // The margin is the manifest's, any int: rows beyond the depth values' range decide alike.
    key.row = int(std::clamp<std::int64_t>(std::int64_t(fy) - margin, -1, deepest));
    return key;
}

BakedOcclusion::BakedOcclusion()
    : m_sprite(std::make_shared<SpriteNode>(TexturePtr {}))
{
    m_sprite->name = "bakedOcclusion";
    m_sprite->setAnchorPoint({ 0, 1 });
    m_sprite->setZPosition(z);
    m_sprite->setSize({});
}

bool BakedOcclusion::update(const LoadedBakedWorld& world, const Key& key, bool errand, double mapHeight)
{
    m_sprite->setHidden(errand);
    if (errand || m_key == key)
        return false;
    const std::uint16_t threshold = std::uint16_t(std::clamp<std::int64_t>(std::int64_t(key.row) + 1, 0, deepest));
    const auto& depth = world.depth();
    auto cut = world.crop(key.x0, key.y0, key.w, key.h, [&depth, threshold](std::size_t index) { return depth[index] > threshold; });
    if (!cut)
        return false; // the next frame tries again
    m_sprite->setTexture(Texture::make(std::move(*cut), Filtering::nearest));
    m_sprite->setSize({ double(key.w), double(key.h) });
    m_sprite->setPosition({ double(key.x0), mapHeight - key.y0 });
    m_key = key;
    return true;
}

}
