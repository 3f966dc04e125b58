#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dioravel {

class Node;

// What a filter knows of a node besides the node itself.
struct FilterPlace {
    // The sum of zPosition from the drawn root down to the node.
    double globalZ = 0;
    // The node's content layer, or that of its nearest tagged ancestor.
    std::optional<std::string_view> layer;
};

// Narrows a render down: a node is drawn when `keep` holds for it or for any node under it that
// is not hidden. Hidden nodes stay hidden; a filter without `keep` keeps everything.
struct RenderFilter {
    std::function<bool(const Node&, const FilterPlace&)> keep;

    // Nodes whose global depth lies in [lo, hi].
    static RenderFilter zBand(double lo, double hi);
    // Nodes of the content layer, tagged themselves or through an ancestor.
    static RenderFilter layer(std::string name);
};

}
