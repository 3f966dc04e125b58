#include "core/HalfWorld/Library/CustomPropHook.h"

namespace dioravel::CustomPropHook {

namespace {

Drawer& current()
{
    static Drawer instance;
    return instance;
}

}

const Drawer& draw() { return current(); }

void setDraw(Drawer drawer) { current() = std::move(drawer); }

}
