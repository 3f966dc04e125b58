#include "platform/stage/KeptSamples.h"

namespace dioravel {

void KeptSamples::clear(int top)
{
    m_top = top;
    m_runs.clear();
    m_rowStarts.assign(1, 0);
    m_bytes.clear();
}

void KeptSamples::addRow(const std::uint8_t* samples, int left, int count)
{
    for (int i = 0; i < count;) {
        if (samples[i * 4 + 3] == 0) {
            ++i;
            continue;
        }
        int end = i + 1;
        while (end < count && samples[end * 4 + 3] != 0)
            ++end;
        m_runs.push_back({ left + i, left + end, m_bytes.size() });
        m_bytes.insert(m_bytes.end(), samples + i * 4, samples + end * 4);
        i = end;
    }
    m_rowStarts.push_back(std::uint32_t(m_runs.size()));
}

}
