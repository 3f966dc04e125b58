/*
 * Reads and writes the background settings by running the gsettings program once per key and
 * translating its text. A read takes printed text through unquoting to a file path, and a write
 * goes back through address encoding and quoting. The two directions tell paths from other
 * addresses by the leading slash. The first failed command ends either one, so keys written before
 * it stay written.
 */
#include "platform/backdrop/GsettingsStore.h"

#include "platform/backdrop/StoreCommand.h"

namespace dioravel {

namespace {

constexpr std::string_view optionsKey = "picture-options";
constexpr std::string_view fileScheme = "file://";

Result<std::string> get(std::string_view key)
{
    Result<std::string> printed = StoreCommand::output(
        { "gsettings", "get", std::string(GsettingsStore::schema), std::string(key) });
    if (!printed)
        return printed.error();
    // Output that is not a quoted string is an error, while a quoted empty string passes and
    // becomes an entry without a choice in read().
    std::optional<std::string> text = GsettingsStore::unquoted(*printed);
    if (!text)
        return Error { "gsettings gave no text for " + std::string(key) };
    return *text;
}

Result<void> set(std::string_view key, std::string_view text)
{
    Result<std::string> done = StoreCommand::output(
        { "gsettings", "set", std::string(GsettingsStore::schema), std::string(key), GsettingsStore::quoted(text) });
    if (!done)
        return done.error();
    return {};
}

bool keepsAsIs(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-'
        || c == '_' || c == '.' || c == '~';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}

std::string GsettingsStore::addressOf(const std::string& file)
{
    if (!file.starts_with('/'))
        return file;
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string address(fileScheme);
    // Unsigned, so that a byte above 127 gives an index from 8 to 15 below, not a negative one. A
    // space, byte 32, becomes %20.
    for (unsigned char c : file) {
        if (keepsAsIs(c)) {
            address += char(c);
            continue;
        }
        address += '%';
        address += hex[c >> 4];
        address += hex[c & 15];
    }
    return address;
}

std::string GsettingsStore::fileOf(const std::string& address)
{
    if (!address.starts_with(fileScheme) || address.size() == fileScheme.size() || address[fileScheme.size()] != '/')
        return address;
    std::string file;
    for (std::size_t at = fileScheme.size(); at < address.size(); ++at) {
        if (address[at] != '%') {
            file += address[at];
            continue;
        }
        // Both digits must lie inside the address, so a percent sign cut short at the end counts
        // as malformed. For %20 the sum is 2 * 16 + 0 = 32.
        int high = at + 2 < address.size() ? hexValue(address[at + 1]) : -1;
        int low = at + 2 < address.size() ? hexValue(address[at + 2]) : -1;
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return address; // not a file address we could write back the same
        file += char(high * 16 + low);
        at += 2;
    }
    return file;
}

std::string GsettingsStore::quoted(std::string_view text)
{
    std::string out = "'";
    for (char c : text) {
        if (c == '\'' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "'";
}

std::optional<std::string> GsettingsStore::unquoted(std::string_view printed)
{
    while (!printed.empty() && (printed.back() == '\n' || printed.back() == ' '))
        printed.remove_suffix(1);
    // Either quote mark will do if both ends match, since a text that holds a single quote is
    // printed in double ones.
    if (printed.size() < 2 || (printed.front() != '\'' && printed.front() != '"') || printed.back() != printed.front())
        return std::nullopt;
    std::string text;
    for (std::size_t at = 1; at + 1 < printed.size(); ++at) {
        char c = printed[at];
        // The bound keeps the closing quote from being read as an escaped character.
        if (c == '\\' && at + 2 < printed.size()) {
            char next = printed[++at];
            text += next == 'n' ? '\n' : next == 't' ? '\t'
                                                     : next;
            continue;
        }
        text += c;
    }
    return text;
}

Result<PictureEntries> GsettingsStore::read()
{
    Result<std::string> style = get(optionsKey);
    if (!style)
        return style.error();
    PictureEntries entries;
    for (std::string_view key : { lightKey, darkKey }) {
        Result<std::string> address = get(key);
        if (!address)
            return address.error();
        PictureEntry entry;
        if (!address->empty())
            entry.choice = PictureChoice { fileOf(*address), *style };
        entries.emplace(std::string(key), std::move(entry));
    }
    return entries;
}

Result<void> GsettingsStore::write(const PictureEntries& entries)
{
    for (const auto& [key, entry] : entries) {
        if (!entry.choice || (key != lightKey && key != darkKey))
            continue;
        if (auto done = set(key, addressOf(entry.choice->file)); !done)
            return done;
        // Both entries share this one key, so if their styles differ the dark entry's stays, as
        // its key sorts last.
        if (!entry.choice->style.empty()) {
            if (auto done = set(optionsKey, entry.choice->style); !done)
                return done;
        }
    }
    return {};
}

}
