/*
 * Builds small pixel-art animation frames from rows of characters, with a palette mapping
 * characters to colours. The creature and particle builders pass their rows through draw() to
 * texture(), which has image() paint the pixels and hands the result to Texture::make; drawn() can
 * then bundle such frames into a sprite. The colour tables are constant, and colour numbers go
 * through wrapped(), so an out-of-range number still picks a colour.
 */
#include "core/SideView/Ambience/AmbienceArt.h"

#include <algorithm>
#include <array>

namespace dioravel::AmbienceArt {

namespace {

using Rows = std::initializer_list<std::string_view>;
using Entry = std::pair<char, RGBA>;

TexturePtr draw(Rows rows, std::initializer_list<Entry> palette)
{
    return texture({ rows.begin(), rows.size() }, { palette.begin(), palette.size() });
}

constexpr std::array<RGBA, wingColourCount> wingColours { {
    { 242, 193, 78, 255 },
    { 247, 143, 179, 255 },
    { 154, 208, 245, 255 },
    { 255, 255, 255, 255 },
} };

constexpr std::array<RGBA, leafColourCount> leafColours { {
    { 217, 130, 43, 255 },
    { 200, 85, 61, 255 },
    { 227, 178, 60, 255 },
    { 141, 178, 85, 255 },
} };

// The % operator keeps the sign of the index, hence the second step: with count 4, -1 gives (-1 +
// 4) % 4 = 3 and 5 gives 1. The count must not be 0.
std::size_t wrapped(int index, std::size_t count)
{
    auto n = int(count);
    return std::size_t(((index % n) + n) % n);
}

}

Sprite drawn(std::vector<TexturePtr> frames)
{
    // Read before the move empties frames, which must hold at least one; the first frame sets the
    // sprite's size.
    Size size = frames.front()->size();
    return { std::move(frames), size };
}

std::optional<Sprite> sprite(std::span<const std::string_view>, std::string_view, const std::optional<std::filesystem::path>&)
{
    return std::nullopt;
}

std::optional<Image> image(std::span<const std::string_view> rows, Palette palette)
{
    // The longest row sets the width; shorter rows leave their right end blank. No rows, or only
    // empty ones, give no picture.
    std::size_t width = 0;
    for (auto row : rows)
        width = std::max(width, row.size());
    if (width < 1)
        return std::nullopt;
    auto picture = Image::blank(int(width), int(rows.size()));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        for (std::size_t x = 0; x < rows[y].size(); ++x) {
            // The first entry for a character wins; one without an entry, such as '.' in the art
            // below, leaves the pixel blank.
            auto entry = std::find_if(palette.begin(), palette.end(), [&](const auto& e) { return e.first == rows[y][x]; });
            if (entry == palette.end())
                continue;
            auto* p = picture.pixel(int(x), int(y));
            p[0] = entry->second.r;
            p[1] = entry->second.g;
            p[2] = entry->second.b;
            // Painted pixels are opaque whatever the palette's alpha; entries written with three
            // numbers have alpha 0.
            p[3] = 255;
        }
    }
    return picture;
}

TexturePtr texture(std::span<const std::string_view> rows, Palette palette)
{
    auto picture = image(rows, palette);
    return Texture::make(picture ? std::move(*picture) : Image {});
}

std::vector<TexturePtr> farBird()
{
    Entry b { 'b', { 58, 58, 74 } };
    return { draw({ "b.b", ".b." }, { b }), draw({ ".b.", "b.b" }, { b }) };
}

std::vector<TexturePtr> butterfly(int wing)
{
    Entry w { 'w', wingColours[wrapped(wing, wingColours.size())] };
    Entry b { 'b', { 42, 34, 48 } };
    return { draw({ "w.w", "wbw" }, { w, b }), draw({ ".b.", "wbw" }, { w, b }) };
}

std::vector<TexturePtr> firefly()
{
    return { draw({ "g" }, { { 'g', { 244, 255, 138 } } }) };
}

std::vector<TexturePtr> smokePuff()
{
    return { draw({ ".s.", "sss", ".s." }, { { 's', { 154, 154, 164 } } }) };
}

std::vector<TexturePtr> snowflake()
{
    // The frames differ in size, 3 x 3 then 1 x 1, so drawn() would take 3 x 3 from the first.
    return { draw({ ".w.", "www", ".w." }, { { 'w', { 244, 248, 255 } } }), draw({ "w" }, { { 'w', { 232, 238, 250 } } }) };
}

std::vector<TexturePtr> petal()
{
    Entry p { 'p', { 246, 165, 192 } };
    Entry d { 'd', { 224, 122, 160 } };
    return { draw({ "pp", "pd" }, { p, d }), draw({ "p.", "dp" }, { p, d }) };
}

std::vector<TexturePtr> dustMote()
{
    return { draw({ "d" }, { { 'd', { 232, 210, 160 } } }) };
}

std::vector<TexturePtr> leaf(int colour)
{
    Entry l { 'l', leafColours[wrapped(colour, leafColours.size())] };
    Entry s { 's', { 107, 74, 43 } };
    // The second frame mirrors the first left to right; both are 3 x 2.
    return { draw({ "ll.", ".ls" }, { l, s }), draw({ ".ll", "sl." }, { l, s }) };
}

}
