#pragma once

#include "platform/stage/Node.h"

namespace dioravel {

// Made the scene's camera, its position is the centre of the view (its scale and rotation do not
// change the view). Its children are drawn relative to it, so they keep their place on screen,
// in the scene's depth order.
class CameraNode : public Node {
};

}
