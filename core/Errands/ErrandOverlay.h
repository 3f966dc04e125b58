#pragma once

#include "core/World/AvatarSet.h"
#include "core/World/ErrandWalker.h"
#include "platform/display/Screen.h"
#include "platform/display/ViewLayer.h"
#include "platform/stage/Renderer.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace dioravel {

class Node;
class SpriteNode;

// The errand layer of one screen, drawn by the screen's wallpaper view above the Desktop's icons:
// the avatar, the carried item's ghost and the patches of wallpaper that hide a real icon.
// Node positions are points from the screen's bottom-left corner, y up. Only what changed since
// the last frame is drawn again. Main thread only.
class ErrandOverlay final : public ViewLayer {
public:
    // Art scales below this (zero, negative, not a number) are taken as this.
    static constexpr double minArtScale = 0.25;
    static constexpr double ghostSide = 64;

    ErrandOverlay(const Screen& screen, double artScale, const AvatarSet& avatarSet);
    ~ErrandOverlay() override;
    ErrandOverlay(const ErrandOverlay&) = delete;
    ErrandOverlay& operator=(const ErrandOverlay&) = delete;

    const Rect& screenFrame() const { return m_screen.frame; }
    double artScale() const { return m_artScale; }
    SpriteNode& avatar() const { return *m_avatar; }
    Node& ghost() const { return *m_ghost; }
    // The patch under an id, if this overlay has it.
    SpriteNode* patch(const std::string& id) const;

    // The point on this screen at whole art pixels: where the avatar and the ghost are drawn.
    Point snapped(Point global) const;

    // The item's picture fitted into 64 x 64 points with its name below; an empty ghost without
    // an image or with an empty one.
    void setGhost(const Image* image, const std::string& name);
    // One picture of the given size at the offset from the ghost's centre, nothing else.
    void setExactGhost(const Image& image, Size size, Point offset);
    void setPatch(const TexturePtr& texture, Color color, const Rect& rect, const std::string& id);
    void removePatch(const std::string& id);

    // Shown between the start and the end of an errand; hidden it draws nothing.
    bool isShown() const { return m_shown; }
    void show();
    // Hides the avatar and the ghost, removes every patch and stops drawing.
    void hide();

    // What of the world stands in front of the avatar: the avatar is not drawn under it. None while
    // the avatar runs over the Desktop outside the world.
    void setAvatarCover(std::optional<ErrandCover> cover);

    // Tell the layer that the avatar or the ghost changed, so that the next frame draws it again.
    void avatarChanged() { m_dirty[1] = true; }
    void ghostChanged() { m_dirty[2] = true; }

    void takeDamage(std::vector<PixelBox>& boxes) override;
    bool covers(std::span<const PixelBox> boxes) const override;
    void draw(const DeviceBuffer& target, std::span<const PixelBox> boxes) override;

private:
    // Patches, avatar and ghost each under a part scaled to device pixels, drawn in that order.
    struct Part {
        std::shared_ptr<Node> node;
        std::optional<Image> picture;
        PixelBox box;
    };
    void redraw(Part& part, std::vector<PixelBox>& boxes);

    Screen m_screen;
    double m_artScale;
    std::shared_ptr<Node> m_root;
    std::array<Part, 3> m_parts;
    std::shared_ptr<SpriteNode> m_avatar;
    std::shared_ptr<Node> m_ghost;
    std::map<std::string, std::shared_ptr<SpriteNode>> m_patches;
    std::optional<ErrandCover> m_avatarCover;
    Renderer m_renderer;
    bool m_shown = false;
    // Per part: only a part that changed is drawn again, so the patches cost nothing while the
    // avatar runs.
    std::array<bool, 3> m_dirty {};
};

}
