#include "platform/stage/Renderer.h"

#include "platform/stage/Compositor.h"
#include "platform/stage/DrawList.h"
#include "platform/stage/Scene.h"
#include "platform/stage/SameBits.h"
#include "platform/stage/ShownArt.h"
#include "platform/stage/Upscaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

namespace dioravel {

namespace {

// Textures up to this many texels are held from one frame to the next to be compared.
constexpr long long maxComparedTexels = 256 * 256;
// A sprite that covers fewer pixels is drawn again at both its places when it moves: its few
// tiles cost less than finding which of its texels changed.
constexpr long long minComparedMovePixels = 512;

}

struct Renderer::Workspace {
    std::vector<DrawItem> items;
    Compositor compositor;
};

// 160 bytes on a 32-byte boundary: an unchanged item's check reads two or three cache lines of
// records laid side by side, and nothing else of the record.
struct alignas(32) Renderer::Drawn {
    const Node* node = nullptr;
    // Textures by serial, 0 for none.
    std::uint64_t texture = 0;
    // The texture the node's own hold kept in the extras points to, while it has one.
    const Texture* held = nullptr;
    const Effect* effect = nullptr;
    Affine toTarget;
    Rect rect;
    Color color;
    double colorBlendFactor = 0;
    BlendMode blendMode = BlendMode::alpha;
    std::uint8_t alpha = 0;
    bool hasAttributes = false;

    // Whether noting the item after this record would give this record again: most items of a
    // frame are drawn just as in the last one, and their records are then kept as they are.
    bool records(const DrawnExtras& extras, const DrawItem& item) const;
};

struct Renderer::DrawnExtras {
    // For a rotated quad, the boxes along its bands of rows that hold what it may change.
    std::vector<PixelBox> parts;
    std::vector<float> attributes;
    std::uint64_t uniforms = 0;
    // The times its effect's output is known to hold between, as the record has it.
    EffectHold hold;
    // A small nearest texture drawn upright without effect, held until the next frame.
    TexturePtr texels;
    // The node's own hold on its texture, where it has one, kept with the record: while it is,
    // the texture is known again by its address alone.
    TexturePtr holding;
};

struct Renderer::Noted {
    Drawn drawn;
    Cover cover;
    DrawnExtras extras;
};

struct Renderer::Record {
    const Drawn* drawn = nullptr;
    const PixelBox* bounds = nullptr;
    const DrawnExtras* extras = nullptr;

    // With what the same node drew last frame into a picture of the same size, whose pixels are
    // taken again when it stands and covers where it did.
    static void note(const DrawItem& item, int width, int height, const Record* last, Drawn& drawn, Cover& cover,
        DrawnExtras& extras)
    {
        PixelBox& bounds = cover.bounds;
        const Quad& quad = item.quad;
        std::uint64_t serial = quad.texture ? quad.texture->serial() : 0;
        if (last && last->drawn->texture == serial && (last->drawn->effect != nullptr) == (quad.effect != nullptr)
            && sameBits(last->drawn->toTarget, item.toTarget) && sameBits(last->drawn->rect, quad.rect)) {
            bounds = *last->bounds;
            extras.parts.assign(last->extras->parts.begin(), last->extras->parts.end());
        } else {
            bounds = Compositor::bounds(item, width, height);
            extras.parts.clear();
            Compositor::boundsParts(item, bounds, extras.parts);
        }
        drawn.node = item.node;
        drawn.rect = quad.rect;
        drawn.texture = serial;
        drawn.color = quad.color;
        drawn.colorBlendFactor = quad.colorBlendFactor;
        drawn.blendMode = quad.blendMode;
        drawn.effect = quad.effect;
        drawn.hasAttributes = !quad.attributes.empty();
        drawn.toTarget = item.toTarget;
        drawn.alpha = item.alpha;
        extras.uniforms = quad.effect ? quad.effect->uniforms.revision() : 0;
        extras.hold = {};
        extras.attributes.assign(quad.attributes.begin(), quad.attributes.end());
        const TexturePtr* held = heldTexels(item, extras.parts.empty());
        extras.texels = held ? *held : nullptr;
        const TexturePtr* holder = holderOf(quad);
        extras.holding = holder ? *holder : nullptr;
        drawn.held = extras.holding.get();
        cover.turned = !extras.parts.empty();
    }

    // The node's own hold on the quad's texture, when it has one. The quad was just made from it:
    // the hold is not read again, its line being cold by now.
    static const TexturePtr* holderOf(const Quad& quad) { return quad.texture ? quad.heldTexture : nullptr; }

    // The node's hold on the item's texture when it is one whose texels are kept to be compared
    // with the next frame's: small, nearest, drawn upright (whole, without parts) and without effect.
    static const TexturePtr* heldTexels(const DrawItem& item, bool whole)
    {
        const Quad& quad = item.quad;
        if (holderOf(quad) && !quad.effect && whole && item.toTarget.isAxisAligned() && quad.texture->filtering() == Filtering::nearest
            && (long long)quad.texture->width() * quad.texture->height() <= maxComparedTexels)
            return quad.heldTexture;
        return nullptr;
    }

    static bool sameAttributes(std::span<const float> a, std::span<const float> b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](float x, float y) { return sameBits(x, y); });
    }

    std::span<const PixelBox> parts() const { return extras->parts; }

    // Draws what the other drew but for its texels, of a texture of the same size, or its place.
    bool differsInTexelsOrPlaceFrom(const Record& other) const
    {
        const TexturePtr& texels = extras->texels;
        const TexturePtr& otherTexels = other.extras->texels;
        bool stands = sameBits(drawn->toTarget.tx, other.drawn->toTarget.tx) && sameBits(drawn->toTarget.ty, other.drawn->toTarget.ty);
        return texels && otherTexels && texels->width() == otherTexels->width() && texels->height() == otherTexels->height()
            && (stands || drawn->texture == other.drawn->texture) && drawsAlike(other);
    }

    // Draws the same pixels, effects at the same time aside.
    bool looksAs(const Record& other) const
    {
        return *bounds == *other.bounds && drawn->texture == other.drawn->texture && sameBits(drawn->toTarget.tx, other.drawn->toTarget.tx)
            && sameBits(drawn->toTarget.ty, other.drawn->toTarget.ty) && drawsAlike(other);
    }

    // Draws the same but perhaps for its texture, bounds and place.
    bool drawsAlike(const Record& other) const
    {
        const Drawn& a = *drawn;
        const Drawn& b = *other.drawn;
        return sameBits(a.rect, b.rect) && sameBits(a.color, b.color) && sameBits(a.colorBlendFactor, b.colorBlendFactor)
            && a.blendMode == b.blendMode && a.effect == b.effect && extras->uniforms == other.extras->uniforms
            && sameAttributes(extras->attributes, other.extras->attributes) && sameBits(a.toTarget.a, b.toTarget.a)
            && sameBits(a.toTarget.b, b.toTarget.b) && sameBits(a.toTarget.c, b.toTarget.c) && sameBits(a.toTarget.d, b.toTarget.d)
            && a.alpha == b.alpha;
    }
};

