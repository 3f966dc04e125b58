#pragma once

#include "platform/display/Surface.h"
#include "platform/display/Window.h"

namespace dioravel {

// A window whose frames land in memory. It is visible while ordered front and not covered.
class HeadlessWindow final : public Window, private Surface {
public:
    HeadlessWindow(const Screen& screen, MainQueue& queue, std::uint64_t number);
    ~HeadlessWindow() override;

    void orderFront() override { updateVisibility(true, isCovered()); }
    void orderOut() override { updateVisibility(false, isCovered()); }
    std::uint64_t number() const override { return m_number; }

    // Stands for another window covering this one wholly.
    void setCovered(bool covered) { updateVisibility(isShown(), covered); }
    // The device pixels of the last frame shown; empty before the first.
    const Image& lastFrame() const { return m_shownFrame; }

private:
    std::optional<DeviceBuffer> beginFrame() override;
    void endFrame(std::span<const PixelBox> changed) override;

    std::uint64_t m_number;
    // What the renderer draws into, kept between frames; the boxes each frame changed are copied to
    // what is shown.
    Image m_frame;
    Image m_shownFrame;
};

}
