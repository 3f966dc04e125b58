#pragma once

#include "core/HalfWorld/MapGen/BakedWorld.h"
#include "core/Primitives/RGBA.h"
#include "platform/image/Image.h"
#include "platform/stage/Texture.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace dioravel {

// A pre-rendered world read from its folder: the picture (premultiplied, rows from the top), one
// 16-bit depth value and one walk byte per picture pixel, and the manifest's points. Coordinates
// are picture pixels, y downward. Never changes after loading; the tile grid, preview and ground
// texture are made on first use.
class LoadedBakedWorld final : public BakedWorld {
public:
    // A manifest asking for more picture pixels or tiles than these is refused, with a message,
    // before any layer is read: a world costs some 15 bytes a pixel once loaded and shown, and
    // its tile grid is walked whole by the map.
    static constexpr std::uint64_t maxPixels = 16 * 1024 * 1024;
    static constexpr std::uint64_t maxTiles = 512 * 512;
    static constexpr int previewWidth = 768;
    static constexpr int previewHeight = 432;

    // None for an unreadable or unfitting manifest (silently), for one beyond the bounds above
    // (with a line naming it), or for a missing or mismatching picture, depth or walk layer (with
    // the "incomplete" line).
    static std::shared_ptr<const LoadedBakedWorld> load(const std::filesystem::path& folder);

    int tile() const override { return m_parts.tile; }
    int width() const override { return m_parts.image.width; }
    int height() const override { return m_parts.image.height; }
    MapPoint spawn() const override { return m_parts.spawn; }
    MapPoint focus() const override { return m_parts.focus; }
    const std::vector<std::vector<Tile>>& tileGrid() const override;
    bool canStand(double x, double y, double halfWidth, double halfHeight) const override;

    const std::filesystem::path& folder() const { return m_parts.folder; }
    int margin() const { return m_parts.margin; }
    const std::vector<MapPoint>& crowns() const { return m_parts.crowns; }
    RGBA background() const { return m_parts.background; }
    const Image& image() const { return m_parts.image; }
    const std::vector<std::uint16_t>& depth() const { return m_parts.depth; }
    const std::vector<std::uint8_t>& walk() const { return m_parts.walk; }

    // A w x h cut whose top-left is picture pixel (x, y): pixels outside the picture, or whose
    // index y * width + x `keep` refuses, are transparent; the rest are opaque in their own colour.
    // None when a side is 0 or less.
    using Keep = std::function<bool(std::size_t index)>;
    std::optional<Image> crop(int x, int y, int w, int h, const Keep& keep = {}) const;
    // 768 x 432 pixels centred on the focus (shown at half size).
    const Image& preview() const;
    const TexturePtr& groundTexture() const;

    // What a folder holds, read and checked.
    struct Parts {
        std::filesystem::path folder;
        int margin = 0;
        int tile = 1;
        MapPoint spawn;
        MapPoint focus;
        std::vector<MapPoint> crowns;
        RGBA background;
        Image image;
        std::vector<std::uint16_t> depth;
        std::vector<std::uint8_t> walk;
    };
    explicit LoadedBakedWorld(Parts parts)
        : m_parts(std::move(parts))
    {
    }

private:
    Parts m_parts;

    mutable std::once_flag m_gridOnce;
    mutable std::vector<std::vector<Tile>> m_grid;
    mutable std::once_flag m_previewOnce;
    mutable Image m_preview;
    mutable std::once_flag m_textureOnce;
    mutable TexturePtr m_texture;
};

}
