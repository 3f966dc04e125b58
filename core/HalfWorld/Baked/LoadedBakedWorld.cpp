/*
 * Loads a baked world from its folder and answers questions about its ground. load() parses the
 * manifest, checks its sizes against the limits, and only then lets readParts() read the picture,
 * the depth and the walk layer, each of which must match the manifest exactly. What can be derived
 * from these parts, namely the tile grid, the preview and the texture, is made on first use under
 * std::call_once, so const methods can fill it even when several threads share the world.
 */
#include "core/HalfWorld/Baked/LoadedBakedWorld.h"

#include "core/HalfWorld/Baked/BakedManifest.h"
#include "core/HalfWorld/Baked/RawInflate.h"
#include "platform/base/Log.h"
#include "platform/files/Files.h"

#include <cmath>

namespace dioravel {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t maxManifestBytes = 1 << 20;
// Percentage of a tile's pixels that must be walkable for tileGrid() to make it Tile::lower.
constexpr int lowerPercent = 85;

// A layer file name must stay inside the folder.
bool safeName(const std::string& name)
{
    // Two dots are refused anywhere in the name, so "a..b.bin" does not pass either.
    return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos;
}

// A stored DEFLATE block adds 5 bytes to every 65535, so no honest file is much larger than its
// content.
std::size_t compressedLimit(std::size_t expected) { return expected + expected / 64 + 4096; }

// Reads and inflates one layer, and gives an error unless it comes to exactly the expected number
// of bytes. The compressed size is limited before anything is inflated.
Result<std::vector<std::uint8_t>> readLayer(const fs::path& folder, const std::string& name, std::size_t expected)
{
    if (!safeName(name))
        return Error { "unsafe layer name " + name };
    Result<std::string> bytes = Files::readWhole(folder / name, compressedLimit(expected));
    if (!bytes)
        return bytes.error();
    auto data = std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
    // Room for one byte more than expected lets an overlong layer show up as a wrong size in the
    // test below.
    Result<std::vector<std::uint8_t>> inflated = rawInflate(data, expected + 1);
    if (inflated && inflated->size() != expected)
        return Error { "holds " + std::to_string(inflated->size()) + " bytes, not " + std::to_string(expected) };
    return inflated;
}

// Truncated toward zero; a manifest's point far outside any picture is held at a harmless distance.
int truncatedCoordinate(double value)
{
    // The limit of 2^30 keeps the cast defined and leaves room to subtract half a preview
    // afterwards without overflow. NaN fails both comparisons and becomes -2^30.
    constexpr double far = 1 << 30;
    return value > -far && value < far ? int(value) : (value > 0 ? int(far) : -int(far));
}

// What is wrong with a manifest that asks for more than a baked world may hold; none when it fits.
std::optional<std::string> beyondBounds(const BakedManifest& manifest)
{
    // Sides and tile are at least 1 and below 2^31.
    const std::uint64_t pixels = std::uint64_t(manifest.width) * std::uint64_t(manifest.height);
    // Whole tiles only: a width of 100 with tiles of 32 counts 3 columns. The products are taken
    // in 64 bits, where two sides below 2^31 cannot overflow.
    const std::uint64_t tiles = std::uint64_t(manifest.width / manifest.tile) * std::uint64_t(manifest.height / manifest.tile);
    if (pixels <= LoadedBakedWorld::maxPixels && tiles <= LoadedBakedWorld::maxTiles)
        return std::nullopt;
    return "asks for " + std::to_string(manifest.width) + " x " + std::to_string(manifest.height) + " pixels in tiles of "
        + std::to_string(manifest.tile) + " (" + std::to_string(pixels) + " pixels, " + std::to_string(tiles)
        + " tiles); a baked world holds at most " + std::to_string(LoadedBakedWorld::maxPixels) + " pixels and "
        + std::to_string(LoadedBakedWorld::maxTiles) + " tiles";
}

// Gives all the parts or none. Per pixel the depth layer holds two bytes and the walk layer one,
// and the picture must have the manifest's width and height.
std::optional<LoadedBakedWorld::Parts> readParts(const fs::path& folder, const BakedManifest& manifest)
{
    const std::uint64_t pixels = std::uint64_t(manifest.width) * std::uint64_t(manifest.height); // within maxPixels
    // The picture does not go through readLayer(), so its name is checked here.
    if (!safeName(manifest.worldFile))
        return std::nullopt;
    Result<Image> picture = ImageIO::read(folder / manifest.worldFile);
    if (!picture || picture->width != manifest.width || picture->height != manifest.height)
        return std::nullopt;
    auto depthBytes = readLayer(folder, manifest.depthFile, std::size_t(pixels) * 2);
    if (!depthBytes)
        return std::nullopt;
    auto walk = readLayer(folder, manifest.walkFile, std::size_t(pixels));
    if (!walk)
        return std::nullopt;

    LoadedBakedWorld::Parts parts;
    parts.depth.resize(std::size_t(pixels));
    // The low byte comes first: the bytes 0x34 and 0x12 make 0x1234.
    for (std::size_t i = 0; i < parts.depth.size(); ++i)
        parts.depth[i] = std::uint16_t((*depthBytes)[2 * i] | ((*depthBytes)[2 * i + 1] << 8));
    parts.walk = std::move(walk).value();
    parts.image = std::move(picture).value();
    return parts;
}

}

