// The renderer's tracking of what changed between frames: which items were drawn as before, which
// came, went, changed or changed places in the order, and the damage each leaves, in the art and
// in the kept layers.
#include "platform/stage/Renderer.h"

#include "platform/stage/Compositor.h"
#include "platform/stage/DrawList.h"
#include "platform/stage/Node.h"
#include "platform/stage/RendererRecords.h"
#include "platform/stage/SameBits.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace dioravel {

bool Renderer::Drawn::records(const DrawnExtras& extras, const DrawItem& item) const
{
    const Quad& quad = item.quad;
    if (node != item.node || alpha != item.alpha || blendMode != quad.blendMode || effect != quad.effect || !sameBits(toTarget, item.toTarget)
        || !sameBits(rect, quad.rect) || !sameBits(color, quad.color) || !sameBits(colorBlendFactor, quad.colorBlendFactor)
        || hasAttributes != !quad.attributes.empty())
        return false;
    // Effects and attributes are few: only their items read the extras.
    if ((effect && extras.uniforms != effect->uniforms.revision()) || (hasAttributes && !Record::sameAttributes(extras.attributes, quad.attributes)))
        return false;
    // The same texture held again by the node gives the same texels to keep, all else being
    // the same; a texture the node does not hold is known by its serial, and none is kept.
    const TexturePtr* holder = Record::holderOf(quad);
    if (held)
        return holder && quad.texture == held;
    return !holder && texture == (quad.texture ? quad.texture->serial() : 0);
}

bool Renderer::keepLayers(std::span<const double> sceneDepths, const DrawList& items, const Grid& grid)
{
    std::vector<double>& depths = m_depths;
    depths.assign(sceneDepths.begin(), sceneDepths.end());
    std::sort(depths.begin(), depths.end());
    depths.erase(std::unique(depths.begin(), depths.end()), depths.end());
    bool same = depths.size() == m_layers.size()
        && std::equal(depths.begin(), depths.end(), m_layers.begin(), [](double depth, const KeptLayer& layer) { return sameBits(depth, layer.depth); });
    // Layers no longer wanted leave their images for those wanted again.
    while (m_layers.size() > depths.size()) {
        m_spareLayerImages.push_back(std::move(m_layers.back().image));
        m_layers.pop_back();
    }
    while (m_layers.size() < depths.size()) {
        m_layers.emplace_back();
        if (m_spareLayerImages.empty()) {
            ++m_layerImagesMade;
            continue;
        }
        m_layers.back().image = std::move(m_spareLayerImages.back());
        m_spareLayerImages.pop_back();
    }
    for (std::size_t k = 0; k < depths.size(); ++k) {
        KeptLayer& layer = m_layers[k];
        layer.depth = depths[k];
        layer.lastCount = layer.count;
        // The items in depth order below the layer's depth: the first place at or above it.
        std::size_t below = 0, from = items.size();
        while (below < from) {
            const std::size_t middle = below + (from - below) / 2;
            if (items[middle].z < layer.depth)
                below = middle + 1;
            else
                from = middle;
        }
        layer.count = below;
        if (layer.image.width != grid.width || layer.image.height != grid.height) {
            layer.image.width = grid.width;
            layer.image.height = grid.height;
            layer.image.pixels.resize(m_art.pixels.size());
        }
        layer.damage.reset(grid.width, grid.height);
    }
    return same;
}

std::size_t Renderer::levelOf(std::size_t index, bool lastFrame) const
{
    std::size_t level = 0;
    while (level < m_layers.size() && index >= (lastFrame ? m_layers[level].lastCount : m_layers[level].count))
        ++level;
    return level;
}

std::uint32_t Renderer::takeSlot()
{
    if (!m_freeSlots.empty()) {
        std::uint32_t slot = m_freeSlots.back();
        m_freeSlots.pop_back();
        return slot;
    }
    auto slot = std::uint32_t(m_records.size());
    m_records.emplace_back();
    m_recordCovers.emplace_back();
    m_recordExtras.emplace_back();
    return slot;
}

