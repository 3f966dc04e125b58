#pragma once

#include "platform/base/Result.h"
#include "platform/image/Image.h"
#include "platform/stage/Affine.h"
#include "platform/stage/Color.h"
#include "platform/stage/Damage.h"
#include "platform/stage/Geometry.h"
#include "platform/stage/NodeIndex.h"
#include "platform/stage/RenderFilter.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace dioravel {

class Node;
class Scene;
struct PostEffect;
struct PostEffectContext;
struct DrawItem;
class DrawList;
struct Relisting;
class Texture;
struct ShownArt;

enum class PixelOrder {
    rgba,
    bgra,
};

// Device pixels the renderer writes into: rows from the top, stride bytes apart.
struct DeviceBuffer {
    std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;
    PixelOrder order = PixelOrder::rgba;
    // The caller's promise that the buffer still holds, untouched, what this renderer wrote into
    // it last: device pixels whose art did not change are then left as they are.
    bool holdsLastFrame = false;
};

// Draws scene trees. Everything is composited at art resolution (one scene unit, one pixel):
// a pixel is covered by a quad when its centre lies inside it (left and top edges included) and
// shows the texel under its centre. So an edge at e, in art pixels from the buffer's left or
// top, starts at pixel ceil(e - 0.5): fractional positions snap to whole art pixels, a half
// going to the lower index. A turned quad moves so that a corner lies on a whole pixel, so that
// it changes only when it crosses into another pixel. Effects run on the art buffer, which is then scaled up by the
// whole-number zoom.
// A view keeps its art pixels on whole scene units and shifts the scaled-up picture by its offset
// inside an art pixel, in whole device pixels (rounded half up); so a tree whose edges lie on
// whole units looks exactly as if each device pixel were drawn by itself. Camera children are
// snapped like everything else, so while the camera rests between art pixels they may stand up
// to half an art pixel off their exact place on screen.
// Nodes are drawn in the order of (global depth, place in a depth-first walk of the tree).
// The renderer keeps its buffers between frames; one renderer serves one view at a time. Frames of
// one scene at one size and zoom draw only what changed since: nodes that moved or
// changed how they look, came or went (where they were and where they are), rows that effects
// report changed. That is byte for byte what drawing everything again would give. Only those
// device pixels are written into a buffer that holds the last frame, all of them into any other.
class Renderer {
public:
    // The scene as a view of target's size shows it at zoom device pixels per scene unit:
    // background colour, tree, post effect. The view is target / zoom scene units wide and high;
    // with a camera its centre is the camera's position, without one the scene's origin lies at
    // anchorPoint of it.
    Result<void> render(const Scene& scene, const DeviceBuffer& target, int zoom,
        const std::optional<RenderFilter>& filter = std::nullopt);
    Result<Image> render(const Scene& scene, int width, int height, int zoom,
        const std::optional<RenderFilter>& filter = std::nullopt);

    struct ImageOptions {
        // In the coordinates of the node's parent; the node's accumulated frame when absent.
        std::optional<Rect> crop;
        // Pixels per unit.
        int scale = 1;
        std::optional<RenderFilter> filter;
    };
    // The node and its subtree, placed in its parent's coordinates, on a clear background;
    // a scene adds its background colour and post effect. Art pixels start at the region's
    // left and top edges.
    Result<Image> image(const Node& node, const ImageOptions& options);
    Result<Image> image(const Node& node) { return image(node, ImageOptions {}); }

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Writes the device pixels of `boxes` again from the art of the last render of a scene into
    // its target, for a presenter that draws over them: the same bytes that render wrote.
    void restore(const DeviceBuffer& target, std::span<const PixelBox> boxes) const;

    // The art of the last render of `scene` into a target and where it lay on its device
    // pixels, copied into `into`, whose buffer is kept where it is large enough; false when the
    // last render was of another tree or filtered.
    bool copyLastFrame(const Scene& scene, ShownArt& into) const;

