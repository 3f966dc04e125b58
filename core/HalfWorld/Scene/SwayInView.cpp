/*
 * Keeps each swaying sprite together with its effect and frame, so that the effect can be taken
 * off the sprite away from the view and put back later.
 */
#include "core/HalfWorld/Scene/SwayInView.h"

#include "platform/stage/SameBits.h"

#include <algorithm>

namespace dioravel {

void SwayInView::take(const std::shared_ptr<SpriteNode>& sprite)
{
    auto held = std::find_if(m_swaying.begin(), m_swaying.end(), [&](const Swaying& one) { return one.sprite == sprite; });
    if (!sprite->effect()) {
        if (held != m_swaying.end())
            m_swaying.erase(held);
        return;
    }
    // Forgets the last rectangle, so the next show sets this sprite's sway even if the view has
    // not moved.
    m_shown.reset();
    Swaying now { sprite, sprite->effect(), sprite->frame() };
    if (held == m_swaying.end())
        m_swaying.push_back(std::move(now));
    else
        *held = std::move(now);
}

void SwayInView::show(const Rect& near)
{
    if (m_shown && sameBits(*m_shown, near))
        return;
    m_shown = near;
    auto meets = [&](const Rect& frame) {
        // A frame that only touches the edge does not count.
        return frame.maxX() > near.minX() && frame.minX() < near.maxX() && frame.maxY() > near.minY() && frame.minY() < near.maxY();
    };
    for (const Swaying& one : m_swaying)
        one.sprite->setEffect(meets(one.frame) ? one.effect : nullptr);
}

}