bool Renderer::Drawn::records(const DrawnExtras& extras, const DrawItem& item) const
{
    const Quad& quad = item.quad;
    if (node != item.node || alpha != item.alpha || blendMode != quad.blendMode || effect != quad.effect || !sameBits(toTarget, item.toTarget)
        || !sameBits(rect, quad.rect) || !sameBits(color, quad.color) || !sameBits(colorBlendFactor, quad.colorBlendFactor)
        || hasAttributes != !quad.attributes.empty())
        return false;
    // Effects and attributes are few: only their items read the extras.
    if ((effect && extras.uniforms != effect->uniforms.revision()) || (hasAttributes && !Record::sameAttributes(extras.attributes, quad.attributes)))
        return false;
    // The same texture held again by the node gives the same texels to keep, all else being
    // the same; a texture the node does not hold is known by its serial, and none is kept.
    const TexturePtr* holder = Record::holderOf(quad);
    if (held)
        return holder && quad.texture == held;
    return !holder && texture == (quad.texture ? quad.texture->serial() : 0);
}

// What a render shows: device pixel (i, j) lies at scene point
// (left + (i + 0.5) / zoom, top - (j + 0.5) / zoom).
struct Renderer::View {
    double left = 0;
    double top = 0;
    int zoom = 1;
    // A scene brings its background and post effect; a node subtree brings neither.
    const Scene* scene = nullptr;
    bool placeRoot = false;
    // A view keeps art pixels on whole scene units, so that what stands on them stays put as
    // the view moves; an image starts its art pixels at its own edge.
    bool onSceneGrid = true;
};

namespace {

// The art buffer under a view: art pixel (c, r) covers scene [originX + c, originX + c + 1) x
// (originTop - r - 1, originTop - r]. The view's offset inside its first art pixel, in device
// pixels rounded half up, is the shift: device pixel i then shows art column (i + shift) / zoom
// exactly as the pixel centre rule says.
std::pair<double, int> alignStart(double start, int zoom)
{
    double origin = std::floor(start);
    // Truncation after adding a half: rounds the device offset half up.
    auto shift = int(std::floor((start - origin) * zoom + 0.5));
    if (shift >= zoom) {
        origin += 1;
        shift -= zoom;
    }
    return { origin, shift };
}

}

Renderer::Grid Renderer::gridFor(double left, double top, int width, int height, int zoom, bool onSceneGrid)
{
    Grid grid;
    grid.originX = left;
    grid.originTop = top;
    if (onSceneGrid) {
        std::tie(grid.originX, grid.shift.x) = alignStart(left, zoom);
        // Rows count down from the top: align the negated top the same way.
        double negatedTop;
        std::tie(negatedTop, grid.shift.y) = alignStart(-top, zoom);
        grid.originTop = -negatedTop;
    }
    grid.width = (width - 1 + grid.shift.x) / zoom + 1;
    grid.height = (height - 1 + grid.shift.y) / zoom + 1;
    return grid;
}

namespace {

Result<void> checkView(int width, int height, int zoom)
{
    if (width <= 0 || height <= 0 || width > Renderer::maxSide || height > Renderer::maxSide)
        return Error { "render size " + std::to_string(width) + "x" + std::to_string(height) + " is outside 1..." + std::to_string(Renderer::maxSide) };
    if (zoom < 1 || zoom > Renderer::maxZoom)
        return Error { "render zoom " + std::to_string(zoom) + " is outside 1..." + std::to_string(Renderer::maxZoom) };
    return {};
}

Result<void> checkTarget(const DeviceBuffer& target, int zoom)
{
    if (auto checked = checkView(target.width, target.height, zoom); !checked)
        return checked;
    if (!target.pixels || target.stride < std::size_t(target.width) * 4)
        return Error { "render target has no pixels or a stride shorter than its rows" };
    return {};
}

void fill(Image& image, const PixelBox& box, Pixel pixel)
{
    if (box.isEmpty())
        return;
    // The first row pixel by pixel, the others copied from it whole.
    std::uint8_t bytes[4] = { pixel.r, pixel.g, pixel.b, pixel.a };
    std::uint8_t* first = image.pixel(box.left, box.top);
    for (int column = box.left; column < box.right; ++column)
        std::copy_n(bytes, 4, first + std::ptrdiff_t(column - box.left) * 4);
    for (int row = box.top + 1; row < box.bottom; ++row)
        std::memcpy(image.pixel(box.left, row), first, std::size_t(box.width()) * 4);
}

DeviceBuffer bufferOf(Image& image)
{
    return { image.pixels.data(), image.width, image.height, std::size_t(image.width) * 4, PixelOrder::rgba };
}

}

Renderer::Renderer() : m_noted(std::make_unique<Noted>()), m_workspace(std::make_unique<Workspace>()) { }
Renderer::~Renderer() = default;