Renderer::Record Renderer::recordAt(std::uint32_t slot) const
{
    return { &m_records[slot], &m_recordCovers[slot].bounds, &m_recordExtras[slot] };
}

void Renderer::releaseSlot(std::uint32_t slot, std::size_t level)
{
    addDamage(recordAt(slot), level);
    // Its textures are let go now, not when the slot is next taken.
    m_recordExtras[slot].texels = nullptr;
    m_recordExtras[slot].holding = nullptr;
    m_records[slot].held = nullptr;
    m_freeSlots.push_back(slot);
}

void Renderer::track(const DrawList& items, double time, bool compare, double since)
{
    int width = m_art.width;
    int height = m_art.height;
    m_drawingSlots.resize(items.size());
    m_drawingNodes.resize(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        m_drawingNodes[i] = items[i].node;
    if (!compare) {
        // Every record is written again, in slots in drawing order; those left over hold nothing.
        std::size_t slots = std::max(m_records.size(), items.size());
        m_records.resize(slots);
        m_recordCovers.resize(slots);
        m_recordExtras.resize(slots);
        m_freeSlots.clear();
        for (std::size_t slot = slots; slot-- > items.size();) {
            m_records[slot] = {};
            m_recordExtras[slot] = {};
            m_freeSlots.push_back(std::uint32_t(slot));
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            Record::note(items[i], width, height, nullptr, m_records[i], m_recordCovers[i], m_recordExtras[i]);
            m_drawingSlots[i] = Placed(std::uint32_t(i), m_recordCovers[i]);
        }
        std::swap(m_drawnSlots, m_drawingSlots);
        std::swap(m_drawnNodes, m_drawingNodes);
        return;
    }
    m_matched.assign(m_drawnSlots.size(), false);
    m_drawnIndex.clear();
    m_movedFrom.clear();
    bool timeMoved = !sameBits(time, since);
    m_kept.clear();
    // Most frames draw the same nodes in the same order, or with a few come or gone: each item is
    // looked for first as far from its last place as the one before it stood, then a little
    // further on (the ones between went), and among all only when not there. A node is drawn
    // once, so where it is found is its place.
    constexpr std::size_t wentAtOnce = 2;
    auto nodeAt = [&](std::size_t place) { return m_drawnNodes[place]; };
    auto drawnAt = [&](std::size_t place, const Node* node) { return place < m_drawnNodes.size() && nodeAt(place) == node; };
    // An item not found near its guess (most often one that came) is looked for along the whole
    // list the first few times in a frame, and after that through an index of it, which costs
    // more to make than a few looks along the list.
    constexpr std::size_t scannedAtMost = 8;
    std::size_t scanned = 0;
    // The records are cold in a frame that follows a rest. While one item is looked at, the
    // records of those some places on are asked for, where the last frame's order says they lie;
    // of nearer ones, whose records have come by then, the extras and the attributes too, where
    // they have an effect or attributes to compare.
    constexpr std::size_t recordsAhead = 16;
    constexpr std::size_t extrasAhead = 4;
    constexpr std::size_t attributesAhead = 2;
    auto slotAt = [&](std::size_t place) { return place < m_drawnSlots.size() ? std::optional(m_drawnSlots[place].slot) : std::nullopt; };
    auto askAhead = [&](std::size_t place) {
        if (auto slot = slotAt(place + recordsAhead))
            Node::prefetch(&m_records[*slot], sizeof(Drawn));
        if (auto slot = slotAt(place + extrasAhead); slot && (m_records[*slot].effect || m_records[*slot].hasAttributes))
            Node::prefetch(&m_recordExtras[*slot], sizeof(DrawnExtras));
        if (auto slot = slotAt(place + attributesAhead); slot && m_records[*slot].hasAttributes) {
            const std::vector<float>& attributes = m_recordExtras[*slot].attributes;
            Node::prefetch(attributes.data(), attributes.size() * sizeof(float));
        }
    };
    for (std::size_t place = 0; place < recordsAhead; ++place) {
        if (auto slot = slotAt(place))
            Node::prefetch(&m_records[*slot], sizeof(Drawn));
    }
    std::ptrdiff_t moved = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::optional<std::size_t> found;
        auto guess = std::size_t(std::ptrdiff_t(i) + moved);
        askAhead(guess);
        for (std::size_t went = 0; went <= wentAtOnce && !found; ++went) {
            if (drawnAt(guess + went, items[i].node)) {
                found = guess + went;
                moved += std::ptrdiff_t(went);
            }
        }
        if (!found) {
            if (scanned < scannedAtMost) {
                ++scanned;
                auto at = std::find(m_drawnNodes.begin(), m_drawnNodes.end(), items[i].node);
                if (at != m_drawnNodes.end())
                    found = std::size_t(at - m_drawnNodes.begin());
            } else {
                if (m_drawnIndex.isEmpty())
                    m_drawnIndex.assign(m_drawnNodes.size(), nodeAt);
                found = m_drawnIndex.find(items[i].node);
            }
            if (found)
                moved = std::ptrdiff_t(*found) - std::ptrdiff_t(i);
        }
        std::size_t level = levelOf(i, false);
        if (!found || m_matched[*found]) {
            // A slot no record of the last frame holds.
            std::uint32_t slot = takeSlot();
            Record::note(items[i], width, height, nullptr, m_records[slot], m_recordCovers[slot], m_recordExtras[slot]);
            m_drawingSlots[i] = Placed(slot, m_recordCovers[slot]);
            addDamage(recordAt(slot), level);
            continue;
        }
        std::size_t wasLevel = levelOf(*found, true);
        m_matched[*found] = true;
        m_drawingSlots[i] = m_drawnSlots[*found];
        m_kept.push_back({ std::uint32_t(i), std::uint32_t(*found) });
        // Drawn as the record says.
        if (!items[i].marked && level == wasLevel)
            continue;
        if (auto bounds = trackKept(items[i], m_drawingSlots[i], level, wasLevel, true, timeMoved, time, since))
            m_movedFrom.push_back({ m_kept.size() - 1, *bounds });
    }
    for (std::size_t j = 0; j < m_drawnSlots.size(); ++j) {
        if (!m_matched[j])
            releaseSlot(m_drawnSlots[j].slot, levelOf(j, true));
    }
    addReorderDamage();
    // The textures the last noted item held are let go.
    m_noted->extras.texels = nullptr;
    m_noted->extras.holding = nullptr;
    std::swap(m_drawnSlots, m_drawingSlots);
    std::swap(m_drawnNodes, m_drawingNodes);
}

