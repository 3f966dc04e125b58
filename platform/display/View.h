#pragma once

#include "platform/base/Result.h"
#include "platform/display/ShownBoxes.h"
#include "platform/image/Image.h"
#include "platform/runloop/SourceHandle.h"
#include "platform/stage/Geometry.h"
#include "platform/stage/RenderFilter.h"
#include "platform/stage/Renderer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace dioravel {

class MainQueue;
class Scene;
class Surface;
class ViewLayer;
struct ShownArt;

// Presents one scene: each frame steps the scene to the queue's clock time, composites it at art
// resolution, scales it up by the zoom and shows it on the surface. A view without a surface
// (never put in a window) only renders on demand.
class View {
public:
    static constexpr int maxFramesPerSecond = 30;

    // `size` in points, not negative; the view's pixels are size times the scale, which is > 0.
    View(Size size, double backingScaleFactor, MainQueue& queue);
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    Size size() const { return m_size; }
    double backingScaleFactor() const { return m_backingScaleFactor; }
    int pixelWidth() const { return m_pixelWidth; }
    int pixelHeight() const { return m_pixelHeight; }

    // Replaces the scene (nothing when null). `zoom` is device pixels per scene unit; 0 takes the
    // backing scale, so that a scene sized in points fills the view.
    void presentScene(std::shared_ptr<Scene> scene, int zoom = 0);
    // What the frames of a scene presented at `zoom` (0 as above) are drawn at.
    struct FrameShape {
        int width = 0;
        int height = 0;
        int zoom = 1;
    };
    FrameShape frameShape(int zoom = 0) const;
    // A renderer that has drawn `scene` in frames of that shape, for presentScene to go on from;
    // null when it cannot be drawn. Any thread that alone holds the scene may call it, such as a
    // worker while the view still shows another scene.
    static std::unique_ptr<Renderer> drawAhead(const Scene& scene, FrameShape shape);
    // Replaces the scene by one that `drawn` drew ahead, and draws on from that renderer: the
    // scene's first frame draws only what changed since and copies the rest from its art.
    void presentScene(std::shared_ptr<Scene> scene, int zoom, std::unique_ptr<Renderer> drawn);
    const std::shared_ptr<Scene>& scene() const { return m_scene; }
    int zoom() const { return m_zoom; }

    // A paused view neither steps nor renders its scene.
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused);
    // Whether frames come: a scene, a surface and no pause.
    bool drawsFrames() const { return m_timer.active(); }

    // Between 1 and maxFramesPerSecond; other values are clamped. Frames come at this rate, or
    // at the scene's wantedFramesPerSecond when that is lower.
    int preferredFramesPerSecond() const { return m_framesPerSecond; }
    void setPreferredFramesPerSecond(int framesPerSecond);
    // The rate frames come at now: the preferred one while a layer changes.
    int framesPerSecond() const;

    // The scene as the next frame would show it, at the view's pixel size, through the same
    // renderer. Fails without a scene.
    Result<Image> render(const std::optional<RenderFilter>& filter = std::nullopt);

    // The scene as the last frame (or render) drew it, when one did since the scene came: the
    // picture render() gives while the scene stays as it was, for the cost of a copy of its art,
    // into `into`, whose buffer is kept where it is large enough. False when none did.
    bool copyLastFrame(ShownArt& into) const;
    // The size in bytes of that art; 0 when there is none.
    std::size_t lastFrameBytes() const;

    // The scene's pixels inside the device box as the last frame showed them, without the
    // layers; nothing before the first frame or for a box outside the view.
    std::optional<Image> lastScenePixels(const PixelBox& box) const;

    // Where frames go; null stops them. Set by the window that holds the view.
    void setSurface(Surface* surface);

    // Layers drawn over the scene, in the order added; they must outlive their place here.
    void addLayer(ViewLayer* layer);
    void removeLayer(ViewLayer* layer);

    // Frames drawn so far, whether or not they changed anything.
    std::uint64_t frameCount() const { return m_frameCount; }

private:
    void frame();
    void updateTimer();
    // The boxes of this frame with the layers drawn over them; the scene's own when no layer
    // changed or lies in them.
    std::span<const PixelBox> drawLayers(const DeviceBuffer& target);

    Size m_size;
    double m_backingScaleFactor;
    int m_pixelWidth;
    int m_pixelHeight;
    MainQueue& m_queue;
    std::shared_ptr<Scene> m_scene;
    int m_zoom = 1;
    bool m_paused = false;
    int m_framesPerSecond = maxFramesPerSecond;
    // The rate the running timer fires at.
    int m_timerRate = 0;
    // A layer changed in the last frame.
    bool m_layersChanged = false;
    Surface* m_surface = nullptr;
    std::unique_ptr<Renderer> m_renderer;
    SourceHandle m_timer;
    // The renderer's art shows the current scene, unfiltered.
    bool m_sceneDrawn = false;
    // One line per scene when its frames cannot be drawn, not thirty a second.
    bool m_failureReported = false;
    std::uint64_t m_frameCount = 0;
    std::vector<ViewLayer*> m_layers;
    std::vector<PixelBox> m_layerDamage;
    Damage m_drawDamage;
    Damage m_frameDamage;
    ShownBoxes m_shownBoxes;
};

}
