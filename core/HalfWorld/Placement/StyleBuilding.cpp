/*
 * Fills a custom prop from two strings: the style "stone" gives the name "stone house", and the
 * prompt closes the description.
 */
#include "core/HalfWorld/Placement/StyleBuilding.h"

#include <string>

namespace dioravel {

LayoutPlan::CustomProp WorldBuild::styleBuilding(std::string_view style, std::string_view prompt)
{
    LayoutPlan::CustomProp prop;
    prop.name = std::string(style) + " house";
    prop.description = "a typical " + std::string(style) + " house as it would stand in " + std::string(prompt);
    prop.size = "house";
    prop.count = 0;
    return prop;
}

}
