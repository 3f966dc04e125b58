/*
 * Keeps one screen's fishing nodes in a scene of its own and renders them into a pixel buffer that
 * is blended over the wallpaper view. In a frame takeDamage comes first: it steps the scene,
 * renders it and reports the changed boxes, and draw then copies from that buffer. Hiding sets a
 * flush flag, so that one more takeDamage reports the pixels to be cleared.
 */
#include "core/Lake/FishingOverlay.h"

#include "core/Errands/OverlayPixels.h"

#include <algorithm>

namespace dioravel {

// Patches at -1 lie under the line at 1 and the ghost at 2. The buffer is at least one pixel each
// way, even for an empty screen.
FishingOverlay::FishingOverlay(const Screen& screen, std::function<double()> now)
    : m_screen(screen)
    , m_now(std::move(now))
    , m_scene(std::make_shared<Scene>(Size { screen.frame.width, screen.frame.height }))
    , m_pixels(Image::blank(std::max(1, screen.pixelWidth()), std::max(1, screen.pixelHeight())))
{
    m_scene->backgroundColor = Color::clear();
    m_line.node()->setZPosition(1);
    m_line.hide();
    m_ghost->setZPosition(2);
    m_ghost->setHidden(true);
    m_scene->addChild(m_line.node());
    m_scene->addChild(m_ghost);
}

FishingOverlay::~FishingOverlay() = default;

SpriteNode* FishingOverlay::patch(const std::string& id) const
{
    auto found = m_patches.find(id);
    return found == m_patches.end() ? nullptr : found->second.get();
}

// Makes the node on the first use of an id and changes it afterwards. The anchor is the corner, so
// the position is the rect's bottom-left; without a texture the colour alone fills it.
void FishingOverlay::setPatch(const std::string& id, const TexturePtr& texture, Color color, const Rect& globalRect)
{
    auto& node = m_patches[id];
    if (!node) {
        node = std::make_shared<SpriteNode>();
        node->setAnchorPoint({ 0, 0 });
        node->setZPosition(-1);
        m_scene->addChild(node);
    }
    node->setTexture(texture);
    node->setColor(color);
    node->setColorBlendFactor(texture ? 0 : 1);
    node->setSize({ globalRect.width, globalRect.height });
    node->setPosition(local({ globalRect.x, globalRect.y }));
    node->setHidden(false);
}

void FishingOverlay::removePatch(const std::string& id)
{
    auto found = m_patches.find(id);
    if (found == m_patches.end())
        return;
    found->second->removeFromParent();
    m_patches.erase(found);
}

void FishingOverlay::clearPatches()
{
    for (auto& [id, node] : m_patches)
        node->removeFromParent();
    m_patches.clear();
}

void FishingOverlay::show()
{
    m_shown = true;
    m_flush = false;
}

void FishingOverlay::hide()
{
    // Only a layer that was shown has pixels to take away; showing it again before the next frame
    // cancels the flush.
    if (m_shown)
        m_flush = true;
    m_shown = false;
}

void FishingOverlay::takeDamage(std::vector<PixelBox>& boxes)
{
    if (!m_shown && !m_flush)
        return;
    if (m_flush) {
        // Everything goes: the frame draws the scene alone where the layer was.
        for (const auto& child : std::vector(m_scene->children()))
            child->setHidden(true);
    }
    m_scene->step(m_now());
    const int zoom = std::max(1, int(std::lround(m_screen.backingScaleFactor)));
    DeviceBuffer buffer { m_pixels.pixels.data(), m_pixels.width, m_pixels.height, std::size_t(m_pixels.width) * 4,
        PixelOrder::rgba, m_rendered };
    // A failed render leaves m_flush set, so the clearing is tried again with the next frame.
    if (!m_renderer.render(*m_scene, buffer, zoom))
        return;
    m_rendered = true;
    for (const PixelBox& box : m_renderer.lastDamage())
        boxes.push_back(box);
    m_flush = false;
}

bool FishingOverlay::covers(std::span<const PixelBox>) const { return m_shown; }

void FishingOverlay::draw(const DeviceBuffer& target, std::span<const PixelBox> boxes)
{
    if (!m_shown || !m_rendered)
        return;
    // Boxes are cut to both the target and the own buffer, as their sizes may differ and a row
    // must stay inside both.
    const PixelBox device = PixelBox { 0, 0, target.width, target.height }.intersected({ 0, 0, m_pixels.width, m_pixels.height });
    const bool swapped = target.order == PixelOrder::bgra;
    for (const PixelBox& box : boxes) {
        PixelBox clip = box.intersected(device);
        if (clip.isEmpty())
            continue;
        for (int y = clip.top; y < clip.bottom; ++y) {
            // Four bytes make a pixel: y 2 and left 10 with a stride of 4000 start at byte 8040.
            std::uint8_t* row = target.pixels + std::size_t(y) * target.stride + std::size_t(clip.left) * 4;
            OverlayPixels::blendRow(row, m_pixels.pixel(clip.left, y), clip.width(), swapped);
        }
    }
}

}
