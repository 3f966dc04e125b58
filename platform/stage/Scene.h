#pragma once

#include "platform/stage/CameraNode.h"
#include "platform/stage/Color.h"
#include "platform/stage/KeyEvent.h"
#include "platform/stage/Node.h"
#include "platform/stage/PostEffect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace dioravel {

// The root of a tree that a view shows. One scene unit is one art pixel. A view shows its own
// pixel size divided by its zoom, in scene units (normally the scene's size): without a camera
// the scene's origin sits at anchorPoint of the view, in units of the view's size; with one,
// the camera's position is the centre of the view.
// A frame is step(time) and then a render; a paused view does neither.
class Scene : public Node {
public:
    explicit Scene(Size size)
        : size(size)
    {
    }

    Size size;
    Point anchorPoint { 0, 0 };
    Color backgroundColor { 0.15, 0.15, 0.15, 1 };
    std::weak_ptr<CameraNode> camera;
    // Runs over the composited art buffer of every render of the whole scene.
    std::shared_ptr<PostEffect> postEffect;
    // A view keeps the background and everything drawn below each of these global depths
    // composited on their own between frames, so that what changes above a depth (large
    // overlays that move often) is drawn again over that kept copy rather than over every item
    // beneath. Frames look the same with or without them.
    std::vector<double> keptBelowDepths;
    // The frames a second the scene needs now, when fewer than its view draws: while only slow
    // things move, each changing by at most an art pixel or a few levels a frame at this rate. A
    // view draws at the lower of its own rate and this one, looked at after every step; 0 leaves
    // the view's own.
    int wantedFramesPerSecond = 0;

    // One frame at time (seconds, from any fixed origin): update(time), then every action of
    // the tree advances by the time since the previous step (0 at the first, never negative).
    void step(double time);
    // The time of the last step.
    double currentTime() const { return m_currentTime; }
    // Seconds from the first step to the last: the time effects see, small enough for the
    // single-precision arithmetic they tend to use however long the program runs.
    double elapsedTime() const { return m_currentTime - m_firstTime; }

    // Hooks for the scene's own kind.
    virtual void didMove() { }
    virtual void update(double) { }
    virtual void keyDown(const KeyEvent&) { }
    virtual void keyUp(const KeyEvent&) { }
    virtual void flagsChanged(const KeyEvent&) { }
    // The window lost the keyboard: no key-up will come for the keys held now.
    virtual void focusLost() { }

    bool isScene() const override { return true; }

private:
    friend class Node;
    // A node of the tree that runs actions.
    struct Acting {
        Node* node = nullptr;
        // Looked at only once the tree changed during the evaluation, when a block may have
        // dropped the node.
        std::weak_ptr<Node> owner;
        double speed = 1;
    };
    void evaluateActions(double dt);
    void listActing();

    double m_currentTime = 0;
    double m_firstTime = 0;
    bool m_stepped = false;
    // Counts evaluations of actions while one runs; 0 between them.
    std::uint64_t m_evaluation = 0;
    std::uint64_t m_evaluations = 0;
    // The nodes that run actions, in the order a frame steps them (the tree's, parents first),
    // kept while none starts or stops running actions or joins or leaves the tree: a frame would
    // otherwise look at hundreds of nodes to find a few. Such changes are counted here.
    std::vector<Acting> m_acting;
    std::uint64_t m_actingChanges = 0;
    std::optional<std::uint64_t> m_actingListedAt;
};

}
