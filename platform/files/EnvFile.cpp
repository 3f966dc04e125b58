/*
 * Reads and rewrites KEY=VALUE text and keeps the parsed entries until the file's modification
 * time changes. Text is cut at line feeds, entryLines drops what cannot hold an entry, read splits
 * the rest at "=", and value() looks names up in the resulting map. save() reads the whole file,
 * passes it through rewritten, replaces it atomically and then forgets the cached time, so the
 * next value() parses again. m_lock guards the cache and its time.
 */
#include "platform/files/EnvFile.h"

#include "platform/base/Log.h"
#include "platform/files/Files.h"
#include "platform/text/Text.h"

#include <system_error>

namespace dioravel {

namespace {

constexpr std::string_view exportPrefix = "export ";
// Far above any key file; a long comment or a stray paste does not cost the keys beside it.
constexpr std::size_t maxEnvFileBytes = 16u << 20;
constexpr unsigned ownerOnly = 0600;
// Editors on some systems start a UTF-8 file with this mark; it is no part of the first name.
constexpr std::string_view byteOrderMark = "\xef\xbb\xbf";

// Text counts as UTF-8 when decoding it and encoding it again gives the same bytes back.
bool isUtf8(std::string_view text)
{
    return Text::encodeUtf8(Text::decodeUtf8(text)) == text;
}

bool isLineBreak(std::string_view character) { return Text::isNewline(Text::firstScalar(character)); }

// The text cut at each line feed, byte by byte, whatever the bytes between: "a\n" is "a" and "".
std::vector<std::string_view> linesAtFeeds(std::string_view text)
{
    // The pieces are views into text and must not outlive it.
    std::vector<std::string_view> lines;
    for (std::size_t start = 0;;) {
        std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return lines;
        start = end + 1;
    }
}

}

std::string_view EnvFile::cleanValue(std::string_view text)
{
    text = Text::trimmingWhitespace(text);
    size_t first = text.find_first_not_of("'\"");
    // Empty text and text made only of quotes both end here. Otherwise quotes inside stay: "it's"
    // in double quotes has first 1 and last 4, which gives it's.
    if (first == std::string_view::npos)
        return {};
    size_t last = text.find_last_not_of("'\"");
    return text.substr(first, last - first + 1);
}

std::vector<EnvFile::Line> EnvFile::entryLines(std::string_view text, std::vector<std::string>* problems)
{
    std::vector<Line> lines;
    if (text.starts_with(byteOrderMark))
        text.remove_prefix(byteOrderMark.size());
    std::size_t number = 0;
    for (std::string_view raw : linesAtFeeds(text)) {
        ++number;
        // Checked line by line, so a bad line costs only itself. It has already been counted, so
        // later numbers still match the file.
        if (!isUtf8(raw)) {
            if (problems)
                problems->push_back("line " + std::to_string(number) + " is not UTF-8 text");
            continue;
        }
        // CR and the other line breaks of Unicode end a line too, within the same numbered one.
        for (std::string_view line : Text::split(raw, isLineBreak)) {
            line = Text::trimmingWhitespace(line);
            if (line.empty() || line.front() == '#')
                continue;
            // Spaces after the prefix are left in place; read trims the name again.
            if (line.starts_with(exportPrefix))
                line.remove_prefix(exportPrefix.size());
            lines.push_back({ number, line });
        }
    }
    return lines;
}

Result<std::string> EnvFile::readText(const std::filesystem::path& file) { return Files::readWhole(file, maxEnvFileBytes); }

EnvFile::Parsed EnvFile::read(std::string_view text)
{
    Parsed parsed;
    for (const Line& line : entryLines(text, &parsed.problems)) {
        size_t equals = line.text.find('=');
        std::string_view name = Text::trimmingWhitespace(line.text.substr(0, equals));
        // Without "=" the name is the whole line, which is not empty here, so an empty name means
        // that the line began with "=".
        if (equals == std::string_view::npos || name.empty()) {
            parsed.problems.push_back("line " + std::to_string(line.number) + (name.empty() ? " has no name before \"=\"" : " has no \"=\""));
            continue;
        }
        // "A=" stores an empty string, so value() tells it apart from a name that is not there.
        parsed.values.insert_or_assign(std::string(name), std::string(cleanValue(line.text.substr(equals + 1))));
    }
    return parsed;
}

std::string EnvFile::rewritten(std::string_view text, std::string_view name, std::string_view value)
{
    std::vector<std::string_view> lines;
    if (!text.empty()) {
        lines = linesAtFeeds(text);
        // A closing line feed leaves an empty last piece; keeping it would add a blank line at
        // each rewrite.
        if (lines.back().empty())
            lines.pop_back();
    }
    std::string assignment = std::string(name) + "=";
    std::string exported = std::string(exportPrefix) + assignment;
    std::string out;
    for (std::string_view line : lines) {
        std::size_t first = line.find_first_not_of(" \t");
        std::string_view bare = first == std::string_view::npos ? std::string_view() : line.substr(first);
        // The "=" is part of the match, so setting A leaves AB=1 alone.
        if (bare.starts_with(assignment) || bare.starts_with(exported))
            continue;
        out.append(line);
        out += '\n';
    }
    // Setting A to 3 in "A=1\nB=2" gives "B=2\nA=3\n"; an empty value adds nothing, which is how
    // an entry is removed.
    if (!value.empty())
        out += assignment + std::string(value) + "\n";
    if (out.empty())
        out = "\n";
    return out;
}

Result<void> EnvFile::save(std::string_view name, std::string_view value)
{
    // Trimming comes first, so a line break pasted at the end is accepted; one inside would split
    // the entry in two.
    value = Text::trimmingWhitespaceAndNewlines(value);
    if (value.find_first_of("\r\n") != std::string_view::npos)
        return Error { "the key holds a line break" };
    std::string text;
    if (auto existing = readText(m_file)) {
        if (!isUtf8(*existing))
            return Error { "the key file is not UTF-8 text" };
        text = std::move(*existing);
    } else if (std::error_code error; std::filesystem::exists(std::filesystem::symlink_status(m_file, error))) {
        // Going on with empty text would replace the file's other entries with this one.
        // symlink_status does not follow links, so a dangling link counts as existing and is
        // refused too.
        return Error { "the key file cannot be read" };
    }
    if (auto written = Files::writeAtomically(m_file, rewritten(text, name, value), ownerOnly); !written)
        return written.error();
    std::lock_guard guard(m_lock);
    // Two writes close together can carry the same modification time, so comparing times alone
    // could miss this one.
    m_cachedTime.reset();
    return {};
}

EnvFile::Values EnvFile::readValues() const
{
    Result<std::string> text = readText(m_file);
    if (!text) {
        // A file that does not exist is no problem and is not logged.
        if (std::error_code error; std::filesystem::exists(std::filesystem::symlink_status(m_file, error)))
            Log::topic("keys", text.error().message + "; no key is read from it");
        return {};
    }
    Parsed parsed = read(*text);
    for (const std::string& problem : parsed.problems)
        Log::topic("keys", m_file.string() + ": " + problem + ", skipped");
    return std::move(parsed.values);
}

std::optional<std::string> EnvFile::value(std::string_view name)
{
    std::lock_guard guard(m_lock);
    std::error_code error;
    // Taken before the file is read: a change in between leaves an older time in the cache, and
    // the next call reads again.
    std::optional<std::filesystem::file_time_type> time;
    if (auto modified = std::filesystem::last_write_time(m_file, error); !error)
        time = modified;
    // The outer optional is empty when nothing is cached, the inner one when the file had no
    // readable time. A missing file is thus remembered as well, not tried again at each call.
    if (!m_cachedTime || *m_cachedTime != time) {
        m_cache = readValues();
        m_cachedTime = time;
    }
    auto found = m_cache.find(name);
    if (found == m_cache.end())
        return std::nullopt;
    return found->second;
}

}