// Returns null on every failure. A manifest that cannot be read or parsed is passed over silently;
// one that is too large or does not match its files is logged.
std::shared_ptr<const LoadedBakedWorld> LoadedBakedWorld::load(const fs::path& folder)
{
    const fs::path manifestFile = folder / "manifest.json";
    Result<std::string> text = Files::readWhole(manifestFile, maxManifestBytes);
    if (!text)
        return nullptr;
    std::optional<BakedManifest> manifest = BakedManifest::parse(*text);
    if (!manifest)
        return nullptr;
    // Has to come before readParts(), which sizes its reads and buffers by width times height.
    if (std::optional<std::string> wrong = beyondBounds(*manifest)) {
        Log::line("Baked world at " + folder.string() + " is too large: " + manifestFile.string() + " " + *wrong);
        return nullptr;
    }
    std::optional<Parts> parts = readParts(folder, *manifest);
    if (!parts) {
        Log::line("Baked world at " + folder.string() + " is incomplete or does not match its manifest");
        return nullptr;
    }
    parts->folder = folder;
    parts->margin = manifest->margin;
    parts->tile = manifest->tile;
    parts->spawn = manifest->spawn;
    parts->focus = manifest->focus;
    parts->crowns = std::move(manifest->crowns);
    parts->background = manifest->background;
    return std::make_shared<LoadedBakedWorld>(std::move(*parts));
}

// Reduces the walk layer to tiles: each starts as Tile::face and becomes Tile::lower when enough
// of its pixels are walkable. Pixels at the right and bottom that do not fill a whole tile are
// left out.
const std::vector<std::vector<Tile>>& LoadedBakedWorld::tileGrid() const
{
    std::call_once(m_gridOnce, [this] {
        const int cols = width() / m_parts.tile;
        const int rows = height() / m_parts.tile;
        const std::uint64_t side = std::uint64_t(m_parts.tile);
        // A tile of 16 has 256 pixels; 85 percent is 217.6, so 217 walkable pixels are enough.
        const std::uint64_t needed = side * side * lowerPercent / 100; // truncated
        m_grid.assign(std::size_t(rows), std::vector<Tile>(std::size_t(cols), Tile::face));
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                std::uint64_t walkable = 0;
                for (int y = r * m_parts.tile; y < (r + 1) * m_parts.tile; ++y) {
                    const std::uint8_t* row = m_parts.walk.data() + std::size_t(y) * width();
                    for (int x = c * m_parts.tile; x < (c + 1) * m_parts.tile; ++x)
                        walkable += row[x] != 0;
                }
                if (walkable >= needed)
                    m_grid[r][c] = Tile::lower;
            }
        }
    });
    return m_grid;
}

