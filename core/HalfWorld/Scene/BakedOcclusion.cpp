/*
 * Picks out the pixels of a pre-rendered picture that stand in front of the avatar, by comparing
 * their depth with the row its feet are on. keyFor boils the feet, body and margin down to a Key
 * of whole numbers, and both consumers work from that: update cuts a sprite texture, raiseInFront
 * marks an alpha mask. Both take their threshold from depthInFrontOf, so sprite and mask agree on
 * what is in front.
 */
#include "core/HalfWorld/Scene/BakedOcclusion.h"

#include "core/HalfWorld/Baked/LoadedBakedWorld.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

namespace {

constexpr int boxPadding = 6;
constexpr int belowFeet = 4;
constexpr std::int64_t deepest = 65535;

// Picture pixels of a depth above this stand in front of feet on the row.
std::uint16_t depthInFrontOf(int row) { return std::uint16_t(std::clamp<std::int64_t>(std::int64_t(row) + 1, 0, deepest)); }

// Half away from zero; feet far outside any picture (the manifest's spawn may lie anywhere) are
// held at a harmless distance.
int wholeFeet(double value)
{
    // Converting a double outside int's range is undefined, so the range is tested first. NaN
    // fails both comparisons and ends at -far. The limit of 2^30 leaves room to take the box's
    // size off without overflow.
    constexpr double far = 1 << 30;
    return value > -far && value < far ? int(std::round(value)) : (value > 0 ? int(far) : -int(far));
}

}

BakedOcclusion::Key BakedOcclusion::keyFor(Point feet, std::optional<Size> avatar, double scale, int margin)
{
    Size body = avatar.value_or(defaultAvatar);
    Key key;
    key.w = int(std::ceil(body.width * scale)) + boxPadding;
    key.h = int(std::ceil(body.height * scale)) + boxPadding;
    const int fx = wholeFeet(feet.x);
    const int fy = wholeFeet(feet.y);
    // With the default body at scale 1 the box is 22 by 26; feet at (100, 200) put its corner at
    // (89, 178), so it ends four rows below the feet.
    key.x0 = fx - key.w / 2;
    key.y0 = fy - key.h + belowFeet;
    key.row = footRow(feet, margin);
    return key;
}

// Subtracting in 64 bits keeps an extreme margin from overflowing. Row -1 gives threshold 0, and
// row 65535 a threshold no depth exceeds.
int BakedOcclusion::footRow(Point feet, int margin)
{
    // The margin is the manifest's, any int: rows beyond the depth values' range decide alike.
    return int(std::clamp<std::int64_t>(std::int64_t(wholeFeet(feet.y)) - margin, -1, deepest));
}

void BakedOcclusion::raiseInFront(const LoadedBakedWorld& world, const Key& key, std::vector<std::uint8_t>& alpha)
{
    const std::vector<std::uint16_t>& depth = world.depth();
    const std::int64_t width = world.width();
    if (key.w <= 0 || key.h <= 0 || depth.size() < std::size_t(width) * std::size_t(world.height()))
        return;
    const std::uint16_t threshold = depthInFrontOf(key.row);
    // The box may hang over the picture's edge, so only the shared part is walked. The mask index
    // still counts from the box's own corner.
    const std::int64_t top = std::max<std::int64_t>(key.y0, 0);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t(key.y0) + key.h, world.height());
    const std::int64_t left = std::max<std::int64_t>(key.x0, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t(key.x0) + key.w, width);
    for (std::int64_t y = top; y < bottom; ++y) {
        for (std::int64_t x = left; x < right; ++x) {
            if (!(depth[std::size_t(y * width + x)] > threshold))
                continue;
            // Allocated at the first pixel found, so a mask passed in empty stays empty when
            // nothing is in front.
            if (alpha.empty())
                alpha.assign(std::size_t(key.w) * std::size_t(key.h), 0);
            alpha[std::size_t(y - key.y0) * std::size_t(key.w) + std::size_t(x - key.x0)] = 255;
        }
    }
}

BakedOcclusion::BakedOcclusion()
    : m_sprite(std::make_shared<SpriteNode>(TexturePtr {}))
{
    m_sprite->name = "bakedOcclusion";
    // Anchored at its top left corner, which is the corner x0 and y0 describe.
    m_sprite->setAnchorPoint({ 0, 1 });
    m_sprite->setZPosition(z);
    m_sprite->setSize({});
}

bool BakedOcclusion::update(const LoadedBakedWorld& world, const Key& key, bool errand, double mapHeight)
{
    m_sprite->setHidden(errand);
    if (errand || m_key == key)
        return false;
    const std::uint16_t threshold = depthInFrontOf(key.row);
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
