#pragma once

#include "platform/base/Result.h"

#include <string>
#include <vector>

// Runs a settings program and takes what it prints.
namespace dioravel::StoreCommand {

struct Output {
    int exitStatus = 0; // the exit code, or 128 plus the signal that ended it
    std::string text;
};

// Larger output is a failure: no settings listing is that long.
constexpr std::size_t maxOutputBytes = 1u << 20;

// Starts `arguments[0]` found on PATH with the rest as its arguments, standard error on the null
// device, and waits for it. Fails when it cannot start or prints too much.
Result<Output> run(const std::vector<std::string>& arguments);

// run() that also fails unless the program exits with 0; the message names the command.
Result<std::string> output(const std::vector<std::string>& arguments);

}
