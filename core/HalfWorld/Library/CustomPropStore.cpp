#include "core/HalfWorld/Library/CustomPropStore.h"

#include <algorithm>
#include <memory>

namespace dioravel {

PropArt CustomPropStore::art(const LayoutPlan::CustomProp& prop, std::string_view, const Palette&, bool)
{
    LayoutPlan::CustomProp::Size size = prop.artSize();
    int width = std::max(1, size.width);
    int height = std::max(1, size.height);
    return PropArt(std::make_shared<Canvas>(width, height), width / 2, height - 1, {}, {});
}

std::optional<PropArt> CustomPropStore::ready(std::string_view)
{
    return std::nullopt;
}

}
