#pragma once

#include <functional>
#include <string_view>

// The one way the main program prints: every line goes to standard output, whole, under a lock.
// Only the launcher writes to standard error, and it does not use this.
namespace dioravel::Log {

// Makes standard output line-buffered, so each line reaches a pipe or file at once.
void setLineBuffered();

// One line, as given; a line feed is added.
void line(std::string_view text);

// "<topic>: <message>", e.g. topic "errand" or "plan check".
void topic(std::string_view topic, std::string_view message);

// "[<tag>] <message>"; the tags are the application's.
void tagged(std::string_view tag, std::string_view message);

// Debug mode: whether the application's debug lines are printed.
void setDebug(bool on);
bool debugEnabled();

// Tests capture lines here instead of standard output; an empty function restores stdout.
using Sink = std::function<void(std::string_view)>;
void setSink(Sink sink);

}
