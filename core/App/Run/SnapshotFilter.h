#pragma once

#include "platform/stage/RenderFilter.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace dioravel {

class Scene;

// Narrows a snapshot down to a band of depths or to one content layer. Both may be set: the
// band is applied first, and the layer filter works on what the band left visible.
struct SnapshotFilter {
    static constexpr const char* zBandVariable = "HAVRELLE_SNAPSHOT_ZBAND";
    static constexpr const char* layerVariable = "HAVRELLE_SNAPSHOT_LAYER";

    struct ZBand {
        double lo = 0;
        double hi = 0;
        friend bool operator==(ZBand, ZBand) = default;
    };

    // What a filtered snapshot draws, and what the layer filter left out: a count per kind.
    struct Selection {
        RenderFilter filter;
        std::map<std::string, int> leftOut;
    };

    std::optional<ZBand> zBand;
    std::optional<std::string> layer;

    // The two variables; a band that does not read is no band.
    static SnapshotFilter fromEnvironment();
    // Exactly two decimal numbers remaining after splitting at commas, dropping empty pieces,
    // trimming white space and dropping pieces that do not read.
    static std::optional<ZBand> parseZBand(std::string_view text);

    bool isEmpty() const { return !zBand && !layer; }

    // For a filter that is not empty. Keeps a node when it, or anything under it, passes. A hidden node and its subtree stay
    // hidden. The layer filter also leaves out view-wide colour grades of the "effects" layer,
    // and counts untagged leaves and, when "effects" is asked for, the grades.
    Selection select(const Scene& scene) const;
};

}
