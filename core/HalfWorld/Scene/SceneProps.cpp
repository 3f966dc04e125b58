/*
 * Puts a world's props into the scene and tells the walking grid about them. Each prop becomes a
 * sprite standing on its foot point, and the same pass fills the grid's art rectangles, occluders,
 * blockers, salient items and landmark. WalkGrid works out walkable cells, hidden cells and the
 * spawn point from those lists, so placing has to come before its builds. The rest makes the fixed
 * list of arctic props.
 */
#include "core/HalfWorld/Scene/HalfWorldScene.h"

#include "core/HalfWorld/Foundation/DrawingGlobals.h"
#include "core/HalfWorld/Foundation/Props.h"
#include "core/HalfWorld/PostEffect/PostFX.h"
#include "core/HalfWorld/Scene/ScenePlugins.h"
#include "core/HalfWorld/Scene/WorldProps.h"
#include "core/HalfWorld/Sway/Sway.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

namespace {

constexpr double shadowZ = -5000;
constexpr float swayStep = 1.37f;
// Pictures taller than this (in map-scaled pixels) sway further.
constexpr double tallPicture = 56;
constexpr int crownHeight = 61;

}

void HalfWorldScene::placeProps()
{
    // A plug-in that returns true has taken over the placing: the plug-ins after it are not asked
    // and nothing below runs.
    for (const auto& plugin : m_plugins) {
        if (plugin->placeProps(*this))
            return;
    }
    switch (theme.spec.layout) {
    case WorldSpec::Layout::village:
        sayMissing("the village's props");
        return;
    case WorldSpec::Layout::baked:
        placeBaked();
        return;
    case WorldSpec::Layout::arctic:
    case WorldSpec::Layout::generated:
        break;
    }

    std::vector<PlacedItem> items = WorldProps::of(*map);
    // Ascending y is back to front. Items of equal y keep their order, which also decides which of
    // two equally tall landmarks stays.
    std::ranges::stable_sort(items, {}, &PlacedItem::y);
    ambienceItems = items;
    // Lit worlds take their shadows from the lighting layer and show their props relit.
    const bool lit = PostFX::applies(theme.spec);
    const double height = sceneHeight();
    const double s = map->tile / 16.0;
    for (const PlacedItem& item : items) {
        const PropArt& art = item.art;
        const Canvas& canvas = *art.canvas;
        auto sprite = std::make_shared<SpriteNode>(texture(lit ? litCanvas(art, item.x, item.y) : canvas));
        // The foot point becomes the anchor, with y turned round because the scene counts upward
        // and the canvas downward: a foot at row 27 of 30 gives 1 - 0.9 = 0.1.
        sprite->anchorPoint = { double(art.footX) / canvas.width(), 1 - double(art.footY) / canvas.height() };
        sprite->position = { item.x, height - item.y };
        // Props further down the map get a higher z and so cover those behind them.
        sprite->zPosition = item.y;
        if (art.sway > 0 && canvas.width() >= 1) {
            // On a drawn map of scale 1 or more the height is first divided by the scale: at tile
            // 32 a picture 100 high counts as 50 and sways little, one 120 high counts as 60 and
            // sways further.
            bool tall = !map->baked && s >= 1 ? canvas.height() / s > tallPicture : canvas.height() > tallPicture;
            // Each swaying prop starts 1.37 further on than the last, so neighbours do not move in
            // step.
            swayPhase += swayStep;
            sprite->effect = Sway::effect();
            sprite->setValue(float(art.sway), "a_base");
            sprite->setValue(swayPhase, "a_phase");
            sprite->setValue(tall ? 2.2f : 1.2f, "a_amp");
            sprite->setValue(float(canvas.width()), "a_width");
        }
        addChild(tagLayer(sprite, "props"));
        m_propSprites.push_back(sprite);
        if (art.anim)
            sayMissing("the animation of library creatures");
        if (art.customKey)
            sayMissing("the drawn custom props");
        if (art.isCustom)
            customSpots.push_back({ item.x, item.y });
        // Covers the art from its top down to the foot row. salientSpawn uses it with the foot's y
        // to skip cells that lie behind the art.
        m_grid.artRects.push_back({ Rect { item.x - art.footX, item.y - art.footY, double(canvas.width()), double(art.footY) }, item.y });
        m_grid.addOccluder(art, item.x, item.y);

        Point middle { item.x, item.y - art.footY / 2.0 };
        if (art.isCustom) {
            // The weight grows with the square of the height, with w held between 0.6 and 4: 60
            // pixels give w = 2 and weight 12, and 120 or more give 48.
            double f = canvas.height() / 30.0;
            double w = f >= 4 ? 4 : std::max(f, 0.6);
            m_grid.salientItems.push_back({ middle, 3 * w * w });
            if (canvas.height() >= 80 && (!m_grid.landmark || m_grid.landmark->height < canvas.height()))
                m_grid.landmark = Landmark { { item.x, item.y }, canvas.height() };
        } else if (art.blocker.w >= 26 && canvas.width() >= 34) {
            m_grid.salientItems.push_back({ middle, 3 });
        } else if (canvas.height() >= 29) {
            m_grid.salientItems.push_back({ middle, 0.5 });
        }

        if (!lit) {
            auto shadow = std::make_shared<SpriteNode>(texture(Props::shadow(art.shadow.rx, art.shadow.ry)));
            shadow->position = { std::round(item.x + art.shadow.dx), height - std::round(item.y + art.shadow.dy) };
            shadow->zPosition = shadowZ;
            addChild(tagLayer(shadow, "props"));
        }

        if (auto area = art.blockedArea(item.x, item.y))
            m_grid.blockers.push_back({ area->x, area->y, area->w, area->h });
        if (canvas.height() >= crownHeight)
            treeCrowns.push_back({ { item.x, item.y - 0.6 * canvas.height() }, false });
    }
    if (lit)
        addLighting(items);
}