// Every pixel the box touches must be walkable, both ends included: x 10.5 with a half width of 2
// tests columns 8 to 12.
bool LoadedBakedWorld::canStand(double x, double y, double halfWidth, double halfHeight) const
{
    const double x0 = std::floor(x - halfWidth), x1 = std::floor(x + halfWidth);
    const double y0 = std::floor(y - halfHeight), y1 = std::floor(y + halfHeight);
    // The negated form also refuses NaN, and it must come before the casts to int below.
    if (!(x0 >= 0 && y0 >= 0 && x1 < width() && y1 < height()))
        return false;
    for (int row = int(y0); row <= int(y1); ++row) {
        const std::uint8_t* line = m_parts.walk.data() + std::size_t(row) * width();
        for (int column = int(x0); column <= int(x1); ++column) {
            if (line[column] == 0)
                return false;
        }
    }
    return true;
}

// The result has the size asked for even where it reaches past the picture; pixels outside, or
// turned down by keep, stay as Image::blank made them. An empty size or one above maxPixels gives
// none.
std::optional<Image> LoadedBakedWorld::crop(int x, int y, int w, int h, const Keep& keep) const
{
    if (w <= 0 || h <= 0 || std::uint64_t(w) * std::uint64_t(h) > maxPixels)
        return std::nullopt;
    Image cut = Image::blank(w, h);
    for (int i = 0; i < h; ++i) {
        // Added in 64 bits, since a y near the int limit plus i could overflow.
        const std::int64_t sy = std::int64_t(y) + i;
        if (sy < 0 || sy >= height())
            continue;
        for (int j = 0; j < w; ++j) {
            const std::int64_t sx = std::int64_t(x) + j;
            if (sx < 0 || sx >= width())
                continue;
            const std::size_t index = std::size_t(sy) * std::size_t(width()) + std::size_t(sx);
            // keep receives the row-by-row pixel index, which fits the depth and walk layers as
            // well. An empty keep accepts every pixel.
            if (keep && !keep(index))
                continue;
            const std::uint8_t* source = m_parts.image.pixels.data() + index * 4;
            std::uint8_t* target = cut.pixel(j, i);
            // The picture is premultiplied: shown opaque, a translucent pixel takes its own colour.
            const unsigned alpha = source[3];
            // Divides the alpha out again: a stored 64 at alpha 128 becomes 128. Alpha 0 is
            // handled apart to avoid dividing by zero, and the cap at 255 covers a channel larger
            // than its alpha.
            for (int k = 0; k < 3; ++k)
                target[k] = alpha == 0 ? 0 : std::uint8_t(std::min(255u, (2u * source[k] * 255u + alpha) / (2u * alpha))); // rounded
            target[3] = 255;
        }
    }
    return cut;
}

// Cuts a window centred on the focus, once. Near the picture's edge the part outside stays blank,
// so the preview keeps its size.
const Image& LoadedBakedWorld::preview() const
{
    std::call_once(m_previewOnce, [this] {
        // Truncated toward zero, as the focus is stored.
        const int x = truncatedCoordinate(m_parts.focus.x) - previewWidth / 2;
        const int y = truncatedCoordinate(m_parts.focus.y) - previewHeight / 2;
        std::optional<Image> cut = crop(x, y, previewWidth, previewHeight);
        m_preview = cut ? std::move(*cut) : Image::blank(previewWidth, previewHeight);
    });
    return m_preview;
}

const TexturePtr& LoadedBakedWorld::groundTexture() const
{
    // Nearest filtering keeps the pixels hard-edged when the ground is drawn enlarged.
    std::call_once(m_textureOnce, [this] { m_texture = Texture::make(m_parts.image, Filtering::nearest); });
    return m_texture;
}

}
