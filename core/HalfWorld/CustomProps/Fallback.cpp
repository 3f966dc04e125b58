/*
 * Holds the one fallback drawer in a function-local static, built empty on first use.
 */
#include "core/HalfWorld/CustomProps/Fallback.h"

namespace dioravel::CustomProps {

namespace {

Fallback& current()
{
    static Fallback instance;
    return instance;
}

}

const Fallback& fallback() { return current(); }

void setFallback(Fallback fallback) { current() = std::move(fallback); }

}
