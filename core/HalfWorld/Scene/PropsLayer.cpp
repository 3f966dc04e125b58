/*
 * Turns the placed items of a world into sprites and tells the walk grid what stands where.
 * place() goes through the items once, giving each its sprite, sway, animation and watcher before
 * it adds the blockers, occluders and salient spots. redraw() later changes the art inside an
 * existing sprite and leaves the grid as place() filled it. An item's index ties its sprite to the
 * watcher, the animator and the lighting layer. Item y grows downwards and scene y upwards, so
 * positions are flipped with the map's height.
 */
#include "core/HalfWorld/Scene/PropsLayer.h"

#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Foundation/Props.h"
#include "core/HalfWorld/Library/PropAnimator.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/HalfWorld/Scene/LightingLayer.h"
#include "core/HalfWorld/Scene/SceneNodes.h"
#include "core/HalfWorld/Scene/WalkGrid.h"
#include "core/HalfWorld/Sway/Sway.h"
#include "platform/stage/Action.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

namespace {

// Added for each swaying prop, so that props placed one after another do not move in step.
constexpr float swayStep = 1.37f;
// Pictures taller than this (in map-scaled pixels) sway further.
constexpr double tallPicture = 56;
// Pictures at least this many pixels tall also give a tree crown.
constexpr int crownHeight = 61;

using SceneNodes::tagLayer;
using SceneNodes::texture;

}

PropsLayer::PropsLayer(Node& world, const WorldMap& map)
    : m_world(world)
    , m_map(map)
{
}

void PropsLayer::sway(SpriteNode& sprite, const PropArt& art, bool tall)
{
    // The sprite must already be owned by a shared_ptr; shared_from_this() throws otherwise.
    auto held = std::static_pointer_cast<SpriteNode>(sprite.shared_from_this());
    // Still art gets no effect here but is handed over all the same. The phase does not advance
    // for it, so still props leave no gaps in the sequence.
    if (!(art.sway > 0) || art.canvas->width() < 1) {
        m_swayInView.take(held);
        return;
    }
    swayPhase += swayStep;
    sprite.setEffect(Sway::effect());
    sprite.setValue(float(art.sway), "a_base");
    sprite.setValue(swayPhase, "a_phase");
    sprite.setValue(tall ? 2.2f : 1.2f, "a_amp");
    sprite.setValue(float(art.canvas->width()), "a_width");
    m_swayInView.take(held);
}

bool PropsLayer::isTall(const Canvas& canvas) const
{
    // With 32-pixel tiles s is 2: a picture 100 pixels high counts as 50 and is not tall, one of
    // 120 counts as 60 and is. Baked maps and tiles under 16 pixels compare the plain height.
    const double s = m_map.tile / 16.0;
    return !m_map.baked && s >= 1 ? canvas.height() / s > tallPicture : canvas.height() > tallPicture;
}

