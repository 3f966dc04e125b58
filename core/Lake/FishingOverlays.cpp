/*
 * Spreads one fishing picture over all screens. Callers give global points; each screen's overlay
 * gets the same nodes at its own local place, so a line, ghost or splash can cross from one screen
 * to the next. Patches are the exception and go to a single screen. The line, ghost and patches
 * stay until they are changed or cleared, while splashes and highlights run an action that ends by
 * removing them.
 */
#include "core/Lake/FishingOverlays.h"

#include "core/Errands/OverlayPixels.h"
#include "core/Lake/PixelLine.h"
#include "platform/runloop/RandomSource.h"
#include "platform/stage/LabelNode.h"
#include "platform/stage/ShapeNode.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

namespace {

constexpr double labelSize = 11;
constexpr double labelHeight = 15;
constexpr double labelCorner = 4;
constexpr Color labelPlate { 0.55, 0.22, 0.12, 0.85 };
constexpr Color ringColour { 1, 0.9, 0.75, 0.9 };
constexpr Color dropColour { 1, 0.93, 0.82, 1 };
constexpr Color highlightFill { 1, 0.62, 0.3, 0.18 };
constexpr Color highlightStroke { 1, 0.62, 0.3, 0.95 };

}

// Reads m_services throughout, since the parameter has been moved from. A system random source is
// made only when none is given, and m_random then refers to the one in use.
FishingOverlays::FishingOverlays(const std::vector<Screen>& screens, Services services)
    : m_services(std::move(services))
    , m_ownRandom(m_services.random ? nullptr : RandomSource::makeSystem())
    , m_random(m_services.random ? *m_services.random : *m_ownRandom)
{
    for (const Screen& screen : screens)
        m_overlays.push_back(std::make_unique<FishingOverlay>(screen, m_services.now));
}

void FishingOverlays::show()
{
    for (auto& overlay : m_overlays)
        overlay->show();
}

void FishingOverlays::hide()
{
    for (auto& overlay : m_overlays)
        overlay->hide();
}

// Hides the line and empties the ghost but leaves running splashes and highlights, which end by
// themselves.
void FishingOverlays::clear()
{
    for (auto& overlay : m_overlays) {
        overlay->line().hide();
        overlay->ghost().isHidden = true;
        overlay->ghost().removeAllChildren();
        overlay->clearPatches();
    }
}

void FishingOverlays::drawLine(std::span<const Point> points, bool hook)
{
    // Drawn once in global coordinates and shared; each overlay shifts it by its screen's origin.
    // When nothing could be drawn, the line shown before stays.
    auto picture = PixelLine::render(points, grid.pixel, grid.origin, lineColour, hook ? std::optional(hookColour) : std::nullopt, 1);
    if (!picture)
        return;
    for (auto& overlay : m_overlays)
        overlay->line().show(picture, { overlay->screenFrame().x, overlay->screenFrame().y });
}

void FishingOverlays::hideLine()
{
    for (auto& overlay : m_overlays)
        overlay->line().hide();
}

void FishingOverlays::splash(Point at)
{
    // The drops are chosen before the loop over the screens, so that a splash on a border looks
    // the same from both sides.
    std::vector<std::pair<double, double>> drops;
    for (int i = 0; i < 7; ++i) {
        double dx = m_random.uniform(-40, 40);
        double dy = m_random.uniform(20, 46);
        drops.emplace_back(dx, dy);
    }
    for (auto& overlay : m_overlays) {
        Point q = overlay->local(at);
        auto ring = ShapeNode::ellipse({ -14, -5, 28, 10 });
        ring->strokeColor = ringColour;
        ring->lineWidth = 2;
        ring->position = q;
        ring->zPosition = 1;
        ring->run(Action::sequence({ Action::group({ Action::scaleTo(3.2, 0.5), Action::fadeOut(0.5) }), Action::removeFromParent() }));
        overlay->scene().addChild(ring);
        for (auto [dx, dy] : drops) {
            auto drop = std::make_shared<SpriteNode>(dropColour, Size { grid.pixel, grid.pixel });
            drop->position = q;
            drop->zPosition = 4;
            // Rises for half of dx, then falls to 14 below the start: dx 40 and dy 30 lead over
            // (20, 30) to (40, -14).
            drop->run(Action::sequence({ Action::moveBy(dx / 2, dy, 0.22).withTimingMode(TimingMode::easeOut),
                Action::group({ Action::moveBy(dx / 2, -14 - dy, 0.3), Action::fadeOut(0.3) }), Action::removeFromParent() }));
            overlay->scene().addChild(drop);
        }
    }
}

