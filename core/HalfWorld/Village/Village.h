#pragma once

// The built-in village's hand-over: the modules below it (the ground renderer and the top-down
// scene) draw the village through what it registers with them here.
namespace dioravel::Village {

// Registers the village ground painter with the ground renderer and the village's props,
// decorations and frame step with the top-down scene. Call once at start-up, before the first
// village is drawn.
void install();

}
