/*
 * Decides which nodes of a scene a narrowed snapshot draws. The settings come from RunConfig, and
 * select then walks the scene's children once for each filter that is set, the depth band before
 * the layer. One Selector serves both walks and remembers what the first one dropped. The result
 * is a set of node pointers that the render filter looks up, so it holds for the node tree as it
 * was during select.
 */
#include "core/App/Run/SnapshotFilter.h"

#include "platform/base/RunConfig.h"
#include "platform/stage/CameraNode.h"
#include "platform/stage/LabelNode.h"
#include "platform/stage/Scene.h"
#include "platform/stage/ShapeNode.h"
#include "platform/stage/SpriteNode.h"
#include "platform/text/Text.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <unordered_set>
#include <vector>

namespace dioravel {

namespace {

constexpr std::string_view effectsLayer = "effects";
// A sprite of the effects layer covering at least this share of the scene grades the whole view.
constexpr double viewWideShare = 0.5;

std::optional<double> decimal(std::string_view text)
{
    double value = 0;
    // The whole text must be used up, so "5px" is refused. from_chars takes no leading blanks or
    // plus sign, so callers trim first.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The depth in the counted lines: truncated toward zero.
std::string depthText(const Node& node)
{
    return std::to_string(clampToInt(node.zPosition(), INT_MIN, INT_MAX));
}

std::string_view kindName(const Node& node)
{
    if (node.isScene())
        return "Scene";
    if (dynamic_cast<const SpriteNode*>(&node))
        return "SpriteNode";
    if (dynamic_cast<const LabelNode*>(&node))
        return "LabelNode";
    if (dynamic_cast<const ShapeNode*>(&node))
        return "ShapeNode";
    if (dynamic_cast<const CameraNode*>(&node))
        return "CameraNode";
    return "Node";
}

// A multiplying sprite, or one whose subtree covers half the scene or more, in scene units.
bool isViewWideGrade(const Node& node)
{
    const auto* sprite = dynamic_cast<const SpriteNode*>(&node);
    const Scene* scene = node.scene();
    if (!sprite || !scene)
        return false;
    if (sprite->blendMode() == BlendMode::multiply || sprite->blendMode() == BlendMode::multiplyX2)
        return true;
    Rect frame = node.calculateAccumulatedFrame();
    double area = frame.width * frame.height;
    // The frame does not include the scales of the ancestors, so they are multiplied in: 100 by
    // 100 under a parent scaled 2 by 2 counts as 40000. The absolute value keeps a mirrored
    // ancestor from making the area negative.
    for (const Node* above = node.parent(); above && !above->isScene(); above = above->parent())
        area *= std::abs(above->xScale() * above->yScale());
    return area >= viewWideShare * scene->size.width * scene->size.height;
}

// Walks node trees and sorts each visited node into kept or filtered out. Nodes filtered out stay
// so for later walks, while the kept set starts anew with each filter.
class Selector {
public:
    bool keepZBand(const Node& node, SnapshotFilter::ZBand band, double base)
    {
        if (isHidden(node))
            return false;
        // Depths add up along the parents: a child at -3 under a parent at 10 has depth 7. A band
        // of 5 to 8 keeps that child, and the parent for its sake. Both ends count as inside.
        double z = base + node.zPosition();
        bool keep = band.lo <= z && z <= band.hi;
        // The call stands before the "or" so that children are walked and recorded even when the
        // node is already kept.
        for (const auto& child : node.children())
            keep = keepZBand(*child, band, z) || keep;
        record(node, keep);
        return keep;
    }

    bool keepLayer(const Node& node, std::string_view layer, std::optional<std::string_view> inherited,
        std::map<std::string, int>& leftOut)
    {
        std::optional<std::string_view> tag = node.contentLayer();
        // A node without a tag takes the one of its nearest tagged ancestor; its own tag goes
        // before that.
        if (!tag)
            tag = inherited;
        if (isHidden(node))
            return false;
        // Returning here leaves the children unvisited, so nothing under a grade enters the kept
        // set.
        if (tag == effectsLayer && isViewWideGrade(node)) {
            if (layer == effectsLayer)
                ++leftOut["view-wide grade, left out: z" + depthText(node)];
            record(node, false);
            return false;
        }
        bool keep = tag == layer;
        // Only leaves with no tag of their own or from above are counted. A node without any tag
        // passes no layer by itself, but a tagged child can still keep it.
        if (!tag && node.children().empty())
            ++leftOut["untagged " + std::string(kindName(node)) + " z" + depthText(node)];
        for (const auto& child : node.children())
            keep = keepLayer(*child, layer, tag, leftOut) || keep;
        record(node, keep);
        return keep;
    }

    // The next filter sees only what this one kept.
    void startNextFilter() { m_kept.clear(); }
    std::unordered_set<const Node*> takeKept() { return std::move(m_kept); }

private:
    bool isHidden(const Node& node) const { return node.isHidden() || m_filteredOut.contains(&node); }
    void record(const Node& node, bool keep)
    {
        if (keep)
            m_kept.insert(&node);
        else
            m_filteredOut.insert(&node);
    }

    std::unordered_set<const Node*> m_filteredOut;
    std::unordered_set<const Node*> m_kept;
};

}

SnapshotFilter SnapshotFilter::fromEnvironment()
{
    SnapshotFilter filter;
    const RunConfig& config = RunConfig::current();
    if (config.snapshotZBand)
        filter.zBand = parseZBand(*config.snapshotZBand);
    if (config.snapshotLayer)
        filter.layer = *config.snapshotLayer;
    return filter;
}

std::optional<SnapshotFilter::ZBand> SnapshotFilter::parseZBand(std::string_view text)
{
    std::vector<double> numbers;
    while (!text.empty()) {
        std::size_t comma = text.find(',');
        std::string_view piece = text.substr(0, comma);
        // At the last piece there is no comma, and the text is emptied to end the loop.
        text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
        if (piece.empty())
            continue;
        if (auto number = decimal(Text::trimmingWhitespaceAndNewlines(piece)))
            numbers.push_back(*number);
    }
    // Pieces are counted after the unreadable ones are dropped: "1,x,9" gives 1 to 9, while
    // "1,2,3" gives no band. The numbers are not sorted, so "8,5" matches no depth.
    if (numbers.size() != 2)
        return std::nullopt;
    return ZBand { numbers[0], numbers[1] };
}

SnapshotFilter::Selection SnapshotFilter::select(const Scene& scene) const
{
    Selection selection;
    Selector selector;
    if (zBand) {
        for (const auto& child : scene.children())
            selector.keepZBand(*child, *zBand, 0);
    }
    if (layer) {
        selector.startNextFilter();
        for (const auto& child : scene.children())
            selector.keepLayer(*child, *layer, std::nullopt, selection.leftOut);
    }
    // Copies of the filter function share this one set, which lives as long as the last of them.
    auto kept = std::make_shared<const std::unordered_set<const Node*>>(selector.takeKept());
    selection.filter.keep = [kept](const Node& node, const FilterPlace&) { return kept->contains(&node); };
    return selection;
}

}
