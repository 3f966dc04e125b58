/*
 * Draws patches, an avatar and a ghost as three separate pixel pictures laid over a device buffer.
 * Changes to the nodes mark a part dirty, takeDamage() renders the dirty parts again and reports
 * the boxes where pixels differ, and draw() blends the kept pictures inside the boxes it is given.
 * So takeDamage() has to run before a change can show in draw(). Nodes are placed in points from
 * the screen's lower left corner, while boxes count device pixels from the top.
 */
#include "core/Errands/ErrandOverlay.h"

#include "core/Errands/OverlayPixels.h"

#include "platform/stage/LabelNode.h"
#include "platform/stage/SpriteNode.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace dioravel {

namespace {

// Indices into m_parts and m_dirty. draw() goes through the parts in this order, so a later part
// covers an earlier one.
enum PartIndex { patchPart,
    avatarPart,
    ghostPart };

constexpr double labelSize = 12;
constexpr double labelY = -42;
constexpr double labelHeight = 17;
constexpr double labelCorner = 4;

}

// Written this way round, the comparison also turns a NaN scale into minArtScale.
ErrandOverlay::ErrandOverlay(const Screen& screen, double artScale, const AvatarSet& avatarSet)
    : m_screen(screen)
    , m_artScale(artScale >= minArtScale ? artScale : minArtScale)
    , m_root(std::make_shared<Node>())
{
    constexpr std::array<double, 3> depths { 0, 2, 3 };
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        m_parts[i].node = std::make_shared<Node>();
        // Brings points to device pixels: on a screen with factor 2, a node at 100 points lies at
        // pixel 200. redraw() relies on this when it takes the part's frame as pixels.
        m_parts[i].node->setScale(screen.backingScaleFactor);
        m_parts[i].node->setZPosition(depths[i]);
        m_root->addChild(m_parts[i].node);
    }
    const AvatarFrames& idle = avatarSet.frames(AvatarAnim::idle);
    Size cell = avatarSet.cellSize;
    m_avatar = std::make_shared<SpriteNode>(idle.empty() ? nullptr : idle.front(), cell);
    // The feet count from the top of the cell, the anchor from its bottom: feet at 60 in a cell 64
    // high give (64 - 60) / 64 = 0.0625. A cell without a size would divide by zero and keeps the
    // default anchor.
    if (cell.width > 0 && cell.height > 0)
        m_avatar->setAnchorPoint({ avatarSet.feet.x / cell.width, (cell.height - avatarSet.feet.y) / cell.height });
    m_avatar->setScale(m_artScale);
    m_avatar->setZPosition(2);
    m_avatar->setHidden(true);
    m_parts[avatarPart].node->addChild(m_avatar);
    m_ghost = std::make_shared<Node>();
    m_ghost->setZPosition(3);
    m_ghost->setHidden(true);
    m_parts[ghostPart].node->addChild(m_ghost);
}

ErrandOverlay::~ErrandOverlay() = default;

SpriteNode* ErrandOverlay::patch(const std::string& id) const
{
    auto found = m_patches.find(id);
    return found == m_patches.end() ? nullptr : found->second.get();
}

// Rounds to the grid of art pixels, counted from the screen's corner, and returns a point relative
// to that corner. With an art scale of 3, an offset of 100 becomes round(33.33) * 3 = 99.
Point ErrandOverlay::snapped(Point global) const
{
    const double s = m_artScale;
    return { std::round((global.x - m_screen.frame.minX()) / s) * s, std::round((global.y - m_screen.frame.minY()) / s) * s };
}

