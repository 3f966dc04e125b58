#include "platform/stage/Renderer.h"

namespace dioravel {

Result<void> Renderer::render(const Scene&, const DeviceBuffer&, int, const std::optional<RenderFilter>&)
{
    return Error { "not yet" };
}

Result<Image> Renderer::render(const Scene&, int, int, int, const std::optional<RenderFilter>&)
{
    return Error { "not yet" };
}

Result<Image> Renderer::image(const Node&, const ImageOptions&) { return Error { "not yet" }; }

}
