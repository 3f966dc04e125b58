#include "platform/stage/Scene.h"

#include <algorithm>
#include <vector>

namespace dioravel {

namespace {

struct Pending {
    std::shared_ptr<Node> owner; // keeps the node alive while blocks change the tree
    Node* node = nullptr;
    double speed = 1;
};

// Looks at every child of a node with actions below it: the scene has hundreds.
void collect(Node& node, double speed, std::vector<Pending>& pending)
{
    double own = speed * node.speed;
    if (node.hasActions())
        pending.push_back({ node.weak_from_this().lock(), &node, own });
    node.visitChildrenAhead(sizeof(Node), [&](Node& child) {
        if (child.hasActionsBelow())
            collect(child, own, pending);
    });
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

void Scene::evaluateActions(double dt)
{
    // Kept between frames so that a frame allocates nothing for it; a scene stepped by a block
    // meanwhile lists its own after these and takes them off again.
    thread_local std::vector<Pending> pending;
    const std::size_t first = pending.size();
    collect(*this, 1, pending);
    m_evaluation = ++m_evaluations;
    for (std::size_t k = first; k < pending.size(); ++k) {
        // The records and states of the actions of the node a few places on, reached through
        // two pointers each, are asked for while this one steps.
        if (k + Node::prefetchAhead < pending.size())
            pending[k + Node::prefetchAhead].node->prefetchActions();
        Node* node = pending[k].node;
        if (node->scene() == this)
            node->stepActions(dt * pending[k].speed);
    }
    m_evaluation = 0;
    pending.resize(first);
}

}
