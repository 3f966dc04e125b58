#pragma once

#include <cstdint>

namespace dioravel {

// Counts presses into single, double, triple clicks: a press continues the series when it is of
// the same button, near the last one and soon after it.
class ClickCounter {
public:
    static constexpr std::uint32_t intervalMs = 400;
    static constexpr int slopPixels = 4;

    // `time` is the server's millisecond clock, which wraps around.
    int press(unsigned button, int x, int y, std::uint32_t time);

private:
    unsigned m_button = 0;
    int m_x = 0;
    int m_y = 0;
    std::uint32_t m_time = 0;
    int m_count = 0;
};

}