void PropsLayer::place(const std::vector<PlacedItem>& items, WalkGrid& grid, const LightingLayer* lighting, const Watch& watch)
{
    ambienceItems = items;
    const double height = double(m_map.tile) * m_map.rows;
    const PaintContext paint = PaintContext::of(m_map.theme.spec);
    for (const PlacedItem& item : items) {
        const PropArt& art = item.art;
        const Canvas& canvas = *art.canvas;
        auto sprite = std::make_shared<SpriteNode>(texture(lighting ? lighting->litCanvas(art, item.x, item.y) : canvas));
        // The anchor is a fraction measured from the bottom, while footY counts from the top: a
        // foot at (8, 30) in a 16 by 32 picture gives (0.5, 0.0625). It puts the foot exactly on
        // the sprite's position.
        sprite->setAnchorPoint({ double(art.footX) / canvas.width(), 1 - double(art.footY) / canvas.height() });
        sprite->setPosition({ item.x, height - item.y });
        // Taken from the unflipped y, so a prop further down the map is drawn in front of those
        // behind it.
        sprite->setZPosition(item.y);
        sway(*sprite, art, isTall(canvas));
        m_world.addChild(tagLayer(sprite, "props"));
        m_sprites.push_back(sprite);
        if (art.anim) {
            // Every frame of a library creature is lit as its picture is, at its own foot.
            PropAnimator::run(sprite, art, std::int64_t(&item - items.data()), [&](const Canvas& frame) {
                if (!lighting)
                    return texture(frame);
                // The copy keeps the foot and the other data of the art and changes only the
                // picture.
                PropArt framed = art;
                framed.canvas = std::make_shared<Canvas>(frame);
                return texture(lighting->litCanvas(framed, item.x, item.y));
            });
        }
        if (art.customKey)
            watch(sprite, *art.customKey, std::size_t(&item - items.data()));
        if (art.isCustom)
            customSpots.push_back({ item.x, item.y });
        // The rectangle ends at the foot line; rows of the picture below the foot are left out.
        grid.artRects.push_back({ Rect { item.x - art.footX, item.y - art.footY, double(canvas.width()), double(art.footY) }, item.y });
        grid.addOccluder(art, item.x, item.y);

        // Halfway between the foot and the top of the picture.
        Point middle { item.x, item.y - art.footY / 2.0 };
        const bool asked = art.label && art.label->starts_with("feature:");
        if (art.isCustom) {
            // The weight grows with the square of the height: 30 pixels give 3, 60 give 12, and
            // from 120 up it stays at 48. Small pictures do not fall below 3 * 0.6 * 0.6 = 1.08.
            double f = canvas.height() / 30.0;
            double w = f >= 4 ? 4 : std::max(f, 0.6);
            grid.salientItems.push_back({ middle, 3 * w * w, asked });
            // The tallest custom prop of 80 pixels or more wins; among equals the first one placed
            // stays.
            if (canvas.height() >= 80 && (!grid.landmark || grid.landmark->height < canvas.height()))
                grid.landmark = Landmark { { item.x, item.y }, canvas.height() };
        } else if (art.blocker.w >= 26 && canvas.width() >= 34) {
            grid.salientItems.push_back({ middle, 3, asked });
        } else if (canvas.height() >= 29 || asked) {
            // An asked-for feature under 29 pixels is still listed, with weight 0.
            grid.salientItems.push_back({ middle, canvas.height() >= 29 ? 0.5 : 0, asked });
        }

        if (!lighting) {
            auto shadow = std::make_shared<SpriteNode>(texture(Props::shadow(art.shadow.rx, art.shadow.ry, paint)));
            shadow->setPosition({ std::round(item.x + art.shadow.dx), height - std::round(item.y + art.shadow.dy) });
            shadow->setZPosition(SceneNodes::shadowZ);
            m_world.addChild(tagLayer(shadow, "props"));
        }

        if (auto area = art.blockedArea(item.x, item.y))
            grid.blockers.push_back({ area->x, area->y, area->w, area->h });
        // The crown point lies 60% of the height above the foot: a 100-pixel picture standing at y
        // 500 gives y 440.
        if (canvas.height() >= crownHeight)
            treeCrowns.push_back({ { item.x, item.y - 0.6 * canvas.height() }, false });
    }
}

void PropsLayer::redraw(const std::shared_ptr<SpriteNode>& sprite, const PropArt& art, bool final, std::size_t index, LightingLayer* lighting)
{
    // Empty without lighting, or when the lighting layer knows no foot for this index;
    // replaceArt() is then skipped at the end.
    std::optional<Point> foot = lighting ? lighting->footOf(index) : std::nullopt;
    Point at = foot.value_or(Point { -1, -1 });
    // Each frame is treated as the picture is: cut where it stands in water and relit.
    auto make = [&](const Canvas& canvas) {
        if (!lighting)
            return texture(canvas);
        PropArt framed = art;
        framed.canvas = std::make_shared<Canvas>(canvas);
        return texture(lighting->litCanvas(framed, at.x, at.y));
    };
    const Canvas& canvas = *art.canvas;
    sprite->setTexture(make(canvas));
    // New art may have another size and foot. Resetting both keeps the foot on the sprite's
    // unchanged position, and so its depth stays right too.
    sprite->setSize({ double(canvas.width()), double(canvas.height()) });
    sprite->setAnchorPoint({ double(art.footX) / canvas.width(), 1 - double(art.footY) / canvas.height() });
    // Cleared first because sway() returns early for still art and would leave the old effect on
    // the sprite.
    sprite->setEffect(nullptr);
    sway(*sprite, art, isTall(canvas));
    if (final) {
        sprite->setAlpha(0);
        sprite->run(Action::fadeIn(0.4));
    }
    // Art without animation must not keep the action of earlier art running, or that would go on
    // changing the picture.
    if (art.anim)
        PropAnimator::run(sprite, art, std::int64_t(index), make);
    else
        sprite->removeAction("character");
    if (lighting && foot)
        lighting->replaceArt(index, art, final);
}

}