Result<Renderer::Shift> Renderer::compose(const Node& root, const View& view, const std::optional<RenderFilter>& filter,
    int width, int height, bool incremental)
{
    if (auto checked = checkView(width, height, view.zoom); !checked)
        return checked.error();
    Grid grid = gridFor(view.left, view.top, width, height, view.zoom, view.onSceneGrid);
    if (m_art.width != grid.width || m_art.height != grid.height) {
        m_art.width = grid.width;
        m_art.height = grid.height;
        m_art.pixels.resize(std::size_t(grid.width) * std::size_t(grid.height) * 4);
    }

    const Scene* home = view.scene ? view.scene : root.scene();
    double time = home ? home->elapsedTime() : 0;
    Pixel background = view.scene ? view.scene->backgroundColor.premultiplied() : Pixel {};
    const PostEffect* post = view.scene && view.scene->postEffect && view.scene->postEffect->function
        ? view.scene->postEffect.get() : nullptr;
    Shown shown { &root, grid, time, background, post, post ? post->uniforms.revision() : 0 };
    const Shown* last = m_lastArt ? &*m_lastArt : nullptr;
    bool continues = incremental && !filter && last && last->root == &root && sameBits(last->grid.originX, grid.originX)
        && sameBits(last->grid.originTop, grid.originTop) && last->grid.shift == grid.shift && last->grid.width == grid.width
        && last->grid.height == grid.height && last->background == background && last->postEffect == post
        && last->postUniforms == shown.postUniforms;

    Affine toArt { 1, 0, 0, -1, -grid.originX, grid.originTop };
    auto& items = m_workspace->items;
    collectDrawItems(root, view.placeRoot, toArt, filter && filter->keep ? &*filter : nullptr, items);
    // A filtered render keeps no layer: it shows only part of the scene.
    bool layersHold = keepLayers(view.scene && !filter ? std::span<const double>(view.scene->keptBelowDepths) : std::span<const double>(), items, grid);
    m_damage.reset(grid.width, grid.height);
    double since = continues ? last->time : time;
    track(items, time, continues, since);
    if (!continues)
        m_damage.addAll();
    if (!continues || !layersHold) {
        for (KeptLayer& layer : m_layers)
            layer.damage.addAll();
    }
    // A filtered render leaves the art showing part of the scene: the next frame starts afresh.
    if (filter)
        m_lastArt.reset();
    else
        m_lastArt = shown;

    paint(m_damage.boxes(), items, background, time);
    m_shown = &m_art;
    if (post) {
        std::span<const PixelBox> painted = m_damage.boxes();
        m_painted.assign(painted.begin(), painted.end());
        // The art keeps what did not change. An effect of time or the view redraws all of it,
        // unless its time stood still; the changes reach as far as the effect reads around them.
        bool timeStill = continues && post->timeChanges && !post->timeChanges(since, time);
        if (post->dependsOnTimeOrCamera && !timeStill)
            m_damage.addAll();
        else if (post->reach > 0)
            widenDamage(post->reach);
        if (m_post.width != m_art.width || m_post.height != m_art.height) {
            m_post.width = m_art.width;
            m_post.height = m_art.height;
            m_post.pixels.resize(m_art.pixels.size());
        }
        double extentX = double(width) / view.zoom;
        double extentY = double(height) / view.zoom;
        std::span<const PixelBox> regions = m_damage.boxes();
        m_postRegions.assign(regions.begin(), regions.end());
        PostEffectContext context { time, grid.originX, grid.originTop, { view.left, view.top - extentY, extentX, extentY },
            post->uniforms, m_postRegions, continues };
        context.sourceChanges = m_painted;
        if (!m_postRegions.empty())
            runPostEffect(*post, context, continues);
        m_shown = &m_post;
    }
    return grid.shift;
}

void Renderer::runPostEffect(const PostEffect& post, const PostEffectContext& context, bool kept)
{
    if (!kept) {
        post.function(context, m_art, m_post);
        return;
    }
    if (post.marksChanges) {
        m_damage.reset(m_post.width, m_post.height);
        PostEffectContext marking = context;
        marking.changes = &m_damage;
        post.function(marking, m_art, m_post);
        return;
    }
    // An effect of time rewrites every pixel at each of its steps, most of them with what they
    // held: only the tiles whose output changed are shown again.
    std::size_t bytes = 0;
    for (const PixelBox& box : m_postRegions)
        bytes += std::size_t(box.area()) * 4;
    if (m_postBefore.size() < bytes)
        m_postBefore.resize(bytes);
    std::uint8_t* saved = m_postBefore.data();
    for (const PixelBox& box : m_postRegions) {
        auto rowBytes = std::size_t(box.width()) * 4;
        for (int row = box.top; row < box.bottom; ++row, saved += rowBytes)
            std::memcpy(saved, m_post.pixel(box.left, row), rowBytes);
    }
    post.function(context, m_art, m_post);

    constexpr int side = Damage::tileSide;
    static_assert(side * 4 == 2 * sizeof(std::uint64_t), "a tile of a row is read as two words");
    const int columns = (m_post.width + side - 1) / side;
    m_postChanged.assign(std::size_t(columns) * std::size_t((m_post.height + side - 1) / side), 0);
    saved = m_postBefore.data();
    for (const PixelBox& box : m_postRegions) {
        auto rowBytes = std::size_t(box.width()) * 4;
        for (int row = box.top; row < box.bottom; ++row, saved += rowBytes) {
            const std::uint8_t* now = m_post.pixel(box.left, row);
            if (std::memcmp(now, saved, rowBytes) == 0)
                continue;
            unsigned char* changed = m_postChanged.data() + std::size_t(row / side) * std::size_t(columns);
            // Whole tiles in one loop; the part tiles at the box's ends, if any, apart.
            int first = (box.left + side - 1) / side;
            int end = box.right / side;
            auto part = [&](int left, int right) {
                if (left < right && std::memcmp(now + std::size_t(left - box.left) * 4, saved + std::size_t(left - box.left) * 4,
                                        std::size_t(right - left) * 4) != 0)
                    changed[left / side] = 1;
            };
            part(box.left, std::min(box.right, first * side));
            const std::uint8_t* tileNow = now + std::size_t(first * side - box.left) * 4;
            const std::uint8_t* tileWas = saved + std::size_t(first * side - box.left) * 4;
            for (int column = first; column < end; ++column, tileNow += side * 4, tileWas += side * 4) {
                std::uint64_t a[2], b[2];
                std::memcpy(a, tileNow, sizeof a);
                std::memcpy(b, tileWas, sizeof b);
                changed[column] |= ((a[0] ^ b[0]) | (a[1] ^ b[1])) != 0;
            }
            part(std::max(box.left, end * side), box.right);
        }
    }
    // Runs of changed tiles along each row of tiles.
    m_damage.reset(m_post.width, m_post.height);
    for (std::size_t at = 0, tileRow = 0; at < m_postChanged.size(); at += std::size_t(columns), ++tileRow) {
        const unsigned char* changed = m_postChanged.data() + at;
        for (int column = 0; column < columns;) {
            if (!changed[column]) {
                ++column;
                continue;
            }
            int end = column + 1;
            while (end < columns && changed[end])
                ++end;
            int top = int(tileRow) * side;
            m_damage.add({ column * side, top, end * side, top + side });
            column = end;
        }
    }
}