void ErrandOverlay::setGhost(const Image* image, const std::string& name)
{
    m_ghost->removeAllChildren();
    // Called before the early return because a ghost emptied by a missing image is a change too.
    ghostChanged();
    if (!image || image->width <= 0 || image->height <= 0)
        return;
    // The smaller ratio makes the longer side fit ghostSide and keeps the proportions; small
    // images are enlarged.
    double k = std::min(ghostSide / image->width, ghostSide / image->height);
    auto picture = std::make_shared<SpriteNode>(Texture::make(*image),
        Size { std::round(image->width * k), std::round(image->height * k) });
    picture->setAlpha(0.85);
    auto label = std::make_shared<LabelNode>(name);
    label->setFontSize(labelSize);
    label->setFontColor(Color::white());
    Rect text = label->frame();
    // Vertically centred on the label's line.
    label->setPosition({ 0, labelY - (text.minY() + text.height / 2) });
    // Leaves 6 points on either side of the text: 30 points of text get a plate of 42, and very
    // short names still get 24.
    double width = std::max(24.0, text.width + 12);
    Size plate { width, labelHeight };
    auto background = std::make_shared<SpriteNode>(
        Texture::make(OverlayPixels::roundedRectangle(plate, m_screen.backingScaleFactor, labelCorner, { 0.1, 0.1, 0.1, 0.7 })), plate);
    background->setPosition({ 0, labelY });
    m_ghost->addChild(picture);
    m_ghost->addChild(background);
    m_ghost->addChild(label);
}

// Takes size and offset as given, with no fitting to ghostSide and no name plate.
void ErrandOverlay::setExactGhost(const Image& image, Size size, Point offset)
{
    m_ghost->removeAllChildren();
    auto picture = std::make_shared<SpriteNode>(Texture::make(image, Filtering::linear), size);
    picture->setPosition(offset);
    picture->setAlpha(0.9);
    m_ghost->addChild(picture);
    ghostChanged();
}

void ErrandOverlay::setPatch(const TexturePtr& texture, Color color, const Rect& rect, const std::string& id)
{
    // An unknown id gets an empty entry here, filled just below; a known id reuses its node.
    auto& node = m_patches[id];
    if (!node) {
        node = std::make_shared<SpriteNode>(Color::clear(), Size {});
        node->setAnchorPoint({ 0, 0 });
        node->setZPosition(0);
        m_parts[patchPart].node->addChild(node);
    }
    node->setTexture(texture);
    node->setColor(color);
    node->setColorBlendFactor(texture ? 0 : 1);
    node->setSize({ rect.width, rect.height });
    node->setPosition({ rect.minX() - m_screen.frame.minX(), rect.minY() - m_screen.frame.minY() });
    node->setHidden(false);
    m_dirty[patchPart] = true;
}

void ErrandOverlay::removePatch(const std::string& id)
{
    auto found = m_patches.find(id);
    if (found == m_patches.end())
        return;
    found->second->removeFromParent();
    m_patches.erase(found);
    m_dirty[patchPart] = true;
}

void ErrandOverlay::setAvatarCover(std::optional<ErrandCover> cover)
{
    m_avatarCover = std::move(cover);
    avatarChanged();
}

void ErrandOverlay::show()
{
    m_shown = true;
    m_dirty.fill(true);
}

void ErrandOverlay::hide()
{
    m_avatar->setHidden(true);
    m_avatarCover.reset();
    m_ghost->setHidden(true);
    for (auto& [id, node] : m_patches)
        node->removeFromParent();
    m_patches.clear();
    // The pictures kept so far stay until the next takeDamage(). With this flag off, redraw() sees
    // an empty frame, drops them and reports their old boxes for repainting.
    m_shown = false;
    m_dirty.fill(true);
}

