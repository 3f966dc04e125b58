#pragma once

#include "platform/stage/Action.h"
#include "platform/stage/Geometry.h"
#include "platform/stage/Quad.h"
#include "platform/stage/SameBits.h"
#include "platform/stage/UserData.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

class Scene;

// One element of a scene tree. Nodes live in shared pointers; a parent owns its children in
// order, a child knows its parent without owning it. Position, scales and rotation place the
// node in its parent (scale, then rotate, then translate); a negative xScale mirrors it.
// Alpha multiplies down the tree; a hidden node hides its subtree.
class Node : public std::enable_shared_from_this<Node> {
public:
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // The drawing fields sit behind setters, which mark the node changed: a renderer that keeps
    // what it drew looks again only at what was marked since.
    const Point& position() const { return m_position; }
    void setPosition(Point position) { markIfChanged(m_position, position, Change::placed); }
    // Depth among its siblings and relatives: a node's global depth is the sum of the
    // zPosition of it and its ancestors up to the scene.
    double zPosition() const { return m_zPosition; }
    void setZPosition(double z) { markIfChanged(m_zPosition, z, Change::listed); }
    double xScale() const { return m_xScale; }
    void setXScale(double scale) { markIfChanged(m_xScale, scale, Change::placed); }
    double yScale() const { return m_yScale; }
    void setYScale(double scale) { markIfChanged(m_yScale, scale, Change::placed); }
    // Both scales, marked as one change.
    void setScale(double scale)
    {
        if (sameBits(m_xScale, scale) && sameBits(m_yScale, scale))
            return;
        m_xScale = scale;
        m_yScale = scale;
        mark(Change::placed);
    }
    // Radians, counter-clockwise.
    double zRotation() const { return m_zRotation; }
    void setZRotation(double radians) { markIfChanged(m_zRotation, radians, Change::placed); }
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha) { markIfChanged(m_alpha, alpha, Change::placed); }
    // Position and alpha, and both scales when given, marked as one change: a node that moves
    // and fades at once walks up its parents once.
    void setPlacement(Point position, double alpha, std::optional<double> scale = std::nullopt)
    {
        const bool scaled = scale && !(sameBits(m_xScale, *scale) && sameBits(m_yScale, *scale));
        if (!scaled && sameBits(m_position, position) && sameBits(m_alpha, alpha))
            return;
        m_position = position;
        m_alpha = alpha;
        if (scaled) {
            m_xScale = *scale;
            m_yScale = *scale;
        }
        mark(Change::placed);
    }
    bool isHidden() const { return m_isHidden; }
    void setHidden(bool hidden) { markIfChanged(m_isHidden, hidden, Change::listed); }
    // Multiplies the time of this node's and its descendants' actions.
    double speed = 1;

    // Changes are counted by revisions, rising across all nodes: what a node last drew or where
    // (its own fields, or its place, alpha or depth, which reach its subtree), and the latest
    // change anywhere in its subtree, itself included. Of the changes that may change which
    // nodes draw or their order: the last of its own depth or hiding, when it joined its parent,
    // and when a child last left it. A node is made changed.
    using Revision = std::uint64_t;
    Revision changedAt() const { return m_changedAt; }
    Revision changedBelowAt() const { return m_changedBelowAt; }
    Revision relistedAt() const { return m_relistedAt; }
    // The last change of what the node itself draws, or of which nodes draw.
    Revision drawnAt() const { return m_drawnAt; }
    Revision addedAt() const { return m_addedAt; }
    Revision childLeftAt() const { return m_childLeftAt; }
    // The changedBelowAt of each child, in the children's order, held by the parent: a walk
    // after changes reads this row rather than every child, most of which hold none.
    std::span<const Revision> childrenChangedBelowAt() const { return m_childrenChangedBelowAt; }
    // The lowest place among its children then that a child left from after `since`: the
    // children before it stayed where they were. 0 when the node no longer knows.
    std::size_t lowestPlaceLeftAfter(Revision since) const;
    // The latest revision of any node: every later change is past it.
    static Revision lastRevision();
    // How far into a node its revisions reach, to ask for them ahead of a walk.
    static constexpr std::size_t revisionBytes = 64;

protected:
    enum class Change {
        // Where the node and its subtree draw: its place in its parent, scales, turn or alpha.
        placed,
        // What the node itself draws.
        drawn,
        // Which nodes draw, or in which order.
        listed,
    };
    void mark(Change change);
    // Sets the field and marks the node when the value is another (bit for bit).
    template<typename T>
    void markIfChanged(T& field, const T& value, Change change)
    {
        if (sameBits(field, value))
            return;
        field = value;
        mark(change);
    }

private:
    struct RunningAction;
    // Held together, first: a frame reads these of every node it walks, and few others.
    Revision m_changedBelowAt = 0;
    Revision m_changedAt = 0;
    Revision m_relistedAt = 0;
    Revision m_drawnAt = 0;
    Revision m_addedAt = 0;
    Revision m_childLeftAt = 0;
    Point m_position;
    double m_zPosition = 0;
    double m_xScale = 1;
    double m_yScale = 1;
    double m_zRotation = 0;
    double m_alpha = 1;
    bool m_isHidden = false;
    // Where this node stood among its parent's children when last marked; an earlier sibling's
    // leaving makes it stale until the next mark finds it again. Beside the flag, in what would
    // be padding: a walk asks for a whole node ahead of it, a cache line more past 320 bytes.
    std::uint32_t m_place = 0;
    // The nodes of this subtree, itself included, that run actions: a frame steps only the
    // subtrees that have some.
    std::ptrdiff_t m_actionNodes = 0;
    Node* m_parent = nullptr;
    std::vector<std::shared_ptr<Node>> m_children;
    std::vector<Revision> m_childrenChangedBelowAt;
    // The last few places children left from, for nodes any child left.
    struct Departures;
    std::unique_ptr<Departures> m_departures;
    std::vector<std::shared_ptr<RunningAction>> m_actions;

