#include "platform/display/View.h"

#include "platform/base/Log.h"
#include "platform/display/Surface.h"
#include "platform/display/ViewLayer.h"
#include "platform/runloop/MainQueue.h"
#include "platform/stage/Scene.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace dioravel {

View::View(Size size, double backingScaleFactor, MainQueue& queue)
    : m_size(size)
    , m_backingScaleFactor(backingScaleFactor)
    , m_pixelWidth(int(std::lround(size.width * backingScaleFactor)))
    , m_pixelHeight(int(std::lround(size.height * backingScaleFactor)))
    , m_queue(queue)
    , m_renderer(std::make_unique<Renderer>())
{
    assert(backingScaleFactor > 0 && size.width >= 0 && size.height >= 0);
}

View::~View()
{
    m_timer.cancel();
}

View::FrameShape View::frameShape(int zoom) const
{
    return { m_pixelWidth, m_pixelHeight, zoom > 0 ? zoom : std::max(1, int(std::lround(m_backingScaleFactor))) };
}

std::unique_ptr<Renderer> View::drawAhead(const Scene& scene, FrameShape shape)
{
    auto renderer = std::make_unique<Renderer>();
    if (!renderer->render(scene, shape.width, shape.height, shape.zoom))
        return nullptr;
    return renderer;
}

void View::presentScene(std::shared_ptr<Scene> scene, int zoom, std::unique_ptr<Renderer> drawn)
{
    if (drawn)
        m_renderer = std::move(drawn);
    presentScene(std::move(scene), zoom);
}

void View::presentScene(std::shared_ptr<Scene> scene, int zoom)
{
    m_scene = std::move(scene);
    m_zoom = frameShape(zoom).zoom;
    m_sceneDrawn = false;
    m_failureReported = false;
    if (m_scene)
        m_scene->didMove();
    updateTimer();
}

void View::setPaused(bool paused)
{
    m_paused = paused;
    updateTimer();
}

void View::setPreferredFramesPerSecond(int framesPerSecond)
{
    framesPerSecond = std::clamp(framesPerSecond, 1, maxFramesPerSecond);
    if (framesPerSecond == m_framesPerSecond)
        return;
    m_framesPerSecond = framesPerSecond;
    m_timer.cancel();
    updateTimer();
}

int View::framesPerSecond() const
{
    // What moves over the scene, such as a dragged icon, moves as smoothly as ever.
    if (m_layersChanged)
        return m_framesPerSecond;
    int wanted = m_scene ? m_scene->wantedFramesPerSecond : 0;
    return wanted > 0 ? std::min(wanted, m_framesPerSecond) : m_framesPerSecond;
}

void View::setSurface(Surface* surface)
{
    m_surface = surface;
    updateTimer();
}

Result<Image> View::render(const std::optional<RenderFilter>& filter)
{
    if (!m_scene)
        return Error { "the view shows no scene" };
    Result<Image> image = m_renderer->render(*m_scene, m_pixelWidth, m_pixelHeight, m_zoom, filter);
    m_sceneDrawn = image.ok() && !filter;
    return image;
}

bool View::copyLastFrame(ShownArt& into) const
{
    return m_sceneDrawn && m_renderer->copyLastFrame(*m_scene, into);
}

std::size_t View::lastFrameBytes() const
{
    return m_sceneDrawn ? m_renderer->art().pixels.size() : 0;
}

