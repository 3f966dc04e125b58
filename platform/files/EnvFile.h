#pragma once

#include "platform/base/Result.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

// A ".env" file of KEY=VALUE lines, parsed again whenever its modification time changes. A line
// that does not read is named by its number in a "keys" line, and the others are still read.
// Safe to read from several threads.
class EnvFile {
public:
    using Values = std::map<std::string, std::string, std::less<>>;

    explicit EnvFile(std::filesystem::path file)
        : m_file(std::move(file))
    {
    }

    const std::filesystem::path& file() const { return m_file; }
    // The entry's value in the file as it is now; a missing or unreadable file has no entries.
    std::optional<std::string> value(std::string_view name);

    // Sets the entry `name` to `value` trimmed at both ends, or removes it when that is empty:
    // the file is rewritten whole, readable by its owner alone from the first byte, and the next
    // value() reads it again. A file that is not UTF-8 text, or a value holding a line break, is
    // refused and the file left as it was; a missing file is made.
    Result<void> save(std::string_view name, std::string_view value);
    // The text of a file after that change: every line setting `name` ("NAME=" or
    // "export NAME=", leading spaces and tabs allowed) dropped, the new line added at the end,
    // every other line kept as it was, in order; one line break at the end.
    static std::string rewritten(std::string_view text, std::string_view name, std::string_view value);

    struct Parsed {
        Values values;
        // What did not read, one text per line: "line 3 is not UTF-8 text".
        std::vector<std::string> problems;
    };
    // One line per entry; blank and "#" lines skipped; an optional "export " before the name;
    // everything after the first "=" is the value; a later name replaces an earlier one. A line
    // that is not UTF-8, has no "=" or no name before it is skipped and named.
    static Parsed read(std::string_view text);
    static Values parse(std::string_view text) { return read(text).values; }
    // Trimmed of spaces and tabs, then of every ' and " at both ends.
    static std::string_view cleanValue(std::string_view text);
    // The lines of a ".env" text that may hold an entry, trimmed and without a leading "export ",
    // with their numbers (counted at line feeds, from 1). A line that is not UTF-8 is left out,
    // and named in `problems` when given.
    struct Line {
        std::size_t number = 0;
        std::string_view text;
    };
    static std::vector<Line> entryLines(std::string_view text, std::vector<std::string>* problems = nullptr);
    // The file's text, or what is wrong (missing, not a file, over 16 MiB).
    static Result<std::string> readText(const std::filesystem::path& file);

private:
    // The file's entries, each line that does not read named in a line.
    Values readValues() const;

    std::filesystem::path m_file;
    std::mutex m_lock;
    std::optional<std::optional<std::filesystem::file_time_type>> m_cachedTime;
    Values m_cache;
};

}
