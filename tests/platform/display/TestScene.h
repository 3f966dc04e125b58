#pragma once

#include "platform/stage/Scene.h"
#include "platform/stage/SpriteNode.h"

#include <memory>

namespace dioravel::test {

// A scene that counts its updates and moves a sprite by action, on a background that is opaque,
// so its frames show the same on any screen.
class CountingScene final : public Scene {
public:
    explicit CountingScene(Size size)
        : Scene(size)
    {
        backgroundColor = { 0.2, 0.4, 0.6, 1 };
        auto block = std::make_shared<SpriteNode>(Color { 1, 0.5, 0, 1 }, Size { size.width / 4, size.height / 3 });
        block->setAnchorPoint({ 0, 0 });
        block->setPosition({ size.width / 8, size.height / 5 });
        auto corner = std::make_shared<SpriteNode>(Color { 0, 1, 0, 0.5 }, Size { 3, 2 });
        corner->setAnchorPoint({ 1, 1 });
        corner->setPosition({ size.width, size.height });
        mover = std::make_shared<SpriteNode>(Color { 1, 1, 1, 1 }, Size { 2, 2 });
        mover->run(Action::repeatForever(Action::moveBy(1, 0, 0.1)));
        addChild(block);
        addChild(corner);
        addChild(mover);
    }

    void update(double time) override
    {
        ++updates;
        lastTime = time;
    }

    int updates = 0;
    double lastTime = -1;
    std::shared_ptr<SpriteNode> mover;
};

}
