/*
 * Converts mono float samples between two rates with soxr, appending to the caller's vector. Equal
 * rates create no converter, and process then copies the samples through.
 */
#include "platform/speech/Resampler.h"

#include <soxr.h>

#include <cmath>

namespace dioravel {

Resampler::Resampler(double fromRate, double toRate)
    : m_ratio(toRate / fromRate)
{
    if (fromRate == toRate)
        return;
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_MQ, 0);
    m_soxr = soxr_create(fromRate, toRate, 1, nullptr, &io, &quality, nullptr);
}

Resampler::~Resampler()
{
    if (m_soxr)
        soxr_delete(m_soxr);
}

void Resampler::process(const float* in, std::size_t count, std::vector<float>& out)
{
    if (!m_soxr) {
        out.insert(out.end(), in, in + count);
        return;
    }
    std::size_t start = out.size();
    // From 48 to 16 kHz, 2048 samples get room for 683 + 64 = 747.
    std::size_t room = std::size_t(std::ceil(double(count) * m_ratio)) + 64;
    out.resize(start + room);
    std::size_t made = 0;
    soxr_process(m_soxr, in, count, nullptr, out.data() + start, room, &made);
    // Cuts the unused room; soxr may hold back samples until later input arrives.
    out.resize(start + made);
}

}
