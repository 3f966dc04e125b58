#pragma once

// The wallpaper program as a whole: its tool modes, or the wallpaper with everything it wires
// together (the Desktop, the voice mood, the notes, the studio and its tray, the wallpaper sync).
namespace dioravel::Program {

// Runs with the command line as main() got it; returns the exit status.
int run(int argc, char** argv);

}
