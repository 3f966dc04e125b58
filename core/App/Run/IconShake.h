#pragma once

#include "platform/runloop/SourceHandle.h"
#include "platform/stage/Geometry.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace dioravel {

class Desktop;
class MainQueue;

// Shakes a Desktop icon side to side for a moment: the answer on screen to a request that is
// refused while an errand is under way. Only the icon as shown moves; its kept place is never
// written. Main thread only.
class IconShake {
public:
    static constexpr double step = 0.05;
    // Points to the side of the icon's place, one a step, ending where it was.
    static constexpr std::array<double, 8> offsets { 5, -5, 4, -4, 3, -3, 1.5, 0 };

    // `queue` and `desktop` must outlive the shake.
    IconShake(MainQueue& queue, Desktop& desktop);
    ~IconShake();
    IconShake(const IconShake&) = delete;
    IconShake& operator=(const IconShake&) = delete;

    // Starts shaking the named icon; one still shaking is put back first.
    void shake(const std::string& name);

private:
    void next();
    void putBack();

    MainQueue& m_queue;
    Desktop& m_desktop;
    std::optional<std::string> m_name;
    Point m_home;
    Point m_shown;
    std::size_t m_step = 0;
    SourceHandle m_timer;
};

}
