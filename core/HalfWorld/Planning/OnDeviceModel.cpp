/*
 * Answers for a machine without a language model: availability reports that the framework is
 * absent, and a request returns an error value instead of an idea.
 */
#include "core/HalfWorld/Planning/OnDeviceModel.h"

namespace dioravel {

// A const at namespace scope is normally private to its source file; the extern declaration in the
// header is what lets other files link to this one.
const std::string_view OnDevice::instructions = "You design small top-down pixel-art game worlds: terraces of stone walls "
                                                "with stairs, old paving, a possible sea along one side, trees, bushes, "
                                                "barrels and ruins. Read the user's description and choose the biome, "
                                                "colours, features and settings that evoke it. Always include the "
                                                "landmarks the description names. Snow is only for wintry places. Most "
                                                "places have a few rocks, some clutter and some flowers; towns and "
                                                "harbours have lots of paving and clutter, wild places have little.";

namespace {

class NoModel final : public OnDeviceModel {
public:
    Availability availability() const override { return Availability::frameworkAbsent; }
    Result<OnDevice::Idea> respond(std::string_view, std::string_view) override { return Error { "no on-device model" }; }
};

}

OnDeviceModel& OnDeviceModel::system()
{
    // One object for the whole program, so the returned reference stays valid.
    static NoModel model;
    return model;
}

}