bool Renderer::uniformsHold(std::uint32_t slot) const
{
    const Drawn& record = m_records[slot];
    return !record.effect || m_recordExtras[slot].uniforms == record.effect->uniforms.revision();
}

bool Renderer::effectHeld(std::uint32_t slot, bool timeMoved, double time, double since) const
{
    if (!uniformsHold(slot))
        return false;
    const EffectHold& hold = m_recordExtras[slot].hold;
    return !m_records[slot].effect || !timeMoved || (hold.holds(since) && hold.holds(time));
}

std::optional<PixelBox> Renderer::trackKept(const DrawItem& item, Placed& placed, std::size_t level, std::size_t wasLevel,
    bool remade, bool timeMoved, double time, double since)
{
    const std::uint32_t slot = placed.slot;
    const Drawn& record = m_records[slot];
    if (level == wasLevel && (remade ? record.records(m_recordExtras[slot], item) : uniformsHold(slot))) {
        // The record stays as it is.
        if (m_records[slot].effect && timeMoved)
            addEffectDamage(item, m_recordCovers[slot].bounds, time, since, level, m_recordExtras[slot].hold);
        return std::nullopt;
    }
    // Noted apart, compared with the last frame's record, then put in its place.
    Noted& noted = *m_noted;
    Record was = recordAt(slot);
    Record::note(item, m_art.width, m_art.height, &was, noted.drawn, noted.cover, noted.extras);
    Record now { &noted.drawn, &noted.cover.bounds, &noted.extras };
    std::optional<PixelBox> movedFrom;
    const bool looksAsWas = now.looksAs(was);
    if (now.bounds->isEmpty() && was.bounds->isEmpty()) {
        // Outside the picture then and now, as many items of a scene larger than the view are:
        // nothing changed.
    } else if (level == wasLevel && !looksAsWas && now.differsInTexelsOrPlaceFrom(was) && addTexelDamage(item, now, was, level)) {
        // Only where it shows other texels than it did.
        movedFrom = *was.bounds;
    } else if (!looksAsWas || level != wasLevel) {
        // An item that passed a kept depth leaves one layer for another. One that covers what it
        // covered, as one that only faded, damages that once; one that stayed in the tiles it
        // met, or stepped to those beside them, as one box over both places.
        if (level == wasLevel && was.parts().empty() && now.parts().empty() && m_damage.joins(*was.bounds, *now.bounds)) {
            addDamage(was.bounds->united(*now.bounds), level);
        } else {
            addDamage(was, wasLevel);
            if (level != wasLevel || !now.coversAs(was))
                addDamage(now, level);
        }
    } else if (now.drawn->effect && timeMoved) {
        addEffectDamage(item, *now.bounds, time, since, level, noted.extras.hold);
    }
    m_records[slot] = noted.drawn;
    m_recordCovers[slot] = noted.cover;
    placed = Placed(slot, noted.cover);
    DrawnExtras& extras = m_recordExtras[slot];
    extras.parts.swap(noted.extras.parts);
    extras.attributes.swap(noted.extras.attributes);
    extras.uniforms = noted.extras.uniforms;
    extras.hold = noted.extras.hold;
    Record::keepHold(extras.texels, &noted.extras.texels);
    Record::keepHold(extras.holding, &noted.extras.holding);
    return movedFrom;
}

