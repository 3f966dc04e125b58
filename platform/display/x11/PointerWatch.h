#pragma once

#include "platform/display/x11/XTypes.h"

#include <optional>

namespace dioravel {

// Where the pointer is on the root window, asked of the server only when it may have moved, so
// that a scene that looks at the pointer every frame costs no round trip while it stays still.
// XInput raw motion says that it moved; one such event is enough until the next question, so
// a moving mouse wakes us at most once per question. A warp makes no raw motion: a place older
// than maxAge is asked again. Without the extension every question goes to the server.
class PointerWatch {
public:
    struct RootPoint {
        int x = 0;
        int y = 0;
    };

    static constexpr double maxAge = 1.0;

    explicit PointerWatch(XConnection* display);
    PointerWatch(const PointerWatch&) = delete;
    PointerWatch& operator=(const PointerWatch&) = delete;

    // `now` in seconds on any steady clock.
    RootPoint position(double now);

    // Takes the event when it is our raw motion.
    bool handle(XEventData& event);

    // Whether motion is heard; false when the server has no XInput 2.2.
    bool watchesMotion() const { return m_opcode >= 0; }

private:
    void listen(bool on);

    XConnection* m_display;
    int m_opcode = -1;
    bool m_listening = false;
    bool m_moved = true;
    std::optional<RootPoint> m_known;
    double m_askedAt = 0;
};

}
