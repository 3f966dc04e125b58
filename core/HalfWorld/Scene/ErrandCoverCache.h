#pragma once

#include "platform/stage/Geometry.h"
#include "platform/stage/Node.h"
#include "platform/stage/Renderer.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace dioravel {

// The alpha of the props drawn in front of the avatar (deeper in the scene's order) around it,
// for the errand overlay's cover, kept from step to step: each such prop is drawn once over the
// area and some room around it, and again only when it changed, when its effect's output may have
// moved on, or when the area walked out of that room. Areas are in scene points at one pixel a
// point, with whole edges. Main thread only.
class ErrandCoverCache {
public:
    // Drawn around the area on every side, so that a walking avatar's area stays inside a prop's
    // drawing for a while.
    static constexpr double room = 64;

    // Rows from the top over `area`; empty when no prop in front of the avatar overlaps it.
    // `time` is the scene's elapsed time, the one its effects see.
    const std::vector<std::uint8_t>& propsInFront(const Node& world, const Node& avatar, const Rect& area, double time);

    // How many times a prop was drawn: what the cache could not keep.
    std::uint64_t drawings() const { return m_drawings; }

private:
    struct Kept {
        const Node* node = nullptr;
        Node::Revision revision = 0;
        // The revisions of the subtree's effects' uniforms, folded together.
        std::uint64_t uniforms = 0;
        double madeAt = 0;
        // Up to (not at) this time its effects show what they showed when it was drawn.
        double holdsUntil = 0;
        Rect drawn;
        std::vector<std::uint8_t> alpha;
        // Which drawing this is, for telling whether the last result still holds.
        std::uint64_t serial = 0;
        bool used = false;
    };

    // The place in m_kept of the prop's drawing over at least the part of the area it overlaps;
    // none when it cannot be drawn.
    std::optional<std::size_t> keptFor(const Node& prop, const Rect& frame, const Rect& area, double time);

    Renderer m_renderer;
    std::vector<Kept> m_kept;
    std::vector<std::uint64_t> m_shownSerials;
    Rect m_shownArea;
    std::vector<std::uint8_t> m_alpha;
    std::uint64_t m_drawings = 0;
};

}
