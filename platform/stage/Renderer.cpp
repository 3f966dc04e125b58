#include "platform/stage/Renderer.h"

#include "platform/stage/Compositor.h"
#include "platform/stage/DrawList.h"
#include "platform/stage/Scene.h"
#include "platform/stage/Upscaler.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace dioravel {

struct Renderer::Workspace {
    std::vector<DrawItem> items;
    Compositor compositor;
};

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
struct ArtGrid {
    double originX = 0;
    double originTop = 0;
    int shiftX = 0;
    int shiftY = 0;
    int width = 0;
    int height = 0;
};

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

ArtGrid gridFor(double left, double top, int width, int height, int zoom, bool onSceneGrid)
{
    ArtGrid grid { left, top };
    if (onSceneGrid) {
        std::tie(grid.originX, grid.shiftX) = alignStart(left, zoom);
        // Rows count down from the top: align the negated top the same way.
        double negatedTop;
        std::tie(negatedTop, grid.shiftY) = alignStart(-top, zoom);
        grid.originTop = -negatedTop;
    }
    grid.width = (width - 1 + grid.shiftX) / zoom + 1;
    grid.height = (height - 1 + grid.shiftY) / zoom + 1;
    return grid;
}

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

void fill(Image& image, Pixel pixel)
{
    std::uint8_t bytes[4] = { pixel.r, pixel.g, pixel.b, pixel.a };
    for (std::size_t i = 0; i < image.pixels.size(); i += 4)
        std::copy_n(bytes, 4, image.pixels.data() + i);
}

DeviceBuffer bufferOf(Image& image)
{
    return { image.pixels.data(), image.width, image.height, std::size_t(image.width) * 4, PixelOrder::rgba };
}

}

Renderer::Renderer() : m_workspace(std::make_unique<Workspace>()) { }
Renderer::~Renderer() = default;

Result<Renderer::Shift> Renderer::compose(const Node& root, const View& view, const std::optional<RenderFilter>& filter, int width, int height)
{
    if (auto checked = checkView(width, height, view.zoom); !checked)
        return checked.error();
    ArtGrid grid = gridFor(view.left, view.top, width, height, view.zoom, view.onSceneGrid);
    m_art.width = grid.width;
    m_art.height = grid.height;
    m_art.pixels.resize(std::size_t(grid.width) * std::size_t(grid.height) * 4);

    const Scene* home = view.scene ? view.scene : root.scene();
    double time = home ? home->elapsedTime() : 0;
    Affine toArt { 1, 0, 0, -1, -grid.originX, grid.originTop };
    auto& items = m_workspace->items;
    Compositor& compositor = m_workspace->compositor;
    collectDrawItems(root, view.placeRoot, toArt, filter && filter->keep ? &*filter : nullptr, items);
    // A backdrop that hides the whole buffer makes the background fill pointless.
    if (items.empty() || !compositor.coversOpaquely(items.front(), m_art))
        fill(m_art, view.scene ? view.scene->backgroundColor.premultiplied() : Pixel {});
    for (const DrawItem& item : items)
        compositor.draw(item, m_art, time);

    if (view.scene && view.scene->postEffect && view.scene->postEffect->function) {
        m_post.width = m_art.width;
        m_post.height = m_art.height;
        m_post.pixels.resize(m_art.pixels.size());
        double extentX = double(width) / view.zoom;
        double extentY = double(height) / view.zoom;
        PostEffectContext context { time, grid.originX, grid.originTop, { view.left, view.top - extentY, extentX, extentY },
            view.scene->postEffect->uniforms };
        view.scene->postEffect->function(context, m_art, m_post);
        std::swap(m_art, m_post);
    }
    return Shift { grid.shiftX, grid.shiftY };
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
    auto shift = compose(scene, { origin.x, origin.y + extentY, zoom, &scene, false }, filter, target.width, target.height);
    if (!shift)
        return shift.error();

    const DeviceBuffer& last = m_lastTarget;
    bool samePlace = target.holdsLastFrame && target.pixels == last.pixels && target.width == last.width
        && target.height == last.height && target.stride == last.stride && target.order == last.order && zoom == m_lastZoom
        && *shift == m_lastShift && m_last.width == m_art.width && m_last.height == m_art.height;
    m_changed = upscale(m_art, zoom, shift->x, shift->y, target, samePlace ? &m_last : nullptr);
    std::swap(m_art, m_last);
    m_lastTarget = target;
    m_lastZoom = zoom;
    m_lastShift = *shift;
    return {};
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
    auto shift = compose(node, { region.minX(), region.maxY(), options.scale, scene, !scene, false }, options.filter, width, height);
    if (!shift)
        return shift.error();
    Image image = Image::blank(width, height);
    upscale(m_art, options.scale, shift->x, shift->y, bufferOf(image), nullptr);
    return image;
}

}