void Renderer::trackChanged(const DrawList& items, double time, double since)
{
    const std::vector<std::uint32_t>& changed = m_workspace->relisting.changed;
    m_trackedItems.clear();
    auto effect = m_effectItems.begin();
    for (std::uint32_t place : changed) {
        for (; effect != m_effectItems.end() && *effect < place; ++effect)
            m_trackedItems.push_back({ *effect, false });
        if (effect != m_effectItems.end() && *effect == place)
            ++effect;
        m_trackedItems.push_back({ place, true });
    }
    for (; effect != m_effectItems.end(); ++effect)
        m_trackedItems.push_back({ *effect, false });
    if (m_workspace->relisting.reshaped) {
        trackReshaped(items, time, since);
    } else {
        // Each item keeps its place and slot: the records of the others hold as they are.
        bool timeMoved = !sameBits(time, since);
        for (auto [place, remade] : m_trackedItems) {
            Placed& placed = m_drawnSlots[place];
            std::size_t level = levelOf(place, false);
            std::size_t wasLevel = levelOf(place, true);
            if (!remade && level == wasLevel && effectHeld(placed.slot, timeMoved, time, since))
                continue;
            trackKept(items[place], placed, level, wasLevel, remade, timeMoved, time, since);
        }
    }
    // The textures the last noted item held are let go.
    m_noted->extras.texels = nullptr;
    m_noted->extras.holding = nullptr;
}

namespace {

// Moves what lies from `from` on along by `moved` places, the list growing or shrinking.
template<typename T>
void moveAlong(std::vector<T>& list, std::size_t from, std::ptrdiff_t moved)
{
    auto start = list.begin() + std::ptrdiff_t(from);
    if (moved > 0) {
        list.resize(list.size() + std::size_t(moved));
        std::move_backward(list.begin() + std::ptrdiff_t(from), list.end() - moved, list.end());
    } else if (moved < 0) {
        std::move(start, list.end(), start + moved);
        list.resize(std::size_t(std::ptrdiff_t(list.size()) + moved));
    }
}

}

