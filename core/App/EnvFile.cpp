/*
 * Reads NAME=value settings from a text file and answers lookups by name from a cache. A lookup
 * compares the file's modification time with the cached one and, when they differ, reads the text,
 * splits it into entry lines and parses those into a map. The line splitting and value cleaning
 * return views into the text they are given, so that text must outlive them; parse copies names
 * and values into strings of its own.
 */
#include "core/App/EnvFile.h"

#include "platform/files/Files.h"
#include "platform/text/Text.h"

#include <system_error>

namespace dioravel {

namespace {

constexpr std::string_view exportPrefix = "export ";
constexpr std::size_t maxEnvFileBytes = 1u << 20;
// Editors on some systems start a UTF-8 file with this mark; it is no part of the first name.
constexpr std::string_view byteOrderMark = "\xef\xbb\xbf";

// Malformed bytes do not survive decoding and encoding again, so a changed text shows that the
// input was not UTF-8.
bool isUtf8(std::string_view text)
{
    return Text::encodeUtf8(Text::decodeUtf8(text)) == text;
}

bool isLineBreak(std::string_view character) { return Text::isNewline(Text::firstScalar(character)); }

}

// Strips every quote at either end, paired or not, and keeps those inside: "it's" in double quotes
// gives it's. Spaces within the quotes stay, since trimming comes first; a value of quotes alone
// becomes empty.
std::string_view EnvFile::cleanValue(std::string_view text)
{
    text = Text::trimmingWhitespace(text);
    size_t first = text.find_first_not_of("'\"");
    if (first == std::string_view::npos)
        return {};
    size_t last = text.find_last_not_of("'\"");
    return text.substr(first, last - first + 1);
}

std::vector<std::string_view> EnvFile::entryLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    if (!isUtf8(text))
        return lines;
    if (text.starts_with(byteOrderMark))
        text.remove_prefix(byteOrderMark.size());
    for (std::string_view line : Text::split(text, isLineBreak)) {
        line = Text::trimmingWhitespace(line);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.starts_with(exportPrefix))
            line.remove_prefix(exportPrefix.size());
        lines.push_back(line);
    }
    return lines;
}

std::optional<std::string> EnvFile::readText(const std::filesystem::path& file)
{
    auto text = Files::readWhole(file, maxEnvFileBytes);
    if (!text)
        return std::nullopt;
    return std::move(text).value();
}

EnvFile::Values EnvFile::parse(std::string_view text)
{
    Values values;
    for (std::string_view line : entryLines(text)) {
        // The first equals sign divides the line, so A=b=c gives A the value b=c.
        size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        std::string_view name = Text::trimmingWhitespace(line.substr(0, equals));
        if (name.empty())
            continue;
        // A name given twice keeps its last value.
        values.insert_or_assign(std::string(name), std::string(cleanValue(line.substr(equals + 1))));
    }
    return values;
}

std::optional<std::string> EnvFile::value(std::string_view name)
{
    std::lock_guard guard(m_lock);
    std::error_code error;
    // Taken before the file is read: a write that falls in between leaves an older time in the
    // cache, so the next lookup sees a difference and reads again.
    std::optional<std::filesystem::file_time_type> time;
    if (auto modified = std::filesystem::last_write_time(m_file, error); !error)
        time = modified;
    if (!m_cachedTime || *m_cachedTime != time) {
        auto text = readText(m_file);
        // A file that can't be read empties the cache, so values from an earlier read do not
        // linger.
        m_cache = text ? parse(*text) : Values();
        m_cachedTime = time;
    }
    auto found = m_cache.find(name);
    if (found == m_cache.end())
        return std::nullopt;
    return found->second;
}

}
