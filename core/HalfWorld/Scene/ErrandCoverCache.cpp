/*
 * Builds one alpha mask of the props in front of the avatar by drawing each prop separately and
 * merging the results. propsInFront selects the props, has keptFor find or renew each one's
 * drawing, drops the drawings not used this time, and merges the rest into m_alpha. Each drawing
 * carries a serial number, and an unchanged area with unchanged serials returns the previous mask
 * without merging again. The returned reference is to a member, so the next call may change its
 * contents.
 */
#include "core/HalfWorld/Scene/ErrandCoverCache.h"

#include "platform/stage/SpriteNode.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dioravel {

namespace {

// Strict comparisons: frames that only touch along an edge do not overlap.
bool coverFramesOverlap(const Rect& a, const Rect& b)
{
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

// The part of `a` inside `b`; empty when they do not overlap.
Rect coverOverlap(const Rect& a, const Rect& b)
{
    const double left = std::max(a.minX(), b.minX());
    const double bottom = std::max(a.minY(), b.minY());
    const double right = std::min(a.maxX(), b.maxX());
    const double top = std::min(a.maxY(), b.maxY());
    return right > left && top > bottom ? Rect { left, bottom, right - left, top - bottom } : Rect {};
}

bool coverHolds(const Rect& outer, const Rect& inner)
{
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() && inner.maxY() <= outer.maxY();
}

// Outward to whole points, no further than `bound` (whole itself), so that a frame without end
// stays finite.
Rect wholeWithin(const Rect& frame, const Rect& bound)
{
    // A frame from 10.3 to 20.6 widens to 10 to 21, so partly covered pixels are kept.
    const double left = std::max(std::floor(frame.minX()), bound.minX());
    const double bottom = std::max(std::floor(frame.minY()), bound.minY());
    const double right = std::min(std::ceil(frame.maxX()), bound.maxX());
    const double top = std::min(std::ceil(frame.maxY()), bound.maxY());
    return right > left && top > bottom ? Rect { left, bottom, right - left, top - bottom } : Rect {};
}

// Calls `visit` on each sprite of the subtree that has an effect.
template<typename Visit>
void eachEffectSprite(const Node& node, Visit&& visit)
{
    if (auto sprite = dynamic_cast<const SpriteNode*>(&node); sprite && sprite->effect())
        visit(*sprite);
    for (const auto& child : node.children())
        eachEffectSprite(*child, visit);
}

// Multiplying after each XOR makes the result depend on the order of the revisions as well as
// their values. A subtree without effects gives 0.
std::uint64_t uniformsOf(const Node& prop)
{
    std::uint64_t folded = 0;
    eachEffectSprite(prop, [&](const SpriteNode& sprite) { folded = (folded ^ sprite.effect()->uniforms.revision()) * 0x100000001b3u; });
    return folded;
}

// Until when every effect of the subtree shows at `time` what it shows then: `time` itself for an
// effect that cannot tell.
double holdOf(const Node& prop, double time)
{
    // Stays infinite for a subtree without effects, whose drawing then ages only through its
    // revision, uniforms or area.
    double until = std::numeric_limits<double>::infinity();
    eachEffectSprite(prop, [&](const SpriteNode& sprite) {
        const Effect& effect = *sprite.effect();
        const std::optional<Quad> quad = sprite.quad();
        if (!effect.holdsUntil || !quad) {
            // Holding until `time` itself means the drawing serves again only at exactly that
            // time.
            until = std::min(until, time);
            return;
        }
        TextureSampler sampler(quad->texture, quad->texture ? Pixel {} : quad->color.premultiplied());
        until = std::min(until, effect.holdsUntil({ time, sampler, effect.uniforms, quad->attributes }));
    });
    return until;
}

}

// Reuses the prop's drawing if it still holds, else draws it again into the same entry. It returns
// an index because adding or erasing entries can move the others.
std::optional<std::size_t> ErrandCoverCache::keptFor(const Node& prop, const Rect& frame, const Rect& area, double time)
{
    const Rect room { area.minX() - ErrandCoverCache::room, area.minY() - ErrandCoverCache::room,
        area.width + 2 * ErrandCoverCache::room, area.height + 2 * ErrandCoverCache::room };
    // Only the part inside the area has to be covered, while a new drawing reaches into the wider
    // room. An area 100 wide gets a room 228 wide.
    const Rect needed = wholeWithin(frame, area);
    const std::uint64_t uniforms = uniformsOf(prop);
    auto found = std::ranges::find(m_kept, &prop, &Kept::node);
    // The equal time is tested separately because holdsUntil may be no later than madeAt. A time
    // before madeAt forces a new drawing.
    if (found != m_kept.end() && found->revision == prop.changedBelowAt() && found->uniforms == uniforms
        && (time == found->madeAt || (time > found->madeAt && time < found->holdsUntil)) && coverHolds(found->drawn, needed))
        return std::size_t(found - m_kept.begin());
    if (found == m_kept.end()) {
        found = m_kept.emplace(m_kept.end());
        found->node = &prop;
    }
    const Rect drawn = wholeWithin(frame, room);
    auto image = m_renderer.image(prop, { .crop = drawn, .scale = 1, .filter = std::nullopt });
    ++m_drawings;
    // The copy below and the merge index by these sizes, so an image of another size is refused.
    // The entry goes too, or its old alpha would stay behind.
    if (!image || image->width != int(drawn.width) || image->height != int(drawn.height)) {
        m_kept.erase(found);
        return std::nullopt;
    }
    found->revision = prop.changedBelowAt();
    found->uniforms = uniforms;
    found->madeAt = time;
    found->holdsUntil = holdOf(prop, time);
    found->drawn = drawn;
    found->alpha.resize(std::size_t(image->width) * std::size_t(image->height));
    // Alpha is the fourth of each pixel's four bytes.
    for (std::size_t i = 0; i < found->alpha.size(); ++i)
        found->alpha[i] = image->pixels[i * 4 + 3];
    found->serial = m_drawings;
    return std::size_t(found - m_kept.begin());
}

const std::vector<std::uint8_t>& ErrandCoverCache::propsInFront(const Node& world, const Node& avatar, const Rect& area, double time)
{
    // Entries not marked again by the loop below are erased after it, which also drops props that
    // have left the world before their node pointers are looked up again.
    for (Kept& kept : m_kept)
        kept.used = false;
    for (const auto& child : world.children()) {
        // Written as negated comparisons, so a NaN alpha or depth skips the prop as well.
        if (child.get() == &avatar || child->isHidden() || !(child->alpha() > 0) || !(child->zPosition() > avatar.zPosition())
            || child->contentLayer() != "props")
            continue;
        const Rect frame = child->calculateAccumulatedFrame();
        if (!coverFramesOverlap(frame, area))
            continue;
        if (std::optional<std::size_t> at = keptFor(*child, frame, area, time))
            m_kept[*at].used = true;
    }
    // What is kept is then what stands in front now; the same drawings over the same area give
    // the same alpha.
    std::erase_if(m_kept, [](const Kept& kept) { return !kept.used; });
    std::vector<std::uint64_t> serials;
    serials.reserve(m_kept.size());
    for (const Kept& kept : m_kept)
        serials.push_back(kept.serial);
    // The serials are compared in order, so a redrawn, added or dropped prop makes the lists
    // differ.
    if (area == m_shownArea && serials == m_shownSerials)
        return m_alpha;
    m_shownArea = area;
    m_shownSerials = std::move(serials);
    m_alpha.clear();
    if (m_kept.empty())
        return m_alpha;
    const int width = int(area.width);
    m_alpha.assign(std::size_t(width) * std::size_t(area.height), 0);
    for (const Kept& kept : m_kept) {
        const Rect shared = coverOverlap(kept.drawn, area);
        const int columns = int(shared.width);
        // Scene y points up while rows count from the top. With the drawing's top at 300 and the
        // area's at 250, the first pass reads row 50 and writes row 0.
        for (double top = shared.maxY(); top > shared.minY(); --top) {
            const std::uint8_t* from = &kept.alpha[std::size_t(kept.drawn.maxY() - top) * std::size_t(kept.drawn.width)
                + std::size_t(shared.minX() - kept.drawn.minX())];
            std::uint8_t* to = &m_alpha[std::size_t(area.maxY() - top) * std::size_t(width) + std::size_t(shared.minX() - area.minX())];
            // The larger alpha wins, so overlapping props do not add up and the order of entries
            // does not matter.
            for (int i = 0; i < columns; ++i)
                to[i] = std::max(to[i], from[i]);
        }
    }
    return m_alpha;
}

}
