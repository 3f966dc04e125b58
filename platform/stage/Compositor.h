#pragma once

#include "platform/image/Image.h"
#include "platform/stage/Damage.h"
#include "platform/stage/DrawList.h"
#include "platform/stage/Effect.h"
#include "platform/stage/KeptSamples.h"
#include "platform/stage/LinearTap.h"
#include "platform/stage/PixelMath.h"

#include <optional>
#include <span>
#include <vector>

namespace dioravel {

// Draws quads into a premultiplied image. A target pixel is covered when its centre lies inside
// the quad (left and top edges included, in target pixels: x right, y down) and shows the texel
// under its centre. Draws only inside a clip box of the target. Keeps its scratch rows between
// calls, and the linear samples of a few axis-aligned quads while they stay where they are.
class Compositor {
public:
    // Without shortcuts every pixel of a rotated quad's bounding box is tested and linear
    // samples are taken afresh on every draw: the plain paths the shortcuts match byte for byte.
    explicit Compositor(bool shortcuts = true)
        : m_shortcuts(shortcuts)
    {
    }

    void draw(const DrawItem& item, Image& target, double time, const PixelBox& clip);
    // The same inside several clip boxes that do not overlap, working out what the item shows
    // along its rows and columns once for all of them.
    void draw(const DrawItem& item, Image& target, double time, std::span<const PixelBox> clips);
    // The pixels drawing the item leaves nothing of showing through: those it covers when it is
    // laid over opaque and whole, else none.
    static PixelBox opaqueCover(const DrawItem& item);
    // The bytes the kept samples of stretched nearest quads hold, and the most they hold
    // together: past it, the places drawn least recently give theirs back. Quads whose tint fades
    // are sampled anew at each tint they keep for two frames, and without a bound the places
    // would come to hold the largest of them all.
    std::size_t stretchedBytes() const;
    static constexpr std::size_t keptStretchedBytes = 16 << 20;
    // The pixels of a target of width x height that drawing the item may change.
    static PixelBox bounds(const DrawItem& item, int width, int height);
    // For a rotated quad, what it may change within its bounds as boxes along bands of rows
    // (a tilted quad fills little of its bounding box); nothing for an axis-aligned one.
    static void boundsParts(const DrawItem& item, const PixelBox& bounds, std::vector<PixelBox>& parts);
    // The pixels under a part of the item's quad, given in its unit square (u right, v up):
    // those whose centres lie in it, and those so close to its edges that rounding may put them
    // on either side. Not clipped to any target.
    static PixelBox partBounds(const DrawItem& item, const Rect& unit);
    // The texel columns and rows a nearest texture shows over the pixels an axis-aligned item
    // covers, as drawing it without shortcuts finds them: columns[k] under pixel column
    // covered.left + k, rows[k] (from the texture's top) under pixel row covered.top + k. None
    // when it covers nothing or has no texture.
    static std::optional<PixelBox> nearestTexels(const DrawItem& item, std::vector<int>& columns, std::vector<int>& rows);

private:
    // The covered pixels of an axis-aligned quad: columns left ... left + count - 1, rows top
    // ... bottom - 1.
    struct Span {
        int left = 0;
        int count = 0;
        int top = 0;
        int bottom = 0;
        const Affine* map = nullptr;
        const Rect* rect = nullptr;

        // Where a column's pixel centres fall across the quad: 0 at its left edge, 1 at its right.
        double uAt(int column) const { return ((column + 0.5 - map->tx) / map->a - rect->minX()) / rect->width; }
        // Where a row's pixel centres fall up the quad: 0 at its bottom edge, 1 at its top.
        double vAt(int row) const { return ((row + 0.5 - map->ty) / map->d - rect->minY()) / rect->height; }
    };

    // The linear samples of a texture over the covered pixels of a quad in a whole target, rows
    // and columns as in the target.
    struct LinearSamples {
        std::uint64_t texture = 0;
        Affine map;
        Rect rect;
        PixelBox covered;
        KeptSamples samples;
    };
    static constexpr std::size_t keptQuads = 4;
    // Larger quads are sampled on every draw rather than kept.
    static constexpr long long maxKeptSamples = 4096LL * 4096;