bool Renderer::keepLayers(std::span<const double> sceneDepths, const std::vector<DrawItem>& items, const Grid& grid)
{
    std::vector<double>& depths = m_depths;
    depths.assign(sceneDepths.begin(), sceneDepths.end());
    std::sort(depths.begin(), depths.end());
    depths.erase(std::unique(depths.begin(), depths.end()), depths.end());
    bool same = depths.size() == m_layers.size()
        && std::equal(depths.begin(), depths.end(), m_layers.begin(), [](double depth, const KeptLayer& layer) { return sameBits(depth, layer.depth); });
    // Layers no longer wanted leave their images for those wanted again.
    while (m_layers.size() > depths.size()) {
        m_spareLayerImages.push_back(std::move(m_layers.back().image));
        m_layers.pop_back();
    }
    while (m_layers.size() < depths.size()) {
        m_layers.emplace_back();
        if (m_spareLayerImages.empty()) {
            ++m_layerImagesMade;
            continue;
        }
        m_layers.back().image = std::move(m_spareLayerImages.back());
        m_spareLayerImages.pop_back();
    }
    for (std::size_t k = 0; k < depths.size(); ++k) {
        KeptLayer& layer = m_layers[k];
        layer.depth = depths[k];
        layer.lastCount = layer.count;
        layer.count = std::size_t(std::partition_point(items.begin(), items.end(), [&](const DrawItem& item) { return item.z < layer.depth; })
            - items.begin());
        if (layer.image.width != grid.width || layer.image.height != grid.height) {
            layer.image.width = grid.width;
            layer.image.height = grid.height;
            layer.image.pixels.resize(m_art.pixels.size());
        }
        layer.damage.reset(grid.width, grid.height);
    }
    return same;
}

std::size_t Renderer::levelOf(std::size_t index, bool lastFrame) const
{
    std::size_t level = 0;
    while (level < m_layers.size() && index >= (lastFrame ? m_layers[level].lastCount : m_layers[level].count))
        ++level;
    return level;
}

void Renderer::widenDamage(int reach)
{
    std::span<const PixelBox> boxes = m_damage.boxes();
    m_widened.assign(boxes.begin(), boxes.end());
    for (const PixelBox& box : m_widened)
        m_damage.add({ box.left - reach, box.top - reach, box.right + reach, box.bottom + reach });
}

std::uint32_t Renderer::takeSlot()
{
    if (!m_freeSlots.empty()) {
        std::uint32_t slot = m_freeSlots.back();
        m_freeSlots.pop_back();
        return slot;
    }
    auto slot = std::uint32_t(m_records.size());
    m_records.emplace_back();
    m_recordCovers.emplace_back();
    m_recordExtras.emplace_back();
    return slot;
}

Renderer::Record Renderer::recordAt(std::uint32_t slot) const
{
    return { &m_records[slot], &m_recordCovers[slot].bounds, &m_recordExtras[slot] };
}