    // The art buffer of the last render of a scene, after the post effect.
    const Image& art() const { return m_shown ? *m_shown : m_art; }
    // The device pixels the last render of a scene wrote, as boxes that do not overlap; a
    // presenter need show no others. None when nothing changed.
    std::span<const PixelBox> lastDamage() const { return m_deviceDamage; }

    // How many images for kept layers it has made: a frame that keeps fewer depths than the
    // last leaves the others' images for the next that keeps more.
    std::size_t layerImagesMade() const { return m_layerImagesMade; }

    // Larger views or images are refused.
    static constexpr int maxSide = 16384;
    static constexpr int maxZoom = 64;

private:
    struct Workspace;
    struct View;
    // Device pixels of the view's offset inside its first art pixel.
    struct Shift {
        int x = 0;
        int y = 0;
        friend bool operator==(Shift, Shift) = default;
    };
    // Where the art buffer lies in the scene, and how it meets the device pixels.
    struct Grid {
        double originX = 0;
        double originTop = 0;
        Shift shift;
        int width = 0;
        int height = 0;
    };
    static Grid gridFor(double left, double top, int width, int height, int zoom, bool onSceneGrid);
    // What one drawn item looked like: what telling whether it changed reads, held together.
    struct Drawn;
    // The rest of a record, read only where the item changed or is drawn: its parts, attributes,
    // and the textures it holds on to.
    struct DrawnExtras;
    // One record's look, the art pixels it covered, and the rest.
    struct Record;
    // A drawn item's slot, by its place in the drawing order.
    struct Placed;
    // A record noted apart, to be compared with the one in its slot before it takes its place.
    struct Noted;
    // What the art buffer of the last frame shows, to find what the next one changes.
    struct Shown {
        const Node* root = nullptr;
        Grid grid;
        double time = 0;
        Pixel background;
        const void* postEffect = nullptr;
        std::uint64_t postUniforms = 0;
    };