    // A turned quad is drawn relative to the whole pixels of its translation: moved by whole
    // pixels it covers and samples the same pixels that much further on.
    struct Turned {
        int right = 0;
        int down = 0;
        // The map with the rest of the translation, in [0, 1).
        Affine map;
    };
    static Turned turned(const Affine& map);
    // What a turned quad's texture shows under the pixels it covers, rows and columns relative
    // to the whole pixels of its translation; kept once the same quad is drawn at another time.
    struct TurnedSamples {
        std::uint64_t texture = 0;
        Affine map;
        Rect rect;
        double firstTime = 0;
        bool sampled = false;
        KeptSamples samples;
    };
    // Enough for a figure that leans through a dozen or more steps (the lake's fisher) to find
    // each lean kept when it comes back.
    static constexpr std::size_t keptTurnedQuads = 24;
    // A texture's texels with a sprite's tint, for stretched rows drawn as bytes.
    struct TintedTexels {
        std::uint64_t texture = 0;
        unsigned keep = 0;
        unsigned tint[3] = { 0, 0, 0 };
        std::vector<std::uint8_t> pixels;
    };
    static constexpr std::size_t keptTints = 8;
    // What a stretched nearest texture shows under the pixels a quad covers, tinted (not shaded
    // by its alpha), rows and columns relative to the whole pixels of its translation: kept while
    // the quad only moves by whole pixels.
    struct StretchedSamples {
        std::uint64_t texture = 0;
        unsigned keep = 0;
        unsigned tint[3] = { 0, 0, 0 };
        // The map without its translation.
        Affine map;
        Rect rect;
        bool sampled = false;
        // Draws it served; a quad seen once and never again is the first to make room.
        unsigned uses = 0;
        // When it was last drawn, from m_stretchedDraws: the least recent makes room first.
        std::uint64_t lastDrawn = 0;
        KeptSamples samples;
    };
    static constexpr std::size_t keptStretchedQuads = 32;
    // Larger textures are tinted texel by texel as they are drawn.
    static constexpr long long maxTintedTexels = 512LL * 512;

    // What a quad's effect shows under the pixels it covers, before the inherited alpha and the
    // blend (the texture's texels on rows it shows as they are, clear ones as zeros), rows and
    // columns relative to the whole pixels of its translation: kept while the quad only moves by
    // whole pixels with the same effect, uniforms, attributes and texture, and drawn again only
    // where the effect's `changes` says its output changed.
    struct EffectOutput {
        const Effect* effect = nullptr;
        std::uint64_t revision = 0;
        std::uint64_t texture = 0;
        std::vector<float> attributes;
        // The map without its translation.
        Affine map;
        Rect rect;
        PixelBox covered;
        // When it was drawn, and how often it was seen before: nothing is drawn until the same
        // quad is seen keptAfterSightings times while it keeps its place.
        double time = 0;
        bool drawn = false;
        unsigned sightings = 0;
        std::vector<Pixel> pixels;
        // By row: whether every pixel of it is opaque.
        std::vector<std::uint8_t> opaqueRows;
        // By covered column, found once: its pixel centre's u across the quad (v is set row by
        // row as drawn) and the texel column under it.
        std::vector<TexCoord> coords;
        std::vector<int> columns;

        Pixel* at(int column, int row)
        {
            return pixels.data() + std::size_t(row - covered.top) * std::size_t(covered.width()) + std::size_t(column - covered.left);
        }
    };
    // Two: a swaying painting, or a side view's two swaying planes; each may be a screen's size.
    static constexpr std::size_t keptEffectQuads = 2;
    // A quad seen now and then among more than there are places for (the swaying trees of a
    // village, each drawn where something near it moved) would be drawn whole only to make room
    // before it served again.
    static constexpr unsigned keptAfterSightings = 5;
    // Larger quads run their effects on every draw rather than keep what they showed.
    static constexpr long long maxKeptEffectPixels = 4096LL * 2304;

    // Far beyond any target; whole numbers below it keep pixel centres less them exact.
    static constexpr double farPixel = 1 << 30;
    static constexpr PixelBox farBox { -int(farPixel), -int(farPixel), int(farPixel), int(farPixel) };
    // A quad moved by whole pixels covers and shows the same pixels that much further on.
    struct Homed {
        // The item with no translation.
        DrawItem item;
        int right = 0;
        int down = 0;
    };
    // None when the translation is not whole pixels, or the covered pixels would not move along
    // exactly.
    static std::optional<Homed> homed(const DrawItem& item);

    // The covered pixels of a span inside one clip box: columns left ... left + count - 1, the
    // first of them at index `first` of the span's columns.
    struct Part {
        int left = 0;
        int count = 0;
        int top = 0;
        int bottom = 0;
        std::size_t first = 0;
    };