void Renderer::track(const std::vector<DrawItem>& items, double time, bool compare, double since)
{
    int width = m_art.width;
    int height = m_art.height;
    m_drawingSlots.resize(items.size());
    m_drawingNodes.resize(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        m_drawingNodes[i] = items[i].node;
    if (!compare) {
        // Every record is written again, in slots in drawing order; those left over hold nothing.
        std::size_t slots = std::max(m_records.size(), items.size());
        m_records.resize(slots);
        m_recordCovers.resize(slots);
        m_recordExtras.resize(slots);
        m_freeSlots.clear();
        for (std::size_t slot = slots; slot-- > items.size();) {
            m_records[slot] = {};
            m_recordExtras[slot] = {};
            m_freeSlots.push_back(std::uint32_t(slot));
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            m_drawingSlots[i] = std::uint32_t(i);
            Record::note(items[i], width, height, nullptr, m_records[i], m_recordCovers[i], m_recordExtras[i]);
        }
        std::swap(m_drawnSlots, m_drawingSlots);
        std::swap(m_drawnNodes, m_drawingNodes);
        return;
    }
    m_matched.assign(m_drawnSlots.size(), false);
    m_drawnIndex.clear();
    m_movedFrom.clear();
    bool timeMoved = !sameBits(time, since);
    m_kept.clear();
    // Most frames draw the same nodes in the same order, or with a few come or gone: each item is
    // looked for first as far from its last place as the one before it stood, then a little
    // further on (the ones between went), and among all only when not there. A node is drawn
    // once, so where it is found is its place.
    constexpr std::size_t wentAtOnce = 2;
    auto nodeAt = [&](std::size_t place) { return m_drawnNodes[place]; };
    auto drawnAt = [&](std::size_t place, const Node* node) { return place < m_drawnNodes.size() && nodeAt(place) == node; };
    // An item not found near its guess (most often one that came) is looked for along the whole
    // list the first few times in a frame, and after that through an index of it, which costs
    // more to make than a few looks along the list.
    constexpr std::size_t scannedAtMost = 8;
    std::size_t scanned = 0;
    // The records are cold in a frame that follows a rest. While one item is looked at, the
    // records of those some places on are asked for, where the last frame's order says they lie;
    // of nearer ones, whose records have come by then, the extras and the attributes too, where
    // they have an effect or attributes to compare.
    constexpr std::size_t recordsAhead = 16;
    constexpr std::size_t extrasAhead = 4;
    constexpr std::size_t attributesAhead = 2;
    auto slotAt = [&](std::size_t place) { return place < m_drawnSlots.size() ? std::optional(m_drawnSlots[place]) : std::nullopt; };
    auto askAhead = [&](std::size_t place) {
        if (auto slot = slotAt(place + recordsAhead))
            Node::prefetch(&m_records[*slot], sizeof(Drawn));
        if (auto slot = slotAt(place + extrasAhead); slot && (m_records[*slot].effect || m_records[*slot].hasAttributes))
            Node::prefetch(&m_recordExtras[*slot], sizeof(DrawnExtras));
        if (auto slot = slotAt(place + attributesAhead); slot && m_records[*slot].hasAttributes) {
            const std::vector<float>& attributes = m_recordExtras[*slot].attributes;
            Node::prefetch(attributes.data(), attributes.size() * sizeof(float));
        }
    };
    for (std::size_t place = 0; place < recordsAhead; ++place) {
        if (auto slot = slotAt(place))
            Node::prefetch(&m_records[*slot], sizeof(Drawn));
    }
    std::ptrdiff_t moved = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::optional<std::size_t> found;
        auto guess = std::size_t(std::ptrdiff_t(i) + moved);
        askAhead(guess);
        for (std::size_t went = 0; went <= wentAtOnce && !found; ++went) {
            if (drawnAt(guess + went, items[i].node)) {
                found = guess + went;
                moved += std::ptrdiff_t(went);
            }
        }
        if (!found) {
            if (scanned < scannedAtMost) {
                ++scanned;
                auto at = std::find(m_drawnNodes.begin(), m_drawnNodes.end(), items[i].node);
                if (at != m_drawnNodes.end())
                    found = std::size_t(at - m_drawnNodes.begin());
            } else {
                if (m_drawnIndex.isEmpty())
                    m_drawnIndex.assign(m_drawnNodes.size(), nodeAt);
                found = m_drawnIndex.find(items[i].node);
            }
            if (found)
                moved = std::ptrdiff_t(*found) - std::ptrdiff_t(i);
        }
        std::size_t level = levelOf(i, false);
        if (!found || m_matched[*found]) {
            // A slot no record of the last frame holds.
            std::uint32_t slot = takeSlot();
            m_drawingSlots[i] = slot;
            Record::note(items[i], width, height, nullptr, m_records[slot], m_recordCovers[slot], m_recordExtras[slot]);
            addDamage(recordAt(slot), level);
            continue;
        }
        std::size_t wasLevel = levelOf(*found, true);
        m_matched[*found] = true;
        std::uint32_t slot = m_drawnSlots[*found];
        m_drawingSlots[i] = slot;
        if (level == wasLevel && m_records[slot].records(m_recordExtras[slot], items[i])) {
            // The record stays as it is.
            m_kept.push_back({ std::uint32_t(i), std::uint32_t(*found) });
            const Drawn& kept = m_records[slot];
            if (kept.effect && timeMoved)
                addEffectDamage(items[i], m_recordCovers[slot].bounds, time, since, level, m_recordExtras[slot].hold);
            continue;
        }
        // Noted apart, compared with the last frame's record, then put in its place.
        Noted& noted = *m_noted;
        Record was = recordAt(slot);
        Record::note(items[i], width, height, &was, noted.drawn, noted.cover, noted.extras);
        Record now { &noted.drawn, &noted.cover.bounds, &noted.extras };
        m_kept.push_back({ std::uint32_t(i), std::uint32_t(*found) });
        // An item that passed a kept depth leaves one layer for another.
        if (level == wasLevel && !now.looksAs(was) && now.differsInTexelsOrPlaceFrom(was) && addTexelDamage(items[i], now, was, level)) {
            // Only where it shows other texels than it did.
            m_movedFrom.push_back({ m_kept.size() - 1, *was.bounds });
        } else if (!now.looksAs(was) || level != wasLevel) {
            addDamage(was, wasLevel);
            addDamage(now, level);
        } else if (now.drawn->effect && timeMoved) {
            addEffectDamage(items[i], *now.bounds, time, since, level, noted.extras.hold);
        }
        m_records[slot] = noted.drawn;
        m_recordCovers[slot] = noted.cover;
        DrawnExtras& extras = m_recordExtras[slot];
        extras.parts.swap(noted.extras.parts);
        extras.attributes.swap(noted.extras.attributes);
        extras.uniforms = noted.extras.uniforms;
        extras.hold = noted.extras.hold;
        extras.texels.swap(noted.extras.texels);
        extras.holding.swap(noted.extras.holding);
    }
    for (std::size_t j = 0; j < m_drawnSlots.size(); ++j) {
        if (m_matched[j])
            continue;
        std::uint32_t slot = m_drawnSlots[j];
        addDamage(recordAt(slot), levelOf(j, true));
        // Its textures are let go now, not when the slot is next taken.
        m_recordExtras[slot].texels = nullptr;
        m_recordExtras[slot].holding = nullptr;
        m_records[slot].held = nullptr;
        m_freeSlots.push_back(slot);
    }
    addReorderDamage();
    // The last frame's textures, swapped out, are let go.
    m_noted->extras.texels = nullptr;
    m_noted->extras.holding = nullptr;
    std::swap(m_drawnSlots, m_drawingSlots);
    std::swap(m_drawnNodes, m_drawingNodes);
}

void Renderer::addReorderDamage()
{
    // Two items that changed places in the order may now cover each other the other way round,
    // where both lie. The longest run of items still in their old order stays; every pair that
    // changed places holds one of the others, and where that one was and is covers the pair's
    // overlap then and now. Most frames keep every item in its old order: then all of them are
    // the run.
    if (std::is_sorted(m_kept.begin(), m_kept.end(), [](const Kept& a, const Kept& b) { return a.was < b.was; }))
        return;
    m_runEnds.clear();
    m_runBefore.assign(m_kept.size(), std::nullopt);
    for (std::size_t k = 0; k < m_kept.size(); ++k) {
        auto longer = std::lower_bound(m_runEnds.begin(), m_runEnds.end(), m_kept[k].was,
            [&](std::size_t end, std::size_t was) { return m_kept[end].was < was; });
        if (longer != m_runEnds.begin())
            m_runBefore[k] = *(longer - 1);
        if (longer == m_runEnds.end())
            m_runEnds.push_back(k);
        else
            *longer = k;
    }
    m_inRun.assign(m_kept.size(), false);
    for (std::optional<std::size_t> k = m_runEnds.back(); k; k = m_runBefore[*k])
        m_inRun[*k] = true;
    auto movedFrom = m_movedFrom.begin();
    for (std::size_t k = 0; k < m_kept.size(); ++k) {
        bool moved = movedFrom != m_movedFrom.end() && movedFrom->kept == k;
        if (moved)
            ++movedFrom;
        if (m_inRun[k])
            continue;
        // Where it was is where it is, but for a record written again: one that only moved has
        // its old bounds kept, and any other had its old place damaged whole as it was written.
        if (moved)
            addDamage((movedFrom - 1)->bounds, levelOf(m_kept[k].was, true));
        addDamage(recordAt(m_drawingSlots[m_kept[k].now]), levelOf(m_kept[k].now, false));
    }
}

void Renderer::addDamage(const Record& record, std::size_t level)
{
    if (record.parts().empty()) {
        addDamage(*record.bounds, level);
        return;
    }
    for (const PixelBox& part : record.parts())
        addDamage(part, level);
}

void Renderer::addDamage(const PixelBox& box, std::size_t level)
{
    m_damage.add(box);
    for (std::size_t k = level; k < m_layers.size(); ++k)
        m_layers[k].damage.add(box);
}

