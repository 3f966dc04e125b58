#include "platform/stage/LabelNode.h"

namespace dioravel {

std::optional<Quad> LabelNode::quad() const { return std::nullopt; }

}
