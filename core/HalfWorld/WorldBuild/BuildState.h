#pragma once

#include "core/HalfWorld/Foundation/LayoutPlan.h"
#include "core/HalfWorld/Foundation/PlanDraft.h"
#include "core/HalfWorld/Foundation/WorldSpec.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dioravel::WorldBuild {

// What a build has heard so far, from which its world settings and plans are composed: the description, the
// two streamed replies and the on-device idea. A value, so composing is plain computation.
struct State {
    std::string prompt; // the working description; a photo caption replaces it
    std::string userText; // as typed, trimmed; may be empty
    std::optional<std::vector<std::string>> photoThings;
    PlanDraft draft; // the layout reply of the lane that owns the plan
    PlanDraft dress; // the dressing reply
    std::optional<WorldSpec> onDevice;
    std::string source = "keywords";
    std::string id;
    std::uint64_t seed = 0;
    LayoutPlan sketch;

    // Diagnostic lines go here when set, and nowhere otherwise.
    std::function<void(const std::string&)> log;
    void note(const std::string& line) const
    {
        if (log)
            log(line);
    }
};

}
