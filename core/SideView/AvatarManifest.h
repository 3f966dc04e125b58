#pragma once

#include "core/World/AvatarAnim.h"
#include "platform/base/Result.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

// The "manifest.json" of an avatar folder.
struct AvatarManifest {
    struct Anim {
        std::optional<std::int64_t> row;
        std::int64_t frames = 0;
        std::optional<double> fps;
        std::optional<std::map<std::string, std::int64_t>> rows; // direction name -> sheet row
        std::optional<std::int64_t> contact;

        // The "east" entry of rows, else row.
        std::optional<std::int64_t> eastRow() const;
        // The entry of rows for a direction; east falls back to row.
        std::optional<std::int64_t> rowFor(AvatarDirection direction) const;

        friend bool operator==(const Anim&, const Anim&) = default;
    };

    std::string id;
    std::string sheet;
    std::vector<std::int64_t> cell;
    std::vector<std::int64_t> feet;
    std::map<std::string, Anim> anims;

    // Requires the five keys; the error describes the first key that is missing or of a wrong type.
    static Result<AvatarManifest> decode(std::string_view json);
    // Pretty-printed with sorted keys; optional animation fields only when present.
    std::string encode() const;

    // Every problem, in a fixed order; empty when the manifest is usable.
    std::vector<std::string> validate() const;

    const Anim* anim(std::string_view name) const;

    // The manifest of the drawn placeholder avatar's sheet: one animation per row.
    static AvatarManifest placeholder(std::string id);

    friend bool operator==(const AvatarManifest&, const AvatarManifest&) = default;
};

}