void Renderer::addEffectDamage(const DrawItem& item, const PixelBox& bounds, double time, double since, std::size_t level,
    EffectHold& hold)
{
    if (hold.holds(since) && hold.holds(time))
        return;
    const Quad& quad = item.quad;
    const Effect& effect = *quad.effect;
    TextureSampler sampler(quad.texture, quad.texture ? Pixel {} : quad.color.premultiplied());
    EffectContext context { time, sampler, effect.uniforms, quad.attributes };
    if (!effect.changes) {
        addDamage(bounds, level);
    } else {
        // What changed since a time whose output held until then is what changed since the
        // start of that hold, the time the effect was last asked about, whose workings it may
        // have kept.
        double before = hold.holds(since) ? hold.from : since;
        m_effectChanges.clear();
        effect.changes(context, before, m_effectChanges);
        for (const Rect& unit : m_effectChanges)
            addDamage(Compositor::partBounds(item, unit).intersected(bounds), level);
    }
    hold = effect.holdsUntil ? EffectHold { time, effect.holdsUntil(context) } : EffectHold {};
}

std::optional<Renderer::TexelShift> Renderer::texelShift(const DrawItem& item, const Affine& was, long long pixels)
{
    const Affine& map = item.toTarget;
    bool stands = sameBits(map.tx, was.tx) && sameBits(map.ty, was.ty);
    // Sums of multiples of 1/256 this small are exact: the pixel centres less the translation, and
    // the edges, are then the same numbers after a move by whole pixels, so each pixel shows what
    // the pixel as far back showed, wherever the item stands.
    constexpr double grid = 256;
    constexpr double farthest = 1 << 20;
    auto onGrid = [&](double value) { return std::abs(value) <= farthest && value * grid == std::floor(value * grid); };
    const Rect& rect = item.quad.rect;
    const Texture& texture = *item.quad.texture;
    if (!onGrid(map.tx) || !onGrid(map.ty) || !onGrid(was.tx) || !onGrid(was.ty) || !onGrid(map.a * rect.minX())
        || !onGrid(map.a * rect.maxX()) || !onGrid(map.d * rect.minY()) || !onGrid(map.d * rect.maxY())
        || std::abs(map.a) * rect.width > maxSide || std::abs(map.d) * rect.height > maxSide)
        return stands ? std::optional(TexelShift { 0, 0, 0, 0, map }) : std::nullopt;
    if (!stands && pixels < minComparedMovePixels)
        return std::nullopt;
    double right = map.tx - was.tx;
    double down = map.ty - was.ty;
    // Texel columns run right as u does, texel rows down as v does not.
    double columns = right * texture.width() / (map.a * rect.width);
    double rows = -down * texture.height() / (map.d * rect.height);
    if (right != std::floor(right) || down != std::floor(down) || columns != std::floor(columns) || rows != std::floor(rows)
        || std::abs(columns) >= texture.width() || std::abs(rows) >= texture.height())
        return std::nullopt;
    TexelShift shift { int(columns), int(rows), int(std::floor(map.tx)), int(std::floor(map.ty)), map };
    shift.home.tx -= shift.right;
    shift.home.ty -= shift.down;
    return shift;
}

namespace {

// Whether pixel i of one axis, covered now by texel now[i - firstNow] and last frame by texel
// was[i - firstWas] (each where given), showed the texel `shift` further on that it shows now, or
// lies off the texels (0 ... count - 1) of the place that does not cover it.
bool shiftedAlong(int firstNow, const std::vector<int>& now, int firstWas, const std::vector<int>& was, int shift, int count)
{
    auto inside = [&](int texel) { return texel >= 0 && texel < count; };
    int lastNow = firstNow + int(now.size());
    int lastWas = firstWas + int(was.size());
    for (int i = std::min(firstNow, firstWas); i < std::max(lastNow, lastWas); ++i) {
        bool coveredNow = i >= firstNow && i < lastNow;
        bool coveredThen = i >= firstWas && i < lastWas;
        int texelNow = coveredNow ? now[std::size_t(i - firstNow)] : 0;
        int texelThen = coveredThen ? was[std::size_t(i - firstWas)] : 0;
        if (coveredNow && coveredThen ? texelThen != texelNow + shift
                                      : coveredNow ? inside(texelNow + shift) : coveredThen && inside(texelThen - shift))
            return false;
    }
    return true;
}

}

bool Renderer::showsShiftedTexels(const DrawItem& item, const Affine& was, const TexelShift& shift)
{
    DrawItem before = item;
    before.toTarget = was;
    std::vector<int> columnsNow, rowsNow, columnsWas, rowsWas;
    auto now = Compositor::nearestTexels(item, columnsNow, rowsNow);
    auto then = Compositor::nearestTexels(before, columnsWas, rowsWas);
    const Texture& texture = *item.quad.texture;
    return now && then && shiftedAlong(now->left, columnsNow, then->left, columnsWas, shift.columns, texture.width())
        && shiftedAlong(now->top, rowsNow, then->top, rowsWas, shift.rows, texture.height());
}

bool Renderer::addTexelDamage(const DrawItem& item, const Record& now, const Record& was, std::size_t level)
{
    const Texture& nowTexels = *now.extras->texels;
    const Texture& wasTexels = *was.extras->texels;
    const Affine& wasPlace = was.drawn->toTarget;
    auto shift = texelShift(item, wasPlace, now.bounds->area());
    if (!shift)
        return false;
    // Animations show the same few textures over and over in one place, and drifting sprites step
    // by the same few texels: what one pair and step changes there is found once and kept.
    auto sameChange = [&](const TexelChange& change) {
        return change.now == nowTexels.serial() && change.was == wasTexels.serial() && change.columns == shift->columns
            && change.rows == shift->rows && sameBits(change.toTarget, shift->home) && sameBits(change.rect, item.quad.rect);
    };
    auto kept = std::find_if(m_texelChanges.begin(), m_texelChanges.end(), sameChange);
    if (kept == m_texelChanges.end()) {
        // The pixels moved along exactly, but whether each shows the texel the shift says is found
        // out as drawing finds it, once.
        bool stands = sameBits(item.toTarget.tx, wasPlace.tx) && sameBits(item.toTarget.ty, wasPlace.ty);
        if (!stands && !showsShiftedTexels(item, wasPlace, *shift))
            return false;
        if (m_texelChanges.size() < maxTexelChanges)
            kept = m_texelChanges.insert(m_texelChanges.end(), TexelChange {});
        else
            kept = std::min_element(m_texelChanges.begin(), m_texelChanges.end(),
                [](const TexelChange& a, const TexelChange& b) { return a.used < b.used; });
        *kept = { nowTexels.serial(), wasTexels.serial(), shift->home, item.quad.rect, shift->columns, shift->rows,
            std::move(kept->boxes), 0 };
        DrawItem home = item;
        home.toTarget = shift->home;
        findTexelDamage(home, nowTexels, wasTexels, *shift, kept->boxes);
    }
    kept->used = ++m_texelChangeUses;
    const PixelBox all { 0, 0, m_art.width, m_art.height };
    for (const PixelBox& box : kept->boxes) {
        PixelBox placed { box.left + shift->right, box.top + shift->down, box.right + shift->right, box.bottom + shift->down };
        if (PixelBox inside = placed.intersected(all); !inside.isEmpty())
            addDamage(inside, level);
    }
    return true;
}