    static std::optional<Span> spanOf(const DrawItem& item, const PixelBox& clip);
    // The fill of a sprite without texture: its colour (with the colour's own alpha) times the
    // inherited alpha.
    static Pixel plainPixel(const Quad& quad, std::uint8_t alpha);
    // An effect samples a sprite without texture as its plain colour.
    static TextureSampler samplerOf(const Quad& quad);
    // Draws inside m_clips, whose boxes lie within `around`; the aligned draws below fill the
    // parts of the span inside them, or blend kept samples inside the clips themselves.
    void drawAligned(const DrawItem& item, Image& target, double time, const PixelBox& around);
    // The parts of the span inside m_clips, into m_parts: found only by the draws that fill them,
    // not by those of kept samples (a vignette over all the damage, shadows over much of it).
    const std::vector<Part>& parts(const Span& span);
    void drawEffect(const DrawItem& item, const Span& span, Image& target, double time);
    // The kept output of the item's effect brought up to `time`; none for an effect that does not
    // tell what changes, a quad not moved by whole pixels or too large, or a quad not yet seen
    // keptAfterSightings times.
    EffectOutput* effectOutput(const DrawItem& item, double time);
    // Draws the effect's output over a box of the kept output's pixels, as drawEffect shows them
    // before blending; `span` is the homed item's.
    void drawEffectOutput(const Quad& quad, const Span& span, const PixelBox& box, double time, EffectOutput& kept);
    void drawPlain(const DrawItem& item, const Span& span, Image& target);
    void drawLinear(const DrawItem& item, const Span& span, Image& target);
    // The samples of the item's linear texture over the whole target, kept or taken now; none
    // when they are too many to keep.
    const LinearSamples* keptSamples(const DrawItem& item, const Image& target);
    void drawNearest(const DrawItem& item, const Span& span, Image& target);
    // The texture's texels with the shade's tint (not its alpha), kept; none for a texture too
    // large to keep. Clear texels stay clear.
    const std::uint8_t* tintedTexels(const Texture& texture, const PixelMath::Shade& shade);
    // The kept samples of a stretched nearest quad moved by whole pixels, of its texture's texels
    // or of `tinted` ones (as tintedTexels gives them) when not null; none the first time a quad
    // is seen, or when it is too large to keep.
    const KeptSamples* stretchedSamples(const Homed& moved, const std::uint8_t* tinted, const PixelMath::Shade& shade);
    // The same when they are sampled already, else none (and nothing is noted).
    const KeptSamples* sampledStretched(const Homed& moved, const PixelMath::Shade& shade);
    std::vector<StretchedSamples>::iterator findStretched(const Homed& moved, const PixelMath::Shade& shade);
    // A whole number of pixels, not beyond any target: a pixel centre less it stays exactly half
    // a pixel off a whole number.
    static bool wholePlace(double value);
    // Where each covered pixel's centre falls across the quad, from its left edge (0) to its
    // right (1), into m_us.
    void findUs(const Span& span);
    // The texel column under each covered pixel's centre, across a texture `width` texels wide.
    static void texelColumns(const Span& span, int width, std::vector<int>& columns);
    // The texel row (from the texture's top) under each covered row's centres, across a texture
    // `height` texels high.
    static void texelRows(const Span& span, int height, std::vector<int>& rows);
    // Whether the quad shows one texel per pixel at whole places; then the first column's texel
    // is m_firstColumn.
    bool oneTexelPerPixel(const Span& span, const Texture& texture);
    // The texel column of each covered pixel into m_columns; whether they follow one another,
    // from m_firstColumn (then only that one is found for a sprite drawn one texel per pixel).
    bool nearestColumns(const Span& span, const Texture& texture);
    void drawRotated(const DrawItem& item, Image& target, double time);
    // The samples of a turned textured quad without effect, kept or taken now; none the first
    // time it is drawn, or when it is too large to keep.
    const KeptSamples* turnedSamples(const DrawItem& item, const Turned& at, double time);

    // The u of each covered column's pixel centres, and what they sample.
    std::vector<double> m_us;
    std::vector<int> m_columns;
    // The texture rows of a part's pixel rows, and of a span's.
    std::vector<int> m_textureRows;
    std::vector<int> m_spanRows;
    int m_firstColumn = 0;
    std::vector<LinearTap> m_taps;
    std::vector<TexCoord> m_coords;
    std::vector<Pixel> m_shaded;
    bool m_shortcuts = true;
    // The clips of the draw under way: those given, or those cut to the target.
    std::span<const PixelBox> m_clips;
    std::vector<PixelBox> m_clipped;
    std::vector<Part> m_parts;
    std::vector<std::uint8_t> m_row;
    // Most recently drawn first.
    std::vector<LinearSamples> m_kept;
    std::vector<TurnedSamples> m_turned;
    std::vector<TintedTexels> m_tinted;
    std::vector<EffectOutput> m_effectOutputs;
    // In no order, the least recent told by lastDrawn: moving the one drawn to the front on every
    // draw carried the sample buffers of all before it, which cost a small quad more than its
    // samples saved.
    std::vector<StretchedSamples> m_stretched;
    std::uint64_t m_stretchedDraws = 0;
    std::vector<Rect> m_effectChanges;
};

}
