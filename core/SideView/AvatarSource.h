#pragma once

#include "core/World/AvatarSet.h"
#include "platform/base/Result.h"
#include "platform/image/Image.h"

#include <filesystem>
#include <optional>

// Turns an avatar folder ("manifest.json" and its sprite sheet) into an AvatarSet.
namespace dioravel::AvatarSource {

struct BodySize {
    int height = 0;
    int width = 0;
    friend bool operator==(const BodySize&, const BodySize&) = default;
};

// Never fails: without a folder, or when the folder cannot be loaded (a line says why), the drawn
// placeholder avatar.
AvatarSet load(const std::optional<std::filesystem::path>& folder);
// The error's message is the readable reason.
Result<AvatarSet> loadFolder(const std::filesystem::path& folder);
// Pixel rows from the topmost body pixel (alpha above 128) down to the feet line, and the widest
// row of body pixels.
BodySize measure(const Image& frame, int feetY);
AvatarSet placeholder();

}