void Renderer::findTexelDamage(const DrawItem& item, const Texture& now, const Texture& was, const TexelShift& shift,
    std::vector<PixelBox>& boxes)
{
    // Changed texels are gathered in bands of rows about this many pixels high, and those closer
    // than this many pixels along a band make one stretch: a few boxes of whole cache lines cost
    // less to draw and show than many small ones.
    constexpr double bandPixels = 8;
    constexpr double gapPixels = 16;
    const int width = now.width();
    const int height = now.height();
    const Rect& rect = item.quad.rect;
    // Truncated, held within the texture.
    auto texels = [](double pixels, int count, double extent) { return int(std::clamp(pixels * count / std::abs(extent), 1.0, double(count))); };
    const int bandRows = texels(bandPixels, height, item.toTarget.d * rect.height);
    const int texelGap = texels(gapPixels, width, item.toTarget.a * rect.width);
    boxes.clear();
    auto add = [&](int top, int bottom, int first, int last) {
        Rect unit { double(first) / width, double(height - bottom) / height, double(last - first + 1) / width, double(bottom - top) / height };
        boxes.push_back(Compositor::partBounds(item, unit));
    };
    // The texels of both places: those off the texture now lie where it covered last frame.
    const int firstColumn = std::min(0, -shift.columns);
    const int endColumn = std::max(width, width - shift.columns);
    const int endRow = std::max(height, height - shift.rows);
    const auto columns = std::size_t(endColumn - firstColumn);
    // A row of texels from firstColumn + offset on, clear off the texture, as words: comparing
    // two such lines is one plain loop the compiler widens, with no test of each texel's place.
    std::vector<std::uint32_t> nowLine(columns);
    std::vector<std::uint32_t> wasLine(columns);
    auto line = [&](const Texture& texture, int row, int offset, std::vector<std::uint32_t>& into) {
        std::fill(into.begin(), into.end(), 0);
        if (row < 0 || row >= texture.height())
            return;
        int from = std::max(firstColumn + offset, 0);
        int to = std::min(endColumn + offset, texture.width());
        if (from < to)
            std::memcpy(&into[std::size_t(from - firstColumn - offset)], texture.row(row) + std::ptrdiff_t(from) * 4,
                std::size_t(to - from) * 4);
    };
    std::vector<unsigned char> changed(columns);
    for (int top = std::min(0, -shift.rows); top < endRow; top += bandRows) {
        int bottom = std::min(endRow, top + bandRows);
        std::fill(changed.begin(), changed.end(), 0);
        for (int row = top; row < bottom; ++row) {
            int wasRow = row + shift.rows;
            if (shift.columns == 0 && row >= 0 && row < height && wasRow >= 0 && wasRow < height
                && std::memcmp(now.row(row), was.row(wasRow), std::size_t(width) * 4) == 0)
                continue;
            line(now, row, 0, nowLine);
            line(was, wasRow, shift.columns, wasLine);
            for (std::size_t k = 0; k < columns; ++k)
                changed[k] |= (nowLine[k] != wasLine[k]);
        }
        bool any = std::find(changed.begin(), changed.end(), 1) != changed.end();
        if (!any)
            continue;
        // Off the texture on the left, columns run below zero: none is before the first.
        const int none = firstColumn - 1;
        int first = none;
        int last = none;
        for (int column = firstColumn; column < endColumn; ++column) {
            if (!changed[std::size_t(column - firstColumn)])
                continue;
            if (first != none && column - last > texelGap) {
                add(top, bottom, first, last);
                first = none;
            }
            if (first == none)
                first = column;
            last = column;
        }
        add(top, bottom, first, last);
    }
}

void Renderer::paint(std::span<const PixelBox> boxes, const std::vector<DrawItem>& items, Pixel background, double time)
{
    // Each kept layer is brought up to date where what lies below its depth changed, over a copy
    // of the layer beneath it; the top one is shown wherever anything changed, with what lies
    // above drawn over it.
    const Image* beneath = nullptr;
    std::size_t first = 0;
    auto copy = [](const Image& from, Image& into, std::span<const PixelBox> boxes) {
        for (const PixelBox& box : boxes) {
            for (int row = box.top; row < box.bottom; ++row)
                std::memcpy(into.pixel(box.left, row), from.pixel(box.left, row), std::size_t(box.width()) * 4);
        }
    };
    for (KeptLayer& layer : m_layers) {
        std::span<const PixelBox> changed = layer.damage.boxes();
        if (beneath)
            copy(*beneath, layer.image, changed);
        paintItems(layer.image, changed, items, first, layer.count, beneath ? nullptr : &background, time);
        beneath = &layer.image;
        first = layer.count;
    }
    if (beneath)
        copy(*beneath, m_art, boxes);
    paintItems(m_art, boxes, items, first, items.size(), beneath ? nullptr : &background, time);
}