    // Composites the art under a view of width x height device pixels into m_art, redrawing
    // only what changed since the last frame when `incremental` and the art lies where it did;
    // leaves the art pixels drawn in m_damage.
    Result<Shift> compose(const Node& root, const View& view, const std::optional<RenderFilter>& filter, int width,
        int height, bool incremental);
    // Lists what root draws into the workspace's items: from the last frame's list brought up to
    // date where it lists the same tree (what changed in it in the workspace's relisting), anew
    // otherwise; whether it was the last frame's list.
    bool listItems(const Node& root, bool placeRoot, const Affine& toArt, const RenderFilter* filter, bool filtered);
    // Brings the places of the items with an effect up to date with what relisting changed; leaves
    // the places of the items made again rising, each once.
    void carryEffectItems(const DrawList& items, Relisting& relisting);
    // Notes what the items look like, and with `compare` adds to m_damage what changed since the
    // last notes.
    void track(const DrawList& items, double time, bool compare, double since);
    // The same for the last frame's list brought up to date, in the same layers: only the items
    // made again (their places rising, each once, as listItems leaves them), those that came or
    // went and those with effects are looked at.
    void trackChanged(const DrawList& items, double time, double since);
    // The same for a list into which items came, from which they went, or in which they moved:
    // each item's slot found through its place in the last frame's list.
    void trackReshaped(const DrawList& items, double time, double since);
    // Adds what items whose nodes' items went out of the list and came back in, elsewhere in the
    // order, may have changed; m_movedFrom holds, by their places, the bounds they had where only
    // some of their texels changed.
    void addComeBackDamage();
    // Compares an item drawn in both frames with its record, drawn at `wasLevel`, adds what it
    // changed and writes the record, and `placed` with it, again where it changed; the bounds it
    // had where only some of its texels changed, which are wanted if it also changed places in
    // the order. An item not `remade` is the one the record was noted from: only its effect's
    // uniforms may differ.
    std::optional<PixelBox> trackKept(const DrawItem& item, Placed& placed, std::size_t level, std::size_t wasLevel,
        bool remade, bool timeMoved, double time, double since);
    // Whether the effect of an item drawn from its record as it was, not made again, shows what
    // it showed: its uniforms as the record has them, and its output held from `since` to `time`.
    // Most such items' checks end here, without a call.
    bool effectHeld(std::uint32_t slot, bool timeMoved, double time, double since) const;
    // Whether the effect of the record in `slot`, if any, still has the uniforms it was noted with.
    bool uniformsHold(std::uint32_t slot) const;
    // Adds what items that changed places in the drawing order may have changed.
    void addReorderDamage();
    // Sets the kept layers up for this frame's items below each depth; whether they are the
    // layers of the last frame's depths.
    bool keepLayers(std::span<const double> depths, const DrawList& items, const Grid& grid);
    // The first kept layer that holds the item at this place in the order of this frame or the
    // last one; the count of layers when none does.
    std::size_t levelOf(std::size_t index, bool lastFrame) const;
    // Adds what a drawn item may have changed; to the damage of the kept layers from `level` up
    // too, which hold it.
    void addDamage(const Record& record, std::size_t level);
    void addDamage(const PixelBox& box, std::size_t level);
    // The times an item's effect output is known to hold between: from `from` up to (not at) `until`.
    struct EffectHold {
        double from = 0;
        double until = 0;
        bool holds(double time) const { return time >= from && time < until; }
    };
    // Adds what an item's effect changed from `since` to `time`, unless `hold` says its output
    // held over both; then notes in `hold` how long it holds from `time`.
    void addEffectDamage(const DrawItem& item, const PixelBox& bounds, double time, double since, std::size_t level,
        EffectHold& hold);
    // How an item's texels lie over the pixels it covered last frame: the pixel that shows texel
    // (column, row) of its texture now showed texel (column + columns, row + rows) of the last
    // one. `home` is its map less the whole pixels (right, down) of its translation that it moved
    // by, or all of it when it stands where it did.
    struct TexelShift {
        int columns = 0;
        int rows = 0;
        int right = 0;
        int down = 0;
        Affine home;
    };
    // None unless the item stands where it did, or moved by whole texels so exactly that each
    // pixel shows the texel the pixel as far back showed (the translations, and the edges less
    // them, are multiples of 1/256 and small) and covers at least a few `pixels`. Placed so
    // exactly, it is homed whether it moved or not: it changes the same pixels wherever it stands.
    static std::optional<TexelShift> texelShift(const DrawItem& item, const Affine& was, long long pixels);
    // Whether each pixel the item covers now or covered at `was` shows, as drawn, the texel the
    // shift says it showed; one covered at only one of the two places lies off the other's texels.
    static bool showsShiftedTexels(const DrawItem& item, const Affine& was, const TexelShift& shift);
    // Where an item that only moved, or shows another texture of the same size, or both, draws
    // other texels; false, adding nothing, when it did not move by whole texels.
    bool addTexelDamage(const DrawItem& item, const Record& now, const Record& was, std::size_t level);
    // The pixels whose texels differ into boxes, relative to the whole pixels the shift takes
    // off; they may reach past the art. A pixel off a texture's texels counts as a clear texel.
    static void findTexelDamage(const DrawItem& item, const Texture& now, const Texture& was, const TexelShift& shift,
        std::vector<PixelBox>& boxes);
    // Adds what lies within reach of the damage.
    void widenDamage(int reach);
    // Runs the post effect over the damage; with `kept`, m_post held the last frame's output, and
    // the damage becomes the pixels whose output changed.
    void runPostEffect(const PostEffect& post, const PostEffectContext& context, bool kept);
    void paint(std::span<const PixelBox> boxes, const DrawList& items, Pixel background, double time);
    // Items first ... end - 1 onto `into` inside the boxes, over the background when given.
    void paintItems(Image& into, std::span<const PixelBox> boxes, const DrawList& items, std::size_t first,
        std::size_t end, const Pixel* background, double time);

