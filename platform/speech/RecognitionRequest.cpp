#include "platform/speech/RecognitionRequest.h"

namespace dioravel {

void RecognitionRequest::append(std::span<const std::int16_t> samples)
{
    {
        std::lock_guard guard(m_lock);
        if (m_ended || cancelled() || m_pending.size() + samples.size() > maxPendingSamples)
            return;
        m_pending.insert(m_pending.end(), samples.begin(), samples.end());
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

void RecognitionRequest::cancel()
{
    {
        std::lock_guard guard(m_lock);
        m_cancelled = true;
        m_ended = true;
    }
    m_ready.notify_one();
}

bool RecognitionRequest::take(std::vector<std::int16_t>& into)
{
    std::unique_lock guard(m_lock);
    m_ready.wait(guard, [this] { return !m_pending.empty() || m_ended; });
    if (cancelled() || m_pending.empty())
        return false;
    into.clear();
    into.swap(m_pending);
    return true;
}

}
