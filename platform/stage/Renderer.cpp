// The renderer's frames: the view and its grid of art pixels, the art composed and the post effect
// run over it, and the render and image calls that scale it up onto device pixels.
#include "platform/stage/Renderer.h"

#include "platform/stage/DrawList.h"
#include "platform/stage/RendererRecords.h"
#include "platform/stage/SameBits.h"
#include "platform/stage/Scene.h"
#include "platform/stage/ShownArt.h"
#include "platform/stage/Upscaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

namespace dioravel {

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

DeviceBuffer bufferOf(Image& image)
{
    return { image.pixels.data(), image.width, image.height, std::size_t(image.width) * 4, PixelOrder::rgba };
}

}

Renderer::Renderer()
    : m_noted(std::make_unique<Noted>())
    , m_workspace(std::make_unique<Workspace>())
{
}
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
        ? view.scene->postEffect.get()
        : nullptr;
    Shown shown { &root, grid, time, background, post, post ? post->uniforms.revision() : 0 };
    const Shown* last = m_lastArt ? &*m_lastArt : nullptr;
    bool continues = incremental && !filter && last && last->root == &root && sameBits(last->grid.originX, grid.originX)
        && sameBits(last->grid.originTop, grid.originTop) && last->grid.shift == grid.shift && last->grid.width == grid.width
        && last->grid.height == grid.height && last->background == background && last->postEffect == post
        && last->postUniforms == shown.postUniforms;

    Affine toArt { 1, 0, 0, -1, -grid.originX, grid.originTop };
    auto& items = m_workspace->items;
    bool listKept = listItems(root, view.placeRoot, toArt, filter && filter->keep ? &*filter : nullptr, filter.has_value());
    // A filtered render keeps no layer: it shows only part of the scene.
    bool layersHold = keepLayers(view.scene && !filter ? std::span<const double>(view.scene->keptBelowDepths) : std::span<const double>(), items, grid);
    m_damage.reset(grid.width, grid.height);
    double since = continues ? last->time : time;
    if (continues && listKept && layersHold)
        trackChanged(items, time, since);
    else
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

bool Renderer::listItems(const Node& root, bool placeRoot, const Affine& toArt, const RenderFilter* filter, bool filtered)
{
    auto& items = m_workspace->items;
    Relisting& relisting = m_workspace->relisting;
    std::uint64_t revision = Node::lastRevision();
    // Marks since the last list count only for a list of the same tree placed the same.
    bool sameTree = !filtered && m_listing && m_listing->root == &root && m_listing->placeRoot == placeRoot
        && sameBits(m_listing->toArt, toArt);
    std::uint64_t since = sameTree ? m_listing->revision : 0;
    bool kept = sameTree && relistDrawItems(root, placeRoot, toArt, since, m_workspace->tree, items, relisting);
    if (filtered)
        m_listing.reset();
    else
        m_listing = Listing { &root, toArt, placeRoot, revision };
    if (!kept) {
        // Items of nodes unmarked since the last list draw as their records say.
        collectDrawItems(root, placeRoot, toArt, filter, items, since, filtered ? nullptr : &m_workspace->tree);
        m_effectItems.clear();
        for (std::size_t place = 0; place < items.size(); ++place) {
            if (items[place].quad.effect)
                m_effectItems.push_back(std::uint32_t(place));
        }
    } else {
        carryEffectItems(items, relisting);
    }
    return kept;
}

