#pragma once

#include "platform/stage/Action.h"
#include "platform/stage/Geometry.h"
#include "platform/stage/Quad.h"
#include "platform/stage/UserData.h"

#include <algorithm>
#include <memory>
#include <optional>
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
    Node() = default;
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    Point position;
    // Depth among its siblings and relatives: a node's global depth is the sum of the
    // zPosition of it and its ancestors up to the scene.
    double zPosition = 0;
    double xScale = 1;
    double yScale = 1;
    // Radians, counter-clockwise.
    double zRotation = 0;
    double alpha = 1;
    bool isHidden = false;
    // Multiplies the time of this node's and its descendants' actions.
    double speed = 1;

private:
    struct RunningAction;
    // Held next to the fields above: a frame reads these of every node it walks, and few others.
    // The nodes of this subtree, itself included, that run actions: a frame steps only the
    // subtrees that have some.
    std::ptrdiff_t m_actionNodes = 0;
    Node* m_parent = nullptr;
    std::vector<std::shared_ptr<Node>> m_children;
    std::vector<std::shared_ptr<RunningAction>> m_actions;

public:
    std::string name;
    UserData userData;

    static constexpr std::string_view layerKey = "layer";
    // The text under "layer" in userData, when there is one.
    std::optional<std::string_view> contentLayer() const;

    void setScale(double scale) { xScale = yScale = scale; }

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
};

}
