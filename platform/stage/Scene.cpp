#include "platform/stage/Scene.h"

#include <algorithm>
#include <vector>

namespace dioravel {

namespace {

// Looks at every child of a node with actions below it: the scene has hundreds.
template<typename Acting>
void collect(Node& node, std::vector<Acting>& acting)
{
    if (node.hasActions())
        acting.push_back({ &node, node.weak_from_this(), 1 });
    node.visitChildrenAhead(sizeof(Node), [&](Node& child) {
        if (child.hasActionsBelow())
            collect(child, acting);
    });
}

// The product of the speeds from the root down to the node, taken in that order; 1 above the root.
double speedDown(const Node* node)
{
    return node ? speedDown(node->parent()) * node->speed : 1;
}

}

void Scene::step(double time)
{
    double dt = m_stepped ? std::max(0.0, time - m_currentTime) : 0;
    if (!m_stepped)
        m_firstTime = time;
    m_stepped = true;
    m_currentTime = time;
    update(time);
    evaluateActions(dt);
}

void Scene::listActing()
{
    m_acting.clear();
    collect(*this, m_acting);
    m_actingListedAt = m_actingChanges;
}

void Scene::evaluateActions(double dt)
{
    if (m_actingListedAt != m_actingChanges)
        listActing();
    // Held apart while the nodes step: a block that steps this scene again lists its own.
    std::vector<Acting> acting = std::move(m_acting);
    const std::uint64_t listedAt = *m_actingListedAt;
    m_actingListedAt.reset();
    // The nodes to step are known before the first: all are asked for at once rather than each
    // met cold in turn.
    for (const Acting& one : acting)
        Node::prefetch(one.node, sizeof(Node));
    // Each node's time is scaled by the speeds down to it as they are before any block runs, the
    // product taken from the scene down.
    const Node* parent = nullptr;
    double parentSpeed = 1;
    for (Acting& one : acting) {
        const Node* above = one.node->parent();
        if (above != parent) {
            parent = above;
            parentSpeed = speedDown(above);
        }
        one.speed = parentSpeed * one.node->speed;
    }
    m_evaluation = ++m_evaluations;
    for (std::size_t k = 0; k < acting.size(); ++k) {
        Node* node = acting[k].node;
        const double time = dt * acting[k].speed;
        // Held while it steps: a block of its own may drop the node.
        std::shared_ptr<Node> owner = acting[k].owner.lock();
        if (m_actingChanges == listedAt) {
            // The tree is as listed: every node listed is alive and in this scene. The records
            // and states of the actions of the node a few places on, reached through two pointers
            // each, are asked for while this one steps.
            if (k + Node::prefetchAhead < acting.size())
                acting[k + Node::prefetchAhead].node->prefetchActions();
            node->stepActions(time);
            continue;
        }
        // A block changed the tree: a node it took out is skipped, one it dropped is not touched.
        if ((owner || node == this) && node->scene() == this)
            node->stepActions(time);
    }
    m_evaluation = 0;
    if (m_actingChanges == listedAt) {
        m_acting = std::move(acting);
        m_actingListedAt = listedAt;
    } else if (!m_actingListedAt) {
        // Listed again at the next frame, in the same memory.
        acting.clear();
        m_acting = std::move(acting);
    }
}

}
