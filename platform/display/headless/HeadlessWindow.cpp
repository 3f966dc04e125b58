/*
 * Acts as the surface of its own view with two images: frames are drawn into one, and endFrame
 * copies the changed boxes to the other, which readers see.
 */
#include "platform/display/headless/HeadlessWindow.h"

#include <algorithm>

namespace dioravel {

HeadlessWindow::HeadlessWindow(const Screen& screen, MainQueue& queue, std::uint64_t number)
    : Window(screen, std::make_unique<View>(Size { screen.frame.width, screen.frame.height }, screen.backingScaleFactor, queue))
    , m_number(number)
{
    view().setSurface(this);
}

HeadlessWindow::~HeadlessWindow()
{
    // The view belongs to the base class and outlives this part of the object, so it must let go
    // of the surface first.
    view().setSurface(nullptr);
}

std::optional<DeviceBuffer> HeadlessWindow::beginFrame()
{
    bool kept = m_frame.width == view().pixelWidth() && m_frame.height == view().pixelHeight();
    if (!kept)
        m_frame = Image::blank(view().pixelWidth(), view().pixelHeight());
    return DeviceBuffer { m_frame.pixels.data(), m_frame.width, m_frame.height, std::size_t(m_frame.width) * 4,
        PixelOrder::rgba, kept };
}

void HeadlessWindow::endFrame(std::span<const PixelBox> changed)
{
    // When the sizes differ, as at the first frame, the boxes alone would not fill the shown
    // image, so all of it is copied.
    if (m_shownFrame.width != m_frame.width || m_shownFrame.height != m_frame.height) {
        m_shownFrame = m_frame;
        return;
    }
    for (const PixelBox& box : changed) {
        for (int row = box.top; row < box.bottom; ++row)
            std::copy_n(m_frame.pixel(box.left, row), std::size_t(box.width()) * 4, m_shownFrame.pixel(box.left, row));
    }
}

}
