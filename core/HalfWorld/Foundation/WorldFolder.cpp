/*
 * Keeps a folder of JSON world files and a lazily filled list of the generated ones. Listing
 * gathers and sorts the paths, reads the files within the limits, orders the results by file time
 * and keeps them in m_cache. Saving and removing drop that cache, so the next listing goes back to
 * the disk. Both check the id first, because it becomes a file name.
 */
#include "core/HalfWorld/Foundation/WorldFolder.h"

#include "platform/base/Log.h"
#include "platform/files/Files.h"
#include "platform/files/JsonFile.h"

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace dioravel {

namespace {

constexpr std::string_view logTopic = "world library";

// Parses, decodes, then checks the layout. The first two steps log why they gave nothing; a
// well-formed world of another layout is passed over silently.
std::optional<WorldSpec> readGeneratedWorld(const std::filesystem::path& file, std::uintmax_t maxBytes)
{
    Result<nlohmann::json, JsonFile::Failure> json = JsonFile::read(file, std::size_t(maxBytes));
    if (!json) {
        Log::topic(logTopic, "skipped " + json.error().message());
        return std::nullopt;
    }
    Result<WorldSpec> spec = WorldSpec::fromJson(*json);
    if (!spec) {
        // A spec written by hand with a key missing would otherwise vanish without a word.
        Log::topic(logTopic, "skipped " + file.string() + ": " + spec.error().message);
        return std::nullopt;
    }
    if (spec->layout != WorldSpec::Layout::generated)
        return std::nullopt;
    return std::move(spec).value();
}

}

WorldFolder::WorldFolder(std::filesystem::path path, Limits limits, FileTime fileTime)
    : m_path(std::move(path))
    , m_limits(limits)
    , m_fileTime(std::move(fileTime))
{
}

std::int64_t WorldFolder::creationTime(const std::filesystem::path& file)
{
    // The struct keyword is needed because statx names both the type and the function.
    struct statx info { };
    // The lowest value makes an undated file sort as the oldest.
    if (statx(AT_FDCWD, file.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) != 0)
        return std::numeric_limits<std::int64_t>::min();
    // stx_mask tells which fields were really filled in; without the birth bit, stx_btime means
    // nothing.
    const struct statx_timestamp& stamp = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime;
    return stamp.tv_sec * 1'000'000'000 + stamp.tv_nsec;
}

bool WorldFolder::isSafeId(std::string_view id)
{
    // The empty test comes first because front() needs a character. "a.b" passes; ".." and "a/b"
    // do not.
    return !id.empty() && id.front() != '.' && id.find('/') == std::string_view::npos && id.find('\0') == std::string_view::npos;
}

std::string WorldFolder::encode(const WorldSpec& spec)
{
    // Objects keep their keys sorted; malformed UTF-8 in a text is replaced, never thrown over.
    return spec.toJson().dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

const std::vector<WorldSpec>& WorldFolder::saved()
{
    if (m_cache)
        return *m_cache;

    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(m_path, error), end; !error && entry != end; entry.increment(error)) {
        if (entry->path().extension() == ".json")
            files.push_back(entry->path());
    }
    // Directory order is arbitrary here; name order makes ties between equal times repeatable.
    std::sort(files.begin(), files.end());

    struct Dated {
        std::int64_t time;
        WorldSpec spec;
    };
    std::vector<Dated> worlds;
    std::uintmax_t total = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::filesystem::path& file = files[i];
        std::uintmax_t size = std::filesystem::file_size(file, error);
        if (error)
            size = 0; // the read says what is wrong
        // total never passes totalBytes, so the subtraction cannot wrap. With 16 MiB allowed and
        // 15.5 MiB counted, a 600 KiB file ends the listing, even if smaller files follow. A file
        // over fileBytes does not end it and is not counted.
        if (i >= m_limits.files || (size <= m_limits.fileBytes && size > m_limits.totalBytes - total)) {
            Log::topic(logTopic, "skipped " + file.string() + " and " + std::to_string(files.size() - i - 1) + " files after it: the folder's made worlds may hold at most " + std::to_string(m_limits.files) + " files and " + std::to_string(m_limits.totalBytes) + " bytes");
            break;
        }
        if (size <= m_limits.fileBytes)
            total += size;
        if (std::optional<WorldSpec> spec = readGeneratedWorld(file, m_limits.fileBytes))
            worlds.push_back({ m_fileTime(file), std::move(*spec) });
    }
    // Stable, so worlds with equal times keep their name order.
    std::stable_sort(worlds.begin(), worlds.end(), [](const Dated& a, const Dated& b) { return a.time < b.time; });

    // Filled even when no world was found, so an empty result is cached too.
    m_cache.emplace();
    for (Dated& world : worlds)
        m_cache->push_back(std::move(world.spec));
    return *m_cache;
}

Result<void> WorldFolder::save(const WorldSpec& spec)
{
    if (!isSafeId(spec.id)) {
        std::string message = "refused to save a world with the id \"" + spec.id + "\": it must name a file inside " + m_path.string();
        Log::topic(logTopic, message);
        return Error { message };
    }
    std::error_code error;
    std::filesystem::create_directories(m_path, error);
    if (error)
        return Error { "cannot create " + m_path.string() + ": " + error.message() };
    Result<void> written = Files::writeAtomically(m_path / (spec.id + ".json"), encode(spec));
    if (!written)
        return written;
    // Reached only after a successful write: a failed save leaves the earlier list, and references
    // to it, valid.
    m_cache.reset();
    return {};
}

void WorldFolder::remove(std::string_view id)
{
    if (!isSafeId(id)) {
        Log::topic(logTopic, "refused to delete a world with the id \"" + std::string(id) + "\": it must name a file inside " + m_path.string());
    } else {
        std::error_code ignored;
        std::filesystem::remove(m_path / (std::string(id) + ".json"), ignored);
    }
    // Dropped even when the id was refused or the deletion failed, so a reference from saved()
    // ends here in either case.
    m_cache.reset();
}

}