public:
    std::string name;
    UserData userData;

    static constexpr std::string_view layerKey = "layer";
    // The text under "layer" in userData, when there is one.
    std::optional<std::string_view> contentLayer() const;

    // A child that has another parent leaves it first. A node cannot become its own descendant;
    // such a call changes nothing.
    void addChild(std::shared_ptr<Node> child);
    void removeFromParent();
    void removeAllChildren();
    const std::vector<std::shared_ptr<Node>>& children() const { return m_children; }
    Node* parent() const { return m_parent; }
    // The scene at the root of this node's tree, if any.
    Scene* scene() const;
    bool inParentHierarchy(const Node& ancestor) const;

    // What the node itself draws, in its own coordinates; nothing for a plain node.
    virtual std::optional<Quad> quad() const { return std::nullopt; }
    // The node's transform in its parent applied to its quad's rectangle: the bounding box in
    // the parent's coordinates; empty when the node draws nothing.
    Rect frame() const;
    // The frame of the node and all its visible descendants, in the parent's coordinates.
    Rect calculateAccumulatedFrame() const;

    // Runs the action; with a key it replaces the action running under that key.
    void run(const Action& action);
    void run(const Action& action, std::string_view key);
    void removeAction(std::string_view key);
    void removeAllActions();
    bool hasActions() const { return !m_actions.empty(); }
    // Whether this node or one below it runs actions.
    bool hasActionsBelow() const { return m_actionNodes > 0; }
    bool hasAction(std::string_view key) const;

    virtual bool isScene() const { return false; }

    // Calls visit on each child in order. A walk over the tree finds its nodes cold, each in its
    // own place on the heap: the first `bytes` of the child this many places on are asked for
    // while visit works on this one, rather than waited for in turn.
    static constexpr std::size_t prefetchAhead = 8;
    template<typename Visit>
    void visitChildrenAhead(std::size_t bytes, Visit&& visit) const
    {
        constexpr std::size_t ahead = prefetchAhead;
        const std::size_t count = m_children.size();
        for (std::size_t k = 0; k < std::min(count, ahead); ++k)
            prefetch(m_children[k].get(), bytes);
        for (std::size_t k = 0; k < count; ++k) {
            if (k + ahead < count)
                prefetch(m_children[k + ahead].get(), bytes);
            visit(*m_children[k]);
        }
    }
    // Calls visit on each child with a change in its subtree after `since`, found in this node's
    // row of their revisions: the others are not read. Before the first visit, `ahead` is given
    // the address of each, not to read it but to ask for what the visits will read.
    template<typename Ahead, typename Visit>
    void visitChildrenChangedAfter(Revision since, Ahead&& ahead, Visit&& visit) const
    {
        // The row is read once: most of a big node's children hold no change. The walks the
        // visits make below use the list past this one's end and leave it as they found it.
        thread_local std::vector<const Node*> changed;
        const std::size_t first = changed.size();
        const std::size_t count = m_children.size();
        const Revision* row = m_childrenChangedBelowAt.data();
        auto note = [&](std::size_t k) {
            if (row[k] > since) {
                ahead(m_children[k].get());
                changed.push_back(m_children[k].get());
            }
        };
        std::size_t k = 0;
        // Four at a time, passed by one test of their latest while none holds a change.
        for (; k + 4 <= count; k += 4) {
            if (std::max(std::max(row[k], row[k + 1]), std::max(row[k + 2], row[k + 3])) <= since)
                continue;
            for (std::size_t one = k; one < k + 4; ++one)
                note(one);
        }
        for (; k < count; ++k)
            note(k);
        const std::size_t end = changed.size();
        for (std::size_t k = first; k < end; ++k)
            visit(*changed[k]);
        changed.resize(first);
    }
    static void prefetch(const void* memory, std::size_t bytes)
    {
        constexpr std::size_t line = 64;
        for (std::size_t at = 0; at < bytes; at += line)
            __builtin_prefetch(static_cast<const char*>(memory) + at);
    }

private:
    friend class Scene;

    // Steps every action that was running when the call began; dt is already scaled by speed.
    void stepActions(double dt);
    // Asks for the memory of the running actions' records and states, a few nodes ahead of the
    // one being stepped.
    void prefetchActions() const;
    // Adds to the count of nodes running actions of this subtree and of those above it.
    void countActionNodes(std::ptrdiff_t change);
    // After m_actions changed from or to empty.
    void actionsChanged(bool had);
    // Marks a change below this node, not of the node itself; its revision.
    Revision markBelow();
    // Where this node stands among its parent's children now; it has a parent.
    std::size_t placeAmongSiblings();
    // Notes the child's latest change in the row of its parent, this node. The child stood at its
    // noted place when its subtree last changed, at `placedAt`, or joined since.
    void noteChildChanged(Node& child, Revision placedAt, Revision revision);
    // Marks a child leaving this node from its place among the children.
    void markChildLeft(std::size_t place);
};

}
