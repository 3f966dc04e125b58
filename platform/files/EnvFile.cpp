#include "platform/files/EnvFile.h"

#include "platform/files/Files.h"
#include "platform/text/Text.h"

#include <system_error>

namespace dioravel {

namespace {

constexpr std::string_view exportPrefix = "export ";
constexpr std::size_t maxEnvFileBytes = 1u << 20;
constexpr unsigned ownerOnly = 0600;
// Editors on some systems start a UTF-8 file with this mark; it is no part of the first name.
constexpr std::string_view byteOrderMark = "\xef\xbb\xbf";

bool isUtf8(std::string_view text)
{
    return Text::encodeUtf8(Text::decodeUtf8(text)) == text;
}

bool isLineBreak(std::string_view character) { return Text::isNewline(Text::firstScalar(character)); }

}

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
        size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        std::string_view name = Text::trimmingWhitespace(line.substr(0, equals));
        if (name.empty())
            continue;
        values.insert_or_assign(std::string(name), std::string(cleanValue(line.substr(equals + 1))));
    }
    return values;
}

std::string EnvFile::rewritten(std::string_view text, std::string_view name, std::string_view value)
{
    std::vector<std::string_view> lines;
    if (!text.empty()) {
        for (std::size_t start = 0;;) {
            std::size_t end = text.find('\n', start);
            lines.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
            if (end == std::string_view::npos)
                break;
            start = end + 1;
        }
        if (lines.back().empty())
            lines.pop_back();
    }
    std::string assignment = std::string(name) + "=";
    std::string exported = std::string(exportPrefix) + assignment;
    std::string out;
    for (std::string_view line : lines) {
        std::size_t first = line.find_first_not_of(" \t");
        std::string_view bare = first == std::string_view::npos ? std::string_view() : line.substr(first);
        if (bare.starts_with(assignment) || bare.starts_with(exported))
            continue;
        out.append(line);
        out += '\n';
    }
    if (!value.empty())
        out += assignment + std::string(value) + "\n";
    if (out.empty())
        out = "\n";
    return out;
}

Result<void> EnvFile::save(std::string_view name, std::string_view value)
{
    value = Text::trimmingWhitespaceAndNewlines(value);
    if (value.find_first_of("\r\n") != std::string_view::npos)
        return Error { "the key holds a line break" };
    std::string text;
    if (auto existing = readText(m_file)) {
        if (!isUtf8(*existing))
            return Error { "the key file is not UTF-8 text" };
        text = std::move(*existing);
    } else if (std::error_code error; std::filesystem::exists(std::filesystem::symlink_status(m_file, error))) {
        return Error { "the key file cannot be read" };
    }
    if (auto written = Files::writeAtomically(m_file, rewritten(text, name, value), ownerOnly); !written)
        return written.error();
    std::lock_guard guard(m_lock);
    m_cachedTime.reset();
    return {};
}

std::optional<std::string> EnvFile::value(std::string_view name)
{
    std::lock_guard guard(m_lock);
    std::error_code error;
    std::optional<std::filesystem::file_time_type> time;
    if (auto modified = std::filesystem::last_write_time(m_file, error); !error)
        time = modified;
    if (!m_cachedTime || *m_cachedTime != time) {
        auto text = readText(m_file);
        m_cache = text ? parse(*text) : Values();
        m_cachedTime = time;
    }
    auto found = m_cache.find(name);
    if (found == m_cache.end())
        return std::nullopt;
    return found->second;
}

}
