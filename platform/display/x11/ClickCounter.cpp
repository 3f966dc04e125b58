/*
 * Decides from the last press whether a new one continues its series.
 */
#include "platform/display/x11/ClickCounter.h"

#include <cstdlib>

namespace dioravel {

int ClickCounter::press(unsigned button, int x, int y, std::uint32_t time)
{
    // Unsigned subtraction survives the clock's wrap: 100 after 4294967196 is 200 ms.
    bool continues = m_count > 0 && button == m_button && std::abs(x - m_x) <= slopPixels
        && std::abs(y - m_y) <= slopPixels && std::uint32_t(time - m_time) <= intervalMs;
    m_count = continues ? m_count + 1 : 1;
    m_button = button;
    m_x = x;
    m_y = y;
    m_time = time;
    return m_count;
}

}