// Renders one part and adds boxes only when the result differs from the kept picture. A part that
// is not shown, has no finite frame or lies off the screen ends up without a picture.
void ErrandOverlay::redraw(Part& part, std::vector<PixelBox>& boxes)
{
    std::optional<Image> picture;
    PixelBox box;
    Rect frame = m_shown ? part.node->calculateAccumulatedFrame() : Rect {};
    if (!frame.isEmpty() && std::isfinite(frame.minX()) && std::isfinite(frame.maxY())) {
        const int height = m_screen.pixelHeight();
        // Outward to whole device pixels, and no further than the screen.
        double left = std::max(std::floor(frame.minX()), 0.0);
        double right = std::min(std::ceil(frame.maxX()), double(m_screen.pixelWidth()));
        double bottom = std::max(std::floor(frame.minY()), 0.0);
        double top = std::min(std::ceil(frame.maxY()), double(height));
        if (right > left && top > bottom) {
            Renderer::ImageOptions options;
            options.crop = Rect { left, bottom, right - left, top - bottom };
            if (auto drawn = m_renderer.image(*part.node, options)) {
                picture = std::move(*drawn);
                // Turns the vertical axis over: on a screen 1000 pixels high, a frame from 100 to
                // 150 above the bottom becomes rows 850 to 900.
                box = { int(left), height - int(top), int(right), height - int(bottom) };
                if (&part == &m_parts[avatarPart] && m_avatarCover) {
                    const double points = m_screen.backingScaleFactor;
                    const Rect global { m_screen.frame.minX() + left / points, m_screen.frame.minY() + bottom / points,
                        (right - left) / points, (top - bottom) / points };
                    // Done before the comparison below, so that a change of the cover alone also
                    // counts as damage.
                    OverlayPixels::hideCovered(*picture, global, *m_avatarCover);
                }
            }
        }
    }
    // The picture's width and height are compared in place of the box's right and bottom edges.
    bool same = picture.has_value() == part.picture.has_value()
        && (!picture || (box.left == part.box.left && box.top == part.box.top && picture->width == part.picture->width && picture->height == part.picture->height && picture->pixels == part.picture->pixels));
    if (same)
        return;
    // The old box must be repainted without the part and the new one with it, so a move reports
    // both.
    if (part.picture)
        boxes.push_back(part.box);
    if (picture)
        boxes.push_back(box);
    part.picture = std::move(picture);
    part.box = box;
}

void ErrandOverlay::takeDamage(std::vector<PixelBox>& boxes)
{
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        // Clears the flag while reading it, so a part is rendered once however many changes came
        // before.
        if (std::exchange(m_dirty[i], false))
            redraw(m_parts[i], boxes);
    }
}

// Tests against the boxes of the last takeDamage(); changes since then don't count.
bool ErrandOverlay::covers(std::span<const PixelBox> boxes) const
{
    for (const Part& part : m_parts) {
        if (!part.picture)
            continue;
        for (const PixelBox& box : boxes) {
            if (box.intersects(part.box))
                return true;
        }
    }
    return false;
}

void ErrandOverlay::draw(const DeviceBuffer& target, std::span<const PixelBox> boxes)
{
    const PixelBox device { 0, 0, target.width, target.height };
    const bool swapped = target.order == PixelOrder::bgra;
    for (const Part& part : m_parts) {
        if (!part.picture)
            continue;
        for (const PixelBox& box : boxes) {
            // The part's box keeps the source index inside the picture, and the device box keeps
            // the row inside the buffer.
            PixelBox clip = box.intersected(part.box).intersected(device);
            if (clip.isEmpty())
                continue;
            const Image& picture = *part.picture;
            for (int y = clip.top; y < clip.bottom; ++y) {
                std::uint8_t* row = target.pixels + std::size_t(y) * target.stride + std::size_t(clip.left) * 4;
                // The picture starts at its box's corner, not the screen's. For a box at left 40,
                // top 10 and 20 wide, pixel (45, 12) is at (2 * 20 + 5) * 4 = byte 180.
                const std::uint8_t* source = &picture.pixels[(std::size_t(y - part.box.top) * picture.width
                                                                 + std::size_t(clip.left - part.box.left))
                    * 4];
                OverlayPixels::blendRow(row, source, clip.width(), swapped);
            }
        }
    }
}

}