// Builds icon and name plate but does not show them: placeGhost makes the ghost visible. Without
// an icon picture only the name is seen.
void FishingOverlays::setGhost(const std::filesystem::path& file, const std::string& name, Size size)
{
    // A width of 8 or less is taken as unusable and replaced by 64 by 64.
    ghostSize = size.width > 8 ? size : Size { 64, 64 };
    Image icon = m_services.fileIcon ? m_services.fileIcon(file) : Image {};
    for (auto& overlay : m_overlays) {
        Node& ghost = overlay->ghost();
        ghost.removeAllChildren();
        if (!icon.empty())
            ghost.addChild(std::make_shared<SpriteNode>(Texture::make(icon, Filtering::linear), ghostSize));
        auto label = std::make_shared<LabelNode>(name);
        label->fontSize = labelSize;
        label->fontColor = Color::white();
        Rect text = label->frame();
        double y = -ghostSize.height / 2 - 10;
        // Centres the text on the plate by its measured frame. With a ghost 64 high, y is -42; a
        // text from -3 with a height of 13 has its middle at 3.5, so the label goes to -45.5.
        label->position = { 0, y - (text.minY() + text.height / 2) };
        Size plate { std::max(24.0, text.width + 10), labelHeight };
        auto background = std::make_shared<SpriteNode>(
            Texture::make(OverlayPixels::roundedRectangle(plate, 1, labelCorner, labelPlate)), plate);
        background->position = { 0, y };
        ghost.addChild(background);
        ghost.addChild(label);
    }
}

// Unlike setGhost it adds no name plate; the offset is measured from the ghost's origin, the point
// that placeGhost moves and turns about.
void FishingOverlays::setExactGhost(const Image& image, Size size, Point offset)
{
    ghostSize = size;
    for (auto& overlay : m_overlays) {
        Node& ghost = overlay->ghost();
        ghost.removeAllChildren();
        auto picture = std::make_shared<SpriteNode>(Texture::make(image, Filtering::linear), size);
        picture->position = offset;
        ghost.addChild(picture);
    }
}

// Sets the ghost on every screen, also where it lies outside, so that it appears by itself when it
// crosses a border.
void FishingOverlays::placeGhost(Point at, double rotation, double scale, double alpha)
{
    for (auto& overlay : m_overlays) {
        Node& ghost = overlay->ghost();
        ghost.position = overlay->local(at);
        ghost.zRotation = rotation;
        ghost.setScale(scale);
        ghost.alpha = alpha;
        ghost.isHidden = false;
    }
}

void FishingOverlays::highlight(const Rect& folder)
{
    // Adds 8 on each side: a folder of 64 by 80 gets a frame of 80 by 96.
    Size size { folder.width + 16, folder.height + 16 };
    for (auto& overlay : m_overlays) {
        auto frame = std::make_shared<SpriteNode>(
            Texture::make(OverlayPixels::roundedFrame(size, 1, 12, highlightFill, highlightStroke, 2.5)), size);
        frame->position = overlay->local({ folder.midX(), folder.midY() });
        frame->alpha = 0;
        Action pulse = Action::sequence({ Action::scaleTo(1.08, 0.3), Action::scaleTo(1, 0.3) });
        // Takes 1.7 in all: 0.2 to appear, two pulses of 0.6 and 0.3 to fade.
        frame->run(Action::sequence({ Action::fadeIn(0.2), Action::repeat(pulse, 2), Action::fadeOut(0.3), Action::removeFromParent() }));
        overlay->scene().addChild(frame);
    }
}

// Gives the patch to the first screen that holds the rect's centre and removes the id from the
// others, so a patch that changes screens leaves none behind. Without a rect, or with a centre on
// no screen, it is removed everywhere.
void FishingOverlays::setPatch(const TexturePtr& texture, Color color, std::optional<Rect> rect, const std::string& id)
{
    FishingOverlay* target = nullptr;
    if (rect) {
        Point centre { rect->midX(), rect->midY() };
        for (auto& overlay : m_overlays) {
            if (FishingOverlays::holds(overlay->screenFrame(), centre)) {
                target = overlay.get();
                break;
            }
        }
    }
    for (auto& overlay : m_overlays) {
        // A target is found only when there is a rect, so the rect can be read here.
        if (overlay.get() == target)
            overlay->setPatch(id, texture, color, *rect);
        else
            overlay->removePatch(id);
    }
}

}