void Renderer::trackReshaped(const DrawList& items, double time, double since)
{
    const Relisting& relisting = m_workspace->relisting;
    // What went leaves where it was, and its slot to what came.
    for (std::uint32_t was : relisting.went)
        releaseSlot(m_drawnSlots[was].slot, levelOf(was, true));
    // The slots and nodes of the items in the window that changed, read before what lies past it
    // moves: an item that stayed is known by them, without a look at the list.
    const std::size_t first = relisting.first;
    const std::size_t stop = std::size_t(std::ptrdiff_t(relisting.last) - relisting.moved);
    m_windowSlots.assign(m_drawnSlots.begin() + std::ptrdiff_t(first), m_drawnSlots.begin() + std::ptrdiff_t(stop));
    m_windowNodes.assign(m_drawnNodes.begin() + std::ptrdiff_t(first), m_drawnNodes.begin() + std::ptrdiff_t(stop));
    moveAlong(m_drawnSlots, stop, relisting.moved);
    moveAlong(m_drawnNodes, stop, relisting.moved);
    for (std::size_t place = first; place < relisting.last; ++place) {
        std::uint32_t was = relisting.wasPlaces[place - first];
        if (was != Relisting::came) {
            m_drawnSlots[place] = m_windowSlots[was - first];
            m_drawnNodes[place] = m_windowNodes[was - first];
            continue;
        }
        m_drawnNodes[place] = items[place].node;
        std::uint32_t slot = takeSlot();
        Record::note(items[place], m_art.width, m_art.height, nullptr, m_records[slot], m_recordCovers[slot], m_recordExtras[slot]);
        m_drawnSlots[place] = Placed(slot, m_recordCovers[slot]);
        addDamage(recordAt(slot), levelOf(place, false));
    }
    bool timeMoved = !sameBits(time, since);
    m_movedFrom.clear();
    for (auto [place, remade] : m_trackedItems) {
        std::uint32_t was = relisting.wasPlace(place);
        if (was == Relisting::came)
            continue;
        Placed& placed = m_drawnSlots[place];
        std::size_t level = levelOf(place, false);
        std::size_t wasLevel = levelOf(was, true);
        if (!remade && level == wasLevel && effectHeld(placed.slot, timeMoved, time, since))
            continue;
        if (auto bounds = trackKept(items[place], placed, level, wasLevel, remade, timeMoved, time, since))
            m_movedFrom.push_back({ place, *bounds });
    }
    addComeBackDamage();
}

void Renderer::addComeBackDamage()
{
    // The items that stayed keep their order. One that went out of the list and came back keeps
    // its order with them when as many of them stand before it as stood before it, and with the
    // others that came back when their old places still rise; any other may now cover one of
    // those the other way round, where both lie. Where it was and where it is covers that.
    const Relisting& relisting = m_workspace->relisting;
    m_goneBefore.assign(relisting.went.begin(), relisting.went.end());
    for (std::uint32_t place : relisting.cameBack)
        m_goneBefore.push_back(relisting.wasPlace(place));
    std::sort(m_goneBefore.begin(), m_goneBefore.end());
    std::size_t fresh = 0;
    auto cameBack = relisting.cameBack.begin();
    std::optional<std::uint32_t> latestInOrder;
    // Past the last that came back, no place is looked at.
    for (std::size_t place = relisting.first; cameBack != relisting.cameBack.end(); ++place) {
        std::uint32_t was = relisting.wasPlaces[place - relisting.first];
        bool back = cameBack != relisting.cameBack.end() && *cameBack == place;
        if (was != Relisting::came && !back)
            continue;
        ++fresh;
        if (!back)
            continue;
        ++cameBack;
        auto goneEarlier = std::size_t(std::lower_bound(m_goneBefore.begin(), m_goneBefore.end(), was) - m_goneBefore.begin());
        bool inOrder = was - goneEarlier == place - (fresh - 1) && (!latestInOrder || was > *latestInOrder);
        if (inOrder) {
            latestInOrder = was;
            continue;
        }
        auto movedFrom = std::find_if(m_movedFrom.begin(), m_movedFrom.end(), [&](const MovedFrom& moved) { return moved.kept == place; });
        if (movedFrom != m_movedFrom.end())
            addDamage(movedFrom->bounds, levelOf(was, true));
        addDamage(recordAt(m_drawnSlots[place].slot), levelOf(place, false));
    }
}