    Image m_art;
    Image m_post;
    // m_art, or m_post after a post effect.
    const Image* m_shown = nullptr;
    std::optional<Shown> m_lastArt;
    // The records of drawn items by slot, in three arrays read apart: a record stays in its slot
    // while its node is drawn, so that an item drawn as in the last frame writes nothing.
    std::vector<Drawn> m_records;
    // The art in bands of rows and in cells of columns (64 at most, of 32 pixels or more): painting
    // tells by them, before any box is looked at, that most items meet no damage.
    struct Cells {
        static constexpr int bandRows = 32;
        int width = 0;
        int shift = 5;
        explicit Cells(int artWidth)
            : width(artWidth)
        {
            while (((width - 1) >> shift) >= 64)
                ++shift;
        }
        // The cells the columns [left, right) meet, as bits.
        std::uint64_t of(int left, int right) const
        {
            int first = std::max(left, 0) >> shift;
            int last = (std::min(right, width) - 1) >> shift;
            return first > last ? 0 : (~std::uint64_t(0) >> (63 - last)) & (~std::uint64_t(0) << first);
        }
    };
    // The art pixels a record's item covered, the bands [firstBand, endBand) and cells they meet,
    // and whether it has parts.
    struct Cover {
        PixelBox bounds;
        std::uint64_t cells = 0;
        std::uint16_t firstBand = 0;
        std::uint16_t endBand = 0;
        bool turned = false;
    };
    std::vector<Cover> m_recordCovers;
    std::vector<DrawnExtras> m_recordExtras;
    std::vector<std::uint32_t> m_freeSlots;
    // With the bands and the run of cells its record's cover meets: painting tells most items
    // apart from the damage by these, read in drawing order, without their records.
    struct Placed {
        std::uint32_t slot = 0;
        std::uint16_t firstBand = 0;
        std::uint16_t endBand = 0;
        std::uint8_t firstCell = 0;
        std::uint8_t lastCell = 0;
        Placed() = default;
        Placed(std::uint32_t slot, const Cover& cover)
            : slot(slot)
            , firstBand(cover.firstBand)
            , endBand(cover.endBand)
            , firstCell(std::uint8_t(cover.cells ? std::countr_zero(cover.cells) : 0))
            , lastCell(std::uint8_t(cover.cells ? 63 - std::countl_zero(cover.cells) : 0))
        {
        }
        std::uint64_t cells() const { return (~std::uint64_t(0) >> (63 - lastCell)) & (~std::uint64_t(0) << firstCell); }
    };
    // The slots of the last frame's items and this one's, in drawing order.
    std::vector<Placed> m_drawnSlots;
    std::vector<Placed> m_drawingSlots;
    // Their nodes, in the same order: finding where an item was drawn reads these, not records.
    std::vector<const Node*> m_drawnNodes;
    std::vector<const Node*> m_drawingNodes;
    std::unique_ptr<Noted> m_noted;
    // What the kept list of items was made from, and the latest revision of nodes it shows.
    struct Listing {
        const Node* root = nullptr;
        Affine toArt;
        bool placeRoot = false;
        std::uint64_t revision = 0;
    };
    std::optional<Listing> m_listing;
    // Places in the list: of the items with an effect, and of those and the items made again,
    // rising, each with whether it was made again.
    std::vector<std::uint32_t> m_effectItems;
    // The last frame's, and which of the places a reshaped list moved had an effect.
    std::vector<std::uint32_t> m_lastEffectItems;
    std::vector<std::uint8_t> m_hadEffect;
    struct Tracked {
        std::uint32_t place = 0;
        bool remade = false;
    };
    std::vector<Tracked> m_trackedItems;
    NodeIndex m_drawnIndex;
    std::vector<bool> m_matched;
    // Items drawn in both frames: their places in this frame's order and in the last one's.
    struct Kept {
        std::uint32_t now = 0;
        std::uint32_t was = 0;
    };
    std::vector<Kept> m_kept;
    // Kept items whose record was written again although only some of their texels changed, by
    // their index in m_kept (by their places, in a reshaped list), with the bounds they had: where they were is wanted if they changed
    // places in the order. Any other record written again covers where it was, or its old place
    // is damaged whole already.
    struct MovedFrom {
        std::size_t kept = 0;
        PixelBox bounds;
    };
    std::vector<MovedFrom> m_movedFrom;
    // The slots and nodes of the items of the last list that a reshaped one changed; the old places of
    // those that went or came back.
    std::vector<Placed> m_windowSlots;
    std::vector<const Node*> m_windowNodes;
    std::vector<std::uint32_t> m_goneBefore;
    // A free slot for a record, the arrays grown when none is.
    std::uint32_t takeSlot();
    Record recordAt(std::uint32_t slot) const;
    // The slot of an item that went, freed, and where it was drawn (at `level`) damaged.
    void releaseSlot(std::uint32_t slot, std::size_t level);
    // The longest runs of kept items in their old order: the last item of the shortest run of
    // each length, and each item's predecessor in its run.
    std::vector<std::size_t> m_runEnds;
    std::vector<std::optional<std::size_t>> m_runBefore;
    std::vector<bool> m_inRun;
    // The damage boxes that meet each band of rows of the art, by index.
    std::vector<std::vector<std::uint32_t>> m_bandBoxes;
    // The cells of columns each band's damage boxes meet, as bits.
    std::vector<std::uint64_t> m_bandCells;
    // The boxes the item being painted meets, and by box the last item that met it.
    std::vector<PixelBox> m_itemBoxes;
    std::vector<std::uint32_t> m_boxItems;
    std::vector<Rect> m_effectChanges;
    // The art pixels that showing one texture after another changes, for an item placed so (less
    // whole pixels it moved by) and moved by so many texels, by the textures' serials; the least
    // recently used gives way.
    struct TexelChange {
        std::uint64_t now = 0;
        std::uint64_t was = 0;
        Affine toTarget;
        Rect rect;
        int columns = 0;
        int rows = 0;
        std::vector<PixelBox> boxes;
        std::uint64_t used = 0;
    };
    static constexpr std::size_t maxTexelChanges = 128;
    std::vector<TexelChange> m_texelChanges;
    std::uint64_t m_texelChangeUses = 0;
    Damage m_damage;
    // The background and the items below one of the scene's kept depths, composited alone;
    // what of it changed this frame; how many items lie below the depth in this frame and the
    // last. From the lowest depth up.
    struct KeptLayer {
        double depth = 0;
        Image image;
        Damage damage;
        std::size_t count = 0;
        std::size_t lastCount = 0;
    };
    std::vector<KeptLayer> m_layers;
    // The images of layers a frame no longer keeps, for the next that keeps more: a scene whose
    // kept depths come and go (a weather grade that holds still only between fades) would
    // otherwise give back and take anew a view-sized buffer each time, which the allocator then
    // tends to keep from the system in pieces.
    std::vector<Image> m_spareLayerImages;
    std::size_t m_layerImagesMade = 0;
    // The scene's depths, rising, each once.
    std::vector<double> m_depths;
    std::vector<PixelBox> m_widened;
    // The post effect's regions, and what they held before it ran; the art painted for it.
    std::vector<PixelBox> m_postRegions;
    std::vector<PixelBox> m_painted;
    std::vector<std::uint8_t> m_postBefore;
    // Per tile of the damage grid, whether the post effect's output changed.
    std::vector<unsigned char> m_postChanged;
    std::vector<PixelBox> m_deviceDamage;
    // Where the last frame went, to know whether the next target still shows it.
    DeviceBuffer m_lastTarget;
    int m_lastZoom = 0;
    Shift m_lastShift;
    std::unique_ptr<Workspace> m_workspace;
};

}
