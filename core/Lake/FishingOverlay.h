#pragma once

#include "core/Lake/LineSprite.h"
#include "platform/display/Screen.h"
#include "platform/display/ViewLayer.h"
#include "platform/image/Image.h"
#include "platform/stage/Renderer.h"
#include "platform/stage/Scene.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace dioravel {

// The fishing layer of one screen, drawn by the screen's wallpaper view above the Desktop's icons:
// the line with its hook, the hooked icon's ghost, splashes, the folder's highlight and patches of
// wallpaper over an icon's place. Its nodes live in a scene of the screen's points (origin at the
// screen's bottom-left, y up) that is stepped and drawn with each frame of the view while the layer
// is shown; only what changed is drawn again. Main thread only.
class FishingOverlay final : public ViewLayer {
public:
    // `now` gives the time its animations run on.
    FishingOverlay(const Screen& screen, std::function<double()> now);
    ~FishingOverlay() override;
    FishingOverlay(const FishingOverlay&) = delete;
    FishingOverlay& operator=(const FishingOverlay&) = delete;

    const Rect& screenFrame() const { return m_screen.frame; }
    // A global point on this screen's layer.
    Point local(Point global) const { return { global.x - m_screen.frame.x, global.y - m_screen.frame.y }; }
    Scene& scene() { return *m_scene; }
    LineSprite& line() { return m_line; }
    Node& ghost() { return *m_ghost; }
    SpriteNode* patch(const std::string& id) const;
    void setPatch(const std::string& id, const TexturePtr& texture, Color color, const Rect& globalRect);
    void removePatch(const std::string& id);
    void clearPatches();

    bool isShown() const { return m_shown; }
    void show();
    // Stops drawing; the next frame takes away what the layer showed.
    void hide();

    void takeDamage(std::vector<PixelBox>& boxes) override;
    bool covers(std::span<const PixelBox> boxes) const override;
    void draw(const DeviceBuffer& target, std::span<const PixelBox> boxes) override;

private:
    Screen m_screen;
    std::function<double()> m_now;
    std::shared_ptr<Scene> m_scene;
    LineSprite m_line;
    std::shared_ptr<Node> m_ghost = std::make_shared<Node>();
    std::map<std::string, std::shared_ptr<SpriteNode>> m_patches;
    Renderer m_renderer;
    Image m_pixels;
    bool m_rendered = false;
    bool m_shown = false;
    // One frame more after hiding, to take the last pixels away.
    bool m_flush = false;
};

}
