/*
 * Hands samples from one thread to another through m_pending, where m_taken marks how far the
 * reader has got. append, the ending calls and take share m_lock, and whatever can end take's wait
 * signals m_ready.
 */
#include "platform/speech/RecognitionRequest.h"

#include <algorithm>

namespace dioravel {

void RecognitionRequest::append(std::span<const std::int16_t> samples)
{
    {
        std::lock_guard guard(m_lock);
        // A block goes in whole or not at all: with 959,000 samples waiting, 1,000 more just fit
        // and 1,600 are dropped.
        if (m_ended || cancelled() || m_pending.size() - m_taken + samples.size() > maxPendingSamples)
            return;
        m_pending.insert(m_pending.end(), samples.begin(), samples.end());
        m_appended += samples.size();
    }
    m_ready.notify_one();
}

void RecognitionRequest::endAudio()
{
    {
        std::lock_guard guard(m_lock);
        m_ended = true;
    }
    m_ready.notify_one();
}

std::vector<std::int16_t> RecognitionRequest::endAudioWhereTaken()
{
    std::vector<std::int16_t> rest;
    {
        std::lock_guard guard(m_lock);
        m_ended = true;
        // Under the same lock as m_ended, so each pending sample is either taken or handed back,
        // not both.
        rest.assign(m_pending.begin() + std::ptrdiff_t(m_taken), m_pending.end());
        m_pending.clear();
        m_taken = 0;
    }
    m_ready.notify_one();
    return rest;
}

void RecognitionRequest::cancel()
{
    {
        std::lock_guard guard(m_lock);
        m_cancelled = true;
        // take's wait looks at m_ended, not at m_cancelled.
        m_ended = true;
    }
    m_ready.notify_one();
}

bool RecognitionRequest::take(std::vector<std::int16_t>& into, std::size_t most)
{
    std::unique_lock guard(m_lock);
    m_ready.wait(guard, [this] { return m_taken < m_pending.size() || m_ended; });
    if (cancelled() || m_taken == m_pending.size())
        return false;
    std::size_t count = std::min(most, m_pending.size() - m_taken);
    auto from = m_pending.begin() + std::ptrdiff_t(m_taken);
    into.assign(from, from + std::ptrdiff_t(count));
    m_taken += count;
    // What was taken is let go of once it is most of what is held.
    if (m_taken == m_pending.size()) {
        m_pending.clear();
        m_taken = 0;
    } else if (m_taken > m_pending.size() / 2) {
        // Erasing only past the halfway mark moves fewer samples than it frees.
        m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(m_taken));
        m_taken = 0;
    }
    return true;
}

}
