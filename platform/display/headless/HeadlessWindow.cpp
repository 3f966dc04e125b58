#include "platform/display/headless/HeadlessWindow.h"

namespace dioravel {

HeadlessWindow::HeadlessWindow(const Screen& screen, MainQueue& queue, std::uint64_t number)
    : Window(screen, std::make_unique<View>(Size { screen.frame.width, screen.frame.height }, screen.backingScaleFactor, queue))
    , m_number(number)
{
    view().setSurface(this);
}

HeadlessWindow::~HeadlessWindow()
{
    view().setSurface(nullptr);
}

std::optional<DeviceBuffer> HeadlessWindow::beginFrame()
{
    if (m_frame.width != view().pixelWidth() || m_frame.height != view().pixelHeight())
        m_frame = Image::blank(view().pixelWidth(), view().pixelHeight());
    return DeviceBuffer { m_frame.pixels.data(), m_frame.width, m_frame.height, std::size_t(m_frame.width) * 4,
        PixelOrder::rgba };
}

void HeadlessWindow::endFrame()
{
    std::swap(m_frame, m_shownFrame);
}

}
