#pragma once

#include "platform/stage/Geometry.h"
#include "platform/stage/SpriteNode.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace dioravel {

class LoadedBakedWorld;

// The overlay that lets the avatar walk behind a pre-rendered world's buildings: a small sprite
// over the avatar repeating exactly those picture pixels that stand in front of its feet.
class BakedOcclusion {
public:
    static constexpr double z = 14000;
    static constexpr Size defaultAvatar { 16, 20 };

    // The picture the overlay shows: the box around the avatar and its foot row less the margin.
    struct Key {
        int x0 = 0;
        int y0 = 0;
        int w = 0;
        int h = 0;
        int row = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };
    // Feet in picture pixels; `avatar` the avatar's texture size (none: the default body).
    static Key keyFor(Point feet, std::optional<Size> avatar, double scale, int margin);
    // The foot row of a key: picture pixels deeper than it stand in front of the feet.
    static int footRow(Point feet, int margin);
    // Raises `alpha` (key.w x key.h, rows from the top; filled with 0 first when empty) to 255
    // where the overlay for the key shows the picture: what of the world stands in front of feet
    // on the key's row, for a drawing of the avatar above the whole world.
    static void raiseInFront(const LoadedBakedWorld& world, const Key& key, std::vector<std::uint8_t>& alpha);

    BakedOcclusion();
    const std::shared_ptr<SpriteNode>& sprite() const { return m_sprite; }
    // Hidden during an errand and left as it is; otherwise rebuilt only when the key changed.
    // `mapHeight` turns picture rows into scene y. Returns whether the picture was rebuilt.
    bool update(const LoadedBakedWorld& world, const Key& key, bool errand, double mapHeight);

private:
    std::shared_ptr<SpriteNode> m_sprite;
    std::optional<Key> m_key;
};

}
