#include "platform/stage/Node.h"

#include "platform/stage/ActionState.h"
#include "platform/stage/Affine.h"
#include "platform/stage/Scene.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>

namespace dioravel {

struct Node::RunningAction {
    std::string key;
    std::unique_ptr<ActionState> state;
    // While the run only waits: the wait's clock, and its time counted here instead, on the line
    // of this record, so that the states between stay untouched until the wait is over.
    ActionClock* parked = nullptr;
    ActionClock waited;
    bool cancelled = false;
    bool started = false;
    // The evaluation of actions during which a block ran it; 0 when run outside one.
    std::uint64_t runDuring = 0;
};

struct Node::Departures {
    static constexpr std::size_t kept = 8;
    struct Departure {
        Revision at = 0;
        std::size_t place = 0;
    };
    // The latest, oldest first.
    std::vector<Departure> latest;
    // The revision of the latest departure no longer held.
    Revision forgottenAt = 0;
};

namespace {

std::atomic<Node::Revision> latestRevision { 0 };

}

Node::Node() { mark(Change::listed); }

Node::Revision Node::lastRevision() { return latestRevision.load(std::memory_order_relaxed); }

void Node::mark(Change change)
{
    m_changedAt = markBelow();
    if (change != Change::placed)
        m_drawnAt = m_changedAt;
    if (change == Change::listed)
        m_relistedAt = m_changedAt;
}

Node::Revision Node::markBelow()
{
    Revision revision = latestRevision.fetch_add(1, std::memory_order_relaxed) + 1;
    for (Node* node = this;; node = node->m_parent) {
        const Revision placedAt = std::exchange(node->m_changedBelowAt, revision);
        if (!node->m_parent)
            break;
        node->m_parent->noteChildChanged(*node, placedAt, revision);
    }
    return revision;
}

std::size_t Node::placeAmongSiblings()
{
    // Children come at the end and leave from anywhere: a child stands at its noted place or
    // before it, a sibling further back for each that left ahead of it since.
    const auto& siblings = m_parent->m_children;
    std::size_t place = std::min(std::size_t(m_place), siblings.size() - 1);
    while (siblings[place].get() != this)
        --place;
    m_place = std::uint32_t(place);
    return place;
}

void Node::noteChildChanged(Node& child, Revision placedAt, Revision revision)
{
    // Its place is looked up again only if a child left from before it since then: most marks
    // read nothing of the children's list.
    const bool stayed = m_childLeftAt < placedAt || child.m_place < lowestPlaceLeftAfter(placedAt);
    const std::size_t place = stayed ? child.m_place : child.placeAmongSiblings();
    m_childrenChangedBelowAt[place] = revision;
}

Node::~Node()
{
    for (auto& child : m_children)
        child->m_parent = nullptr;
}

std::optional<std::string_view> Node::contentLayer() const
{
    auto found = userData.find(layerKey);
    if (found == userData.end())
        return std::nullopt;
    if (const auto* text = std::get_if<std::string>(&found->second))
        return std::string_view(*text);
    return std::nullopt;
}

bool Node::inParentHierarchy(const Node& ancestor) const
{
    for (const Node* node = this; node; node = node->m_parent) {
        if (node == &ancestor)
            return true;
    }
    return false;
}

void Node::addChild(std::shared_ptr<Node> child)
{
    if (!child || inParentHierarchy(*child))
        return;
    child->removeFromParent();
    child->m_parent = this;
    countActionNodes(child->m_actionNodes);
    child->m_place = std::uint32_t(m_children.size());
    m_children.push_back(std::move(child));
    m_childrenChangedBelowAt.push_back(0);
    // Drawn in another place now, with what is under it.
    Node& added = *m_children.back();
    added.mark(Change::listed);
    added.m_addedAt = added.m_changedAt;
}

void Node::removeFromParent()
{
    if (!m_parent)
        return;
    Node& parent = *m_parent;
    auto& siblings = parent.m_children;
    std::size_t place = placeAmongSiblings();
    auto found = siblings.begin() + std::ptrdiff_t(place);
    parent.countActionNodes(-m_actionNodes);
    parent.markChildLeft(place);
    m_parent = nullptr;
    // The erase may drop the last owner of this node, so nothing touches it afterwards.
    parent.m_childrenChangedBelowAt.erase(parent.m_childrenChangedBelowAt.begin() + std::ptrdiff_t(place));
    siblings.erase(found);
}

void Node::markChildLeft(std::size_t place)
{
    m_childLeftAt = markBelow();
    if (!m_departures)
        m_departures = std::make_unique<Departures>();
    auto& latest = m_departures->latest;
    if (latest.size() == Departures::kept) {
        m_departures->forgottenAt = latest.front().at;
        latest.erase(latest.begin());
    }
    latest.push_back({ m_childLeftAt, place });
}

std::size_t Node::lowestPlaceLeftAfter(Revision since) const
{
    if (!m_departures)
        return m_children.size();
    if (m_departures->forgottenAt > since)
        return 0;
    std::size_t lowest = m_children.size();
    for (const Departures::Departure& departure : m_departures->latest) {
        if (departure.at > since)
            lowest = std::min(lowest, departure.place);
    }
    return lowest;
}

void Node::removeAllChildren()
{
    auto children = std::move(m_children);
    m_children.clear();
    m_childrenChangedBelowAt.clear();
    markChildLeft(0);
    for (auto& child : children) {
        countActionNodes(-child->m_actionNodes);
        child->m_parent = nullptr;
    }
}

void Node::countActionNodes(std::ptrdiff_t change)
{
    if (change == 0)
        return;
    for (Node* node = this; node; node = node->m_parent) {
        node->m_actionNodes += change;
        // Which nodes of a scene run actions changed: it lists them again.
        if (node->isScene())
            ++static_cast<Scene*>(node)->m_actingChanges;
    }
}

void Node::actionsChanged(bool had)
{
    if (had != hasActions())
        countActionNodes(had ? -1 : 1);
}

Scene* Node::scene() const
{
    const Node* root = this;
    while (root->m_parent)
        root = root->m_parent;
    return root->isScene() ? static_cast<Scene*>(const_cast<Node*>(root)) : nullptr;
}

Rect Node::frame() const
{
    auto content = quad();
    if (!content || content->rect.isEmpty())
        return {};
    return Affine::place(m_position, m_xScale, m_yScale, m_zRotation).bounds(content->rect);
}

Rect Node::calculateAccumulatedFrame() const
{
    Rect inside;
    if (auto content = quad())
        inside = content->rect;
    for (const auto& child : m_children) {
        if (!child->m_isHidden)
            inside = inside.united(child->calculateAccumulatedFrame());
    }
    if (inside.isEmpty())
        return {};
    return Affine::place(m_position, m_xScale, m_yScale, m_zRotation).bounds(inside);
}

void Node::run(const Action& action) { run(action, {}); }

void Node::run(const Action& action, std::string_view key)
{
    if (!key.empty())
        removeAction(key);
    auto running = std::make_shared<RunningAction>();
    running->key = std::string(key);
    running->state = action.start();
    // Run by another action's block, it began at this frame's time and takes the whole time of
    // the next frame; run anywhere else, it begins at the next evaluation of actions.
    Scene* home = scene();
    running->runDuring = home ? home->m_evaluation : 0;
    running->started = running->runDuring != 0;
    bool had = hasActions();
    m_actions.push_back(std::move(running));
    actionsChanged(had);
}

void Node::removeAction(std::string_view key)
{
    bool had = hasActions();
    std::erase_if(m_actions, [key](const auto& running) {
        if (running->key != key)
            return false;
        running->cancelled = true;
        return true;
    });
    actionsChanged(had);
}

void Node::removeAllActions()
{
    bool had = hasActions();
    for (auto& running : m_actions)
        running->cancelled = true;
    m_actions.clear();
    actionsChanged(had);
}

bool Node::hasAction(std::string_view key) const
{
    return std::any_of(m_actions.begin(), m_actions.end(), [key](const auto& running) { return running->key == key; });
}

void Node::prefetchActions() const
{
    for (const auto& running : m_actions) {
        __builtin_prefetch(running.get());
        if (!running->parked)
            __builtin_prefetch(running->state.get());
    }
}

void Node::stepActions(double dt)
{
    const Scene* home = scene();
    // A frame in which every run only waits on, none to its end, counts its time on their records
    // alone: no block runs, so none is held apart.
    auto waitsOn = [&](const auto& running) {
        return running->started && running->parked && running->waited.elapsed + dt < running->waited.duration
            && !(home && running->runDuring == home->m_evaluation);
    };
    if (std::all_of(m_actions.begin(), m_actions.end(), waitsOn)) {
        for (const auto& running : m_actions)
            running->waited.elapsed += dt;
        return;
    }
    // Blocks may add, replace or remove actions, or take the node out of its scene: the actions
    // running now are held apart, on a list kept between calls so that a step allocates nothing
    // for it (a node stepped by a block meanwhile holds its own after these and takes them off).
    thread_local std::vector<std::shared_ptr<RunningAction>> held;
    const std::size_t first = held.size();
    held.insert(held.end(), m_actions.begin(), m_actions.end());
    struct Release {
        std::size_t first;
        ~Release() { held.resize(first); }
    } release { first };
    const std::size_t end = held.size();
    for (std::size_t k = first; k < end; ++k) {
        // The list may move as it grows; what it holds stays where it is.
        RunningAction* running = held[k].get();
        if (running->cancelled)
            continue;
        if (scene() != home)
            return;
        // Run by a block of this very evaluation: its time starts now.
        if (home && running->runDuring == home->m_evaluation)
            continue;
        double time = running->started ? dt : 0;
        running->started = true;
        if (running->parked) {
            double end = running->waited.elapsed + time;
            if (end < running->waited.duration) {
                running->waited.elapsed = end;
                continue;
            }
            running->parked->elapsed = running->waited.elapsed;
            running->parked = nullptr;
        }
        if (!running->state->step(*this, time, running->cancelled)) {
            running->parked = running->state->waiting();
            if (running->parked)
                running->waited = *running->parked;
            continue;
        }
        if (!running->cancelled) {
            running->cancelled = true;
            bool had = hasActions();
            std::erase_if(m_actions, [running](const auto& action) { return action.get() == running; });
            actionsChanged(had);
        }
    }
}

}
