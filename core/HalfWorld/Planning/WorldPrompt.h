#pragma once

#include "core/HalfWorld/Foundation/WorldSpec.h"
#include "core/HalfWorld/Planning/OnDeviceModel.h"
#include "core/HalfWorld/Planning/WorldIdea.h"

#include <optional>
#include <string>
#include <string_view>

// A description to a world spec at once, without a network: the on-device model's idea blended
// with the keyword presets where the machine has a model, else the keyword presets alone.
namespace dioravel::WorldPrompt {

enum class Source { onDevice,
    keywords };

struct Made {
    WorldSpec spec;
    Source source;
};

// Never fails. Runs the model's request on the calling thread: callers keep it off the main one.
// random draws the new id and a shore's side.
Made spec(std::string_view prompt, RandomSource& random, OnDeviceModel& model = OnDeviceModel::system());

// One status line for the studio.
std::string modelStatus(const OnDeviceModel& model = OnDeviceModel::system());

// The model's idea for the prompt, blended with the presets; absent when the model is not
// available; the model's failure passed on.
Result<std::optional<WorldIdea>> onDeviceIdea(std::string_view prompt, RandomSource& random, OnDeviceModel& model);

// The blend of a model's idea with the preset of its biome, the preset the prompt matches and
// the prompt's modifier words; the model's name is kept.
WorldIdea blend(const OnDevice::Idea& model, std::string_view prompt, RandomSource& random);

}
