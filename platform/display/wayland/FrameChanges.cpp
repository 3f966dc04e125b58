/*
 * Keeps a sliding window of box lists, one per frame, and joins those a lagging buffer missed.
 */
#include "platform/display/wayland/FrameChanges.h"

namespace dioravel {

FrameChanges::FrameChanges(std::size_t kept)
    : m_kept(kept)
{
}

std::uint64_t FrameChanges::add(std::span<const PixelBox> changed)
{
    m_frames.emplace_back(changed.begin(), changed.end());
    if (m_frames.size() > m_kept)
        m_frames.pop_front();
    return ++m_newest;
}

std::optional<std::vector<PixelBox>> FrameChanges::since(std::uint64_t held) const
{
    // With 3 frames kept and 5 the newest, `held` 2 needs frames 3 to 5 and passes; `held` 1 needs
    // four and fails.
    if (held == 0 || held > m_newest || m_newest - held > m_frames.size())
        return std::nullopt;
    std::vector<PixelBox> boxes;
    for (auto frame = m_frames.end() - std::ptrdiff_t(m_newest - held); frame != m_frames.end(); ++frame)
        boxes.insert(boxes.end(), frame->begin(), frame->end());
    return boxes;
}

}