void Renderer::paintItems(Image& into, std::span<const PixelBox> boxes, const std::vector<DrawItem>& items, std::size_t first,
    std::size_t end, const Pixel* background, double time)
{
    // Rows per band of the index of boxes by rows.
    constexpr int bandRows = 32;
    Compositor& compositor = m_workspace->compositor;
    for (const PixelBox& box : background ? boxes : std::span<const PixelBox>()) {
        // A backdrop that hides the whole box makes the background fill pointless.
        if (first == end || !Compositor::coversOpaquely(items[first], box))
            fill(into, box, *background);
    }
    // Items in order, each onto the boxes it meets at once: the boxes do not overlap, so every
    // pixel still gets the items in order. Each item looks only at the boxes in its bands of rows.
    auto bands = std::size_t((into.height + bandRows - 1) / bandRows);
    if (m_bandBoxes.size() < bands)
        m_bandBoxes.resize(bands);
    for (std::size_t band = 0; band < bands; ++band)
        m_bandBoxes[band].clear();
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        for (int band = boxes[k].top / bandRows; band <= (boxes[k].bottom - 1) / bandRows; ++band)
            m_bandBoxes[std::size_t(band)].push_back(std::uint32_t(k));
    }
    for (std::size_t i = first; i < end; ++i) {
        std::uint32_t slot = m_drawnSlots[i];
        const Cover& cover = m_recordCovers[slot];
        PixelBox bounds = cover.bounds.intersected({ 0, 0, into.width, into.height });
        if (bounds.isEmpty())
            continue;
        m_itemBoxes.clear();
        for (int band = bounds.top / bandRows; band <= (bounds.bottom - 1) / bandRows; ++band) {
            for (std::uint32_t k : m_bandBoxes[std::size_t(band)]) {
                const PixelBox& box = boxes[k];
                // A box that spans several bands is met once, in the first band both share.
                if (box.intersects(bounds) && std::max(box.top, bounds.top) / bandRows == band)
                    m_itemBoxes.push_back(box);
            }
        }
        if (cover.turned)
            keepWithinParts(m_recordExtras[slot].parts, m_itemBoxes);
        if (!m_itemBoxes.empty())
            compositor.draw(items[i], into, time, m_itemBoxes);
    }
}

void Renderer::keepWithinParts(std::span<const PixelBox> parts, std::vector<PixelBox>& boxes)
{
    if (parts.empty())
        return;
    // The parts run down in bands of rows that do not overlap; each box meets those of its rows.
    m_partBoxes.clear();
    for (const PixelBox& box : boxes) {
        auto part = std::lower_bound(parts.begin(), parts.end(), box.top, [](const PixelBox& band, int top) { return band.bottom <= top; });
        for (; part != parts.end() && part->top < box.bottom; ++part) {
            PixelBox piece = box.intersected(*part);
            if (!piece.isEmpty())
                m_partBoxes.push_back(piece);
        }
    }
    boxes.swap(m_partBoxes);
}

Result<void> Renderer::render(const Scene& scene, const DeviceBuffer& target, int zoom, const std::optional<RenderFilter>& filter)
{
    if (auto checked = checkTarget(target, zoom); !checked)
        return checked;
    double extentX = double(target.width) / zoom;
    double extentY = double(target.height) / zoom;
    Point origin { -scene.anchorPoint.x * extentX, -scene.anchorPoint.y * extentY };
    if (auto camera = scene.camera.lock(); camera && camera->scene() == &scene) {
        Point centre;
        for (const Node* node = camera.get(); node != &scene; node = node->parent())
            centre = Affine::place(node->position, node->xScale, node->yScale, node->zRotation).apply(centre);
        origin = { centre.x - extentX / 2, centre.y - extentY / 2 };
    }
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y))
        return Error { "the view's place in the scene is not a finite number" };

    const DeviceBuffer& last = m_lastTarget;
    bool sameTarget = target.holdsLastFrame && target.pixels == last.pixels && target.width == last.width
        && target.height == last.height && target.stride == last.stride && target.order == last.order && zoom == m_lastZoom;
    auto shift = compose(scene, { origin.x, origin.y + extentY, zoom, &scene, false }, filter, target.width, target.height, sameTarget);
    if (!shift)
        return shift.error();

    m_deviceDamage.clear();
    PixelBox device { 0, 0, target.width, target.height };
    for (const PixelBox& box : m_damage.boxes()) {
        PixelBox scaled = PixelBox { box.left * zoom - shift->x, box.top * zoom - shift->y, box.right * zoom - shift->x,
            box.bottom * zoom - shift->y }.intersected(device);
        if (scaled.isEmpty())
            continue;
        upscale(*m_shown, zoom, shift->x, shift->y, target, scaled);
        m_deviceDamage.push_back(scaled);
    }
    m_lastTarget = target;
    m_lastZoom = zoom;
    m_lastShift = *shift;
    return {};
}

void Renderer::restore(const DeviceBuffer& target, std::span<const PixelBox> boxes) const
{
    if (m_lastZoom <= 0)
        return;
    PixelBox device { 0, 0, target.width, target.height };
    for (const PixelBox& box : boxes) {
        PixelBox clipped = box.intersected(device);
        if (!clipped.isEmpty())
            upscale(*m_shown, m_lastZoom, m_lastShift.x, m_lastShift.y, target, clipped);
    }
}

bool Renderer::copyLastFrame(const Scene& scene, ShownArt& into) const
{
    if (!m_lastArt || m_lastArt->root != &scene || m_lastZoom <= 0)
        return false;
    const Image& shown = art();
    into.art.width = shown.width;
    into.art.height = shown.height;
    into.art.pixels.assign(shown.pixels.begin(), shown.pixels.end());
    into.zoom = m_lastZoom;
    into.shiftX = m_lastShift.x;
    into.shiftY = m_lastShift.y;
    into.width = m_lastTarget.width;
    into.height = m_lastTarget.height;
    return true;
}

Result<Image> Renderer::render(const Scene& scene, int width, int height, int zoom, const std::optional<RenderFilter>& filter)
{
    if (auto checked = checkView(width, height, zoom); !checked)
        return checked.error();
    Image image = Image::blank(width, height);
    if (auto drawn = render(scene, bufferOf(image), zoom, filter); !drawn)
        return drawn.error();
    return image;
}

Result<Image> Renderer::image(const Node& node, const ImageOptions& options)
{
    const Scene* scene = node.isScene() ? static_cast<const Scene*>(&node) : nullptr;
    Rect region = options.crop ? *options.crop : node.calculateAccumulatedFrame();
    if (region.isEmpty())
        return Error { "nothing to draw: the region is empty" };
    if (!std::isfinite(region.minX()) || !std::isfinite(region.maxY()))
        return Error { "the region to draw is not a finite rectangle" };
    // Rounded half away from zero, then held inside a range the check below refuses past.
    auto pixels = [&](double extent) { return clampToInt(std::round(extent * options.scale), 0, maxSide + 1); };
    int width = pixels(region.width);
    int height = pixels(region.height);
    if (auto checked = checkView(width, height, options.scale); !checked)
        return checked.error();
    auto shift = compose(node, { region.minX(), region.maxY(), options.scale, scene, !scene, false }, options.filter,
        width, height, false);
    // The art no longer shows the view's last frame.
    m_lastArt.reset();
    if (!shift)
        return shift.error();
    Image image = Image::blank(width, height);
    upscale(*m_shown, options.scale, shift->x, shift->y, bufferOf(image), { 0, 0, width, height });
    return image;
}

}
