#pragma once

#include "core/Primitives/Canvas.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dioravel {

// The animation of an animated library creature, as the asset library fills it in. The flat props
// never set one.
struct PropAnim {
    struct Source {
        std::string id;
        std::int64_t divide = 1;
    };

    std::map<std::string, std::vector<std::shared_ptr<Canvas>>> states; // frames by state name
    bool facesRight = true;
    double wander = 0;
    std::optional<Source> source;

    // Every frame mirrored left to right, facing the other way.
    PropAnim flipped() const;
};

}