std::optional<Image> View::lastScenePixels(const PixelBox& box) const
{
    PixelBox clipped = box.intersected({ 0, 0, m_pixelWidth, m_pixelHeight });
    if (clipped.isEmpty() || m_frameCount == 0)
        return std::nullopt;
    // The renderer writes device pixels at their places in the view: a buffer up to the box's
    // far corner, then the box cut out of it.
    Image upToBox = Image::blank(clipped.right, clipped.bottom);
    DeviceBuffer target { upToBox.pixels.data(), clipped.right, clipped.bottom, std::size_t(clipped.right) * 4,
        PixelOrder::rgba, false };
    m_renderer->restore(target, std::span(&clipped, 1));
    Image pixels = Image::blank(clipped.width(), clipped.height());
    for (int y = 0; y < clipped.height(); ++y) {
        const std::uint8_t* from = &upToBox.pixels[(std::size_t(clipped.top + y) * clipped.right + clipped.left) * 4];
        std::copy(from, from + std::size_t(clipped.width()) * 4, &pixels.pixels[std::size_t(y) * clipped.width() * 4]);
    }
    return pixels;
}

// The timer runs only while there is something to show and somewhere to show it, so a paused
// or hidden view costs nothing.
void View::updateTimer()
{
    bool wanted = m_scene && m_surface && !m_paused;
    if (!wanted) {
        m_timer.cancel();
        return;
    }
    if (!m_timer.active()) {
        m_timerRate = framesPerSecond();
        m_timer = m_queue.every(1.0 / m_timerRate, [this] { frame(); });
    }
}

void View::addLayer(ViewLayer* layer)
{
    m_layers.push_back(layer);
}

void View::removeLayer(ViewLayer* layer)
{
    std::erase(m_layers, layer);
}

std::span<const PixelBox> View::drawLayers(const DeviceBuffer& target)
{
    std::span<const PixelBox> scene = m_renderer->lastDamage();
    m_layersChanged = false;
    if (m_layers.empty())
        return scene;
    m_layerDamage.clear();
    for (ViewLayer* layer : m_layers)
        layer->takeDamage(m_layerDamage);
    m_layersChanged = !m_layerDamage.empty();
    if (m_layerDamage.empty()) {
        // The common frame: the scene's boxes, which do not overlap, hold its fresh pixels; the
        // layers are drawn again only over those under them.
        for (const PixelBox& box : scene) {
            for (ViewLayer* layer : m_layers) {
                if (layer->covers({ &box, 1 }))
                    layer->draw(target, { &box, 1 });
            }
        }
        return scene;
    }
    // A layer changed: the scene is put back under what it changed and under the scene's own
    // boxes that meet a layer, and every layer is drawn there, over boxes that do not overlap so
    // that no pixel is blended twice.
    for (const PixelBox& box : scene) {
        for (ViewLayer* layer : m_layers) {
            if (layer->covers({ &box, 1 })) {
                m_layerDamage.push_back(box);
                break;
            }
        }
    }
    m_drawDamage.reset(target.width, target.height);
    for (const PixelBox& box : m_layerDamage)
        m_drawDamage.add(box);
    std::span<const PixelBox> drawn = m_drawDamage.boxes();
    m_renderer->restore(target, drawn);
    for (ViewLayer* layer : m_layers)
        layer->draw(target, drawn);
    m_frameDamage.reset(target.width, target.height);
    for (const PixelBox& box : scene)
        m_frameDamage.add(box);
    for (const PixelBox& box : drawn)
        m_frameDamage.add(box);
    return m_frameDamage.boxes();
}

void View::frame()
{
    std::optional<DeviceBuffer> target = m_surface->beginFrame();
    if (!target)
        return;
    m_scene->step(m_queue.now());
    Result<void> rendered = m_renderer->render(*m_scene, *target, m_zoom);
    m_sceneDrawn = rendered.ok();
    if (!rendered) {
        if (!m_failureReported)
            Log::topic("display", "frame not drawn: " + rendered.error().message);
        m_failureReported = true;
        return;
    }
    std::span<const PixelBox> changed = drawLayers(*target);
    // A frame that changed nothing shows nothing.
    if (!changed.empty())
        m_surface->endFrame(m_shownBoxes.merge(changed));
    ++m_frameCount;
    m_queue.notifyFrame();
    // The scene may ask for another rate after any step: the timer then starts again at it.
    if (framesPerSecond() != m_timerRate) {
        m_timer.cancel();
        updateTimer();
    }
}

}
