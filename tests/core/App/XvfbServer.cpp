// The display tests' private X server, shared rather than copied.
#include "tests/platform/display/XvfbServer.cpp"