void Renderer::addReorderDamage()
{
    // Two items that changed places in the order may now cover each other the other way round,
    // where both lie. The longest run of items still in their old order stays; every pair that
    // changed places holds one of the others, and where that one was and is covers the pair's
    // overlap then and now. Most frames keep every item in its old order: then all of them are
    // the run.
    if (std::is_sorted(m_kept.begin(), m_kept.end(), [](const Kept& a, const Kept& b) { return a.was < b.was; }))
        return;
    m_runEnds.clear();
    m_runBefore.assign(m_kept.size(), std::nullopt);
    for (std::size_t k = 0; k < m_kept.size(); ++k) {
        auto longer = std::lower_bound(m_runEnds.begin(), m_runEnds.end(), m_kept[k].was,
            [&](std::size_t end, std::size_t was) { return m_kept[end].was < was; });
        if (longer != m_runEnds.begin())
            m_runBefore[k] = *(longer - 1);
        if (longer == m_runEnds.end())
            m_runEnds.push_back(k);
        else
            *longer = k;
    }
    m_inRun.assign(m_kept.size(), false);
    for (std::optional<std::size_t> k = m_runEnds.back(); k; k = m_runBefore[*k])
        m_inRun[*k] = true;
    auto movedFrom = m_movedFrom.begin();
    for (std::size_t k = 0; k < m_kept.size(); ++k) {
        bool moved = movedFrom != m_movedFrom.end() && movedFrom->kept == k;
        if (moved)
            ++movedFrom;
        if (m_inRun[k])
            continue;
        // Where it was is where it is, but for a record written again: one that only moved has
        // its old bounds kept, and any other had its old place damaged whole as it was written.
        if (moved)
            addDamage((movedFrom - 1)->bounds, levelOf(m_kept[k].was, true));
        addDamage(recordAt(m_drawingSlots[m_kept[k].now].slot), levelOf(m_kept[k].now, false));
    }
}

void Renderer::addDamage(const Record& record, std::size_t level)
{
    if (record.parts().empty()) {
        addDamage(*record.bounds, level);
        return;
    }
    for (const PixelBox& part : record.parts())
        addDamage(part, level);
}

void Renderer::addDamage(const PixelBox& box, std::size_t level)
{
    m_damage.add(box);
    for (std::size_t k = level; k < m_layers.size(); ++k)
        m_layers[k].damage.add(box);
}

void Renderer::addEffectDamage(const DrawItem& item, const PixelBox& bounds, double time, double since, std::size_t level,
    EffectHold& hold)
{
    if (hold.holds(since) && hold.holds(time))
        return;
    const Quad& quad = item.quad;
    const Effect& effect = *quad.effect;
    TextureSampler sampler(quad.texture, quad.texture ? Pixel {} : quad.color.premultiplied());
    EffectContext context { time, sampler, effect.uniforms, quad.attributes };
    if (!effect.changes) {
        addDamage(bounds, level);
    } else {
        // What changed since a time whose output held until then is what changed since the
        // start of that hold, the time the effect was last asked about, whose workings it may
        // have kept.
        double before = hold.holds(since) ? hold.from : since;
        m_effectChanges.clear();
        effect.changes(context, before, m_effectChanges);
        for (const Rect& unit : m_effectChanges)
            addDamage(Compositor::partBounds(item, unit).intersected(bounds), level);
    }
    hold = effect.holdsUntil ? EffectHold { time, effect.holdsUntil(context) } : EffectHold {};
}

}
