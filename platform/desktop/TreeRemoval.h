#pragma once

#include <string>

// Removal through open folders, never through a symbolic link: a link is removed, never what it
// names, and a folder swapped for a link half-way is not followed. Each answers 0 or an errno value.
namespace dioravel::TreeRemoval {

// Removes everything inside the folder open at `folder`.
int empty(int folder);

// Removes the entry `name` of the folder open at `parent`: a folder with all it holds, anything
// else by unlinking it.
int remove(int parent, const std::string& name);

}
