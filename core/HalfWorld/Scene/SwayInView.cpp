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
    m_shown.reset();
    Swaying now { sprite, sprite->effect(), sprite->frame() };
    if (held == m_swaying.end())
        m_swaying.push_back(std::move(now));
    else
        *held = std::move(now);
}

void SwayInView::show(const Rect& view)
{
    if (m_shown && sameBits(*m_shown, view))
        return;
    m_shown = view;
    auto near = [&](const Rect& frame) {
        return frame.maxX() > view.minX() - margin && frame.minX() < view.maxX() + margin && frame.maxY() > view.minY() - margin
            && frame.minY() < view.maxY() + margin;
    };
    for (const Swaying& one : m_swaying)
        one.sprite->setEffect(near(one.frame) ? one.effect : nullptr);
}

}
