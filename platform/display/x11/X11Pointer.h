#pragma once

#include "platform/display/SyntheticPointer.h"
#include "platform/display/x11/ScreenLayout.h"
#include "platform/display/x11/XTypes.h"

#include <memory>

namespace dioravel {

// The pointer moved through the server's test extension, the cursor hidden through its fixes
// extension. Follows the display's layout as it changes.
class X11Pointer final : public SyntheticPointer {
public:
    // Null when the server lacks either extension. `layout` must outlive the pointer.
    static std::unique_ptr<X11Pointer> make(XConnection* display, const ScreenLayout& layout);

    Point location() override;
    void hideCursor() override;
    void showCursor() override;
    void warp(Point point) override;
    void post(Event event, Point point) override;

private:
    X11Pointer(XConnection* display, const ScreenLayout& layout);
    // The root pixel whose lower-left corner is the point.
    void rootPixel(Point point, int& x, int& y) const;

    XConnection* m_display;
    const ScreenLayout& m_layout;
};

}
