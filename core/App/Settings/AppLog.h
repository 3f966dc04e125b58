#pragma once

#include <string_view>

// The main program's own log lines, under the prefix it prints them with.
namespace dioravel::AppLog {

// "[havrelle] <message>", only while debug mode is on.
void debug(std::string_view message);

}