void Renderer::carryEffectItems(const DrawList& items, Relisting& relisting)
{
    // The items kept have the effects they had, where they now stand: the list's items lie cold
    // after a rest, and only those made again or that came, just written, are read.
    if (relisting.reshaped) {
        const std::size_t first = relisting.first;
        const std::size_t window = std::size_t(std::ptrdiff_t(relisting.last) - relisting.moved) - first;
        m_lastEffectItems.swap(m_effectItems);
        m_effectItems.clear();
        auto from = m_lastEffectItems.begin();
        for (; from != m_lastEffectItems.end() && *from < first; ++from)
            m_effectItems.push_back(*from);
        m_hadEffect.assign(window, 0);
        for (; from != m_lastEffectItems.end() && *from - first < window; ++from)
            m_hadEffect[*from - first] = 1;
        for (std::size_t place = first; place < relisting.last; ++place) {
            // One that came, its place `came`, lies past the window.
            std::size_t was = std::size_t(relisting.wasPlaces[place - first]) - first;
            if (was < window ? m_hadEffect[was] != 0 : items[place].quad.effect != nullptr)
                m_effectItems.push_back(std::uint32_t(place));
        }
        for (; from != m_lastEffectItems.end(); ++from)
            m_effectItems.push_back(std::uint32_t(std::ptrdiff_t(*from) + relisting.moved));
    }
    // An item made again may have gained or lost an effect.
    std::vector<std::uint32_t>& changed = relisting.changed;
    if (changed.empty())
        return;
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    m_lastEffectItems.clear();
    auto effect = m_effectItems.begin();
    for (std::uint32_t place : changed) {
        for (; effect != m_effectItems.end() && *effect < place; ++effect)
            m_lastEffectItems.push_back(*effect);
        if (effect != m_effectItems.end() && *effect == place)
            ++effect;
        if (items[place].quad.effect)
            m_lastEffectItems.push_back(place);
    }
    m_lastEffectItems.insert(m_lastEffectItems.end(), effect, m_effectItems.end());
    m_effectItems.swap(m_lastEffectItems);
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
                if (left < right && std::memcmp(now + std::size_t(left - box.left) * 4, saved + std::size_t(left - box.left) * 4, std::size_t(right - left) * 4) != 0)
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

void Renderer::widenDamage(int reach)
{
    std::span<const PixelBox> boxes = m_damage.boxes();
    m_widened.assign(boxes.begin(), boxes.end());
    for (const PixelBox& box : m_widened)
        m_damage.add({ box.left - reach, box.top - reach, box.right + reach, box.bottom + reach });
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
            centre = Affine::place(node->position(), node->xScale(), node->yScale(), node->zRotation()).apply(centre);
        origin = { centre.x - extentX / 2, centre.y - extentY / 2 };
    }
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y))
        return Error { "the view's place in the scene is not a finite number" };

    // The art goes on from the last frame of the same view wherever that frame went (a renderer
    // that drew a scene ahead, on another thread, hands its art to the view that shows it); the
    // device pixels only in a buffer that still holds that frame.
    const DeviceBuffer& last = m_lastTarget;
    bool sameView = target.width == last.width && target.height == last.height && zoom == m_lastZoom;
    bool sameTarget = sameView && target.holdsLastFrame && target.pixels == last.pixels && target.stride == last.stride
        && target.order == last.order;
    auto shift = compose(scene, { origin.x, origin.y + extentY, zoom, &scene, false }, filter, target.width, target.height, sameView);
    if (!shift)
        return shift.error();

    m_deviceDamage.clear();
    PixelBox device { 0, 0, target.width, target.height };
    if (!sameTarget) {
        upscale(*m_shown, zoom, shift->x, shift->y, target, device);
        m_deviceDamage.push_back(device);
    } else {
        for (const PixelBox& box : m_damage.boxes()) {
            PixelBox scaled = PixelBox { box.left * zoom - shift->x, box.top * zoom - shift->y, box.right * zoom - shift->x,
                box.bottom * zoom - shift->y }
                                  .intersected(device);
            if (!scaled.isEmpty())
                m_deviceDamage.push_back(scaled);
        }
        upscale(*m_shown, zoom, shift->x, shift->y, target, m_deviceDamage);
    }
    m_lastTarget = target;
    m_lastZoom = zoom;
    m_lastShift = *shift;
    return {};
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
