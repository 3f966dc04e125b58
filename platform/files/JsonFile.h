#pragma once

#include "platform/base/Result.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <filesystem>
#include <string>

// The one way the programs read a whole JSON file that may be hostile: refused when larger than
// the caller's bound, and nesting limited before the parser sees it (JsonText).
namespace dioravel::JsonFile {

struct Failure {
    std::filesystem::path file;
    // What is wrong: the file system's own sentence ("cannot read <file>: larger than 4096
    // bytes"), the parser's ("not valid JSON at line 3, column 7: ...", "nested deeper than 128
    // levels at ..."), or "not a JSON object".
    std::string reason;
    // The bytes could not be had (missing, not a regular file, over the bound, an I/O error);
    // otherwise they were read and are not what was asked for.
    bool unreadable = false;

    // "<file>: <reason>".
    std::string message() const;
};

Result<nlohmann::json, Failure> read(const std::filesystem::path& file, std::size_t maxBytes);
// The same, and a value that is not an object fails too.
Result<nlohmann::json, Failure> readObject(const std::filesystem::path& file, std::size_t maxBytes);

}