// Later strokes cover earlier ones, so the body goes down before its light and dark edges, its
// marks and its foot strip.
PropArt HalfWorldScene::standingStone()
{
    const Palette& p = Pal::p;
    auto canvas = std::make_shared<Canvas>(16, 30);
    Canvas& c = *canvas;
    c.rect(1, 1, 14, 5, p.stoneTop);
    c.hline(1, 1, 14, p.pillarTop);
    c.rect(1, 6, 14, 22, p.stone);
    c.rect(1, 6, 2, 22, p.stoneLight);
    c.rect(12, 6, 3, 22, p.stoneDark);
    c.hline(1, 6, 14, p.stoneDark.mix(p.stone, 0.4));
    for (auto [x, y] : { std::pair { 6, 12 }, { 7, 13 }, { 8, 14 }, { 9, 13 }, { 7, 17 }, { 8, 17 }, { 6, 20 }, { 9, 20 },
             { 7, 21 }, { 8, 21 } })
        c.set(x, y, p.stoneDark);
    c.rect(1, 25, 14, 3, p.stoneDark.mix(p.grassDark, 0.3));
    Props::snowCap(c, 4);
    c.outline(p.edge);
    return PropArt(std::move(canvas), 8, 27, { 5, 0, 9, 3 }, { 14, 5 });
}

// Positions are multiples of t plus offsets that do not grow with it: at t = 16 the first pine
// stands at x = 45 * 16 - 6 = 714, y = 160. The list is not sorted by y.
std::vector<PlacedItem> HalfWorldScene::arcticProps(double t)
{
    std::vector<PlacedItem> items;
    auto add = [&](PropArt art, double x, double y) { items.push_back({ std::move(art), x, y }); };
    add(Props::pine(3, 1.0), 45 * t - 6, 10 * t);
    add(Props::pine(8, 0.85), 27 * t, 4 * t);
    add(Props::pine(50, 0.75), 10 * t, 6 * t);
    add(Props::pine(12, 1.0), 43 * t, 21 * t);
    add(Props::pine(21, 0.9), 14 * t, 30 * t);
    add(Props::pine(30, 1.0), 28 * t, 31 * t);
    add(Props::pine(44, 0.8), 45 * t - 4, 31 * t);
    add(Props::berryBush(5), 21 * t, 10 * t + 8);
    add(Props::berryBush(6), 17 * t, 24 * t);
    add(Props::berryBush(7), 44 * t, 16 * t);
    add(Props::berryBush(9), 11 * t, 21 * t);
    add(Props::barrel(), 23 * t + 6, 13 * t + 14);
    add(Props::crate(), 29 * t + 8, 13 * t + 14);
    add(Props::crate(), 38 * t, 22 * t + 10);
    add(Props::signpost(), 32 * t, 16 * t);
    add(standingStone(), 40 * t, 3 * t);
    add(standingStone(), 41 * t + 4, 8 * t);
    add(Props::runeStone(), 10 * t + 4, 15 * t);
    add(Props::runeStone(), 20 * t, 28 * t);
    add(Props::banner(), 12 * t - 4, 12 * t);
    add(Props::rock(true), 44 * t, 2 * t);
    add(Props::rock(false), 24 * t, 27 * t);
    add(Props::rock(true), 36 * t, 30 * t);
    add(Props::rock(false), 19 * t, 4 * t);
    return items;
}

}
