#include "tests/core/HalfWorld/Library/TestLibrary.h"

// These tests pin what the built-in art draws: the shipped asset library stays out of them.
[[maybe_unused]] static const ::testing::Environment* const builtInArt = ::testing::AddGlobalTestEnvironment(new dioravel::test::EmptySharedLibrary);
