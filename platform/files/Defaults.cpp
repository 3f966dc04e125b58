#include "platform/files/Defaults.h"

#include "platform/base/Log.h"
#include "platform/base/RunConfig.h"
#include "platform/files/FileLock.h"
#include "platform/files/Files.h"
#include "platform/files/JsonFile.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <set>

#include <fcntl.h>

#include <cstdio>
#include <sys/stat.h>

namespace dioravel {

namespace {

constexpr std::size_t maxFileBytes = 16u << 20;

// What tells one version of the file from another without reading it. Every write replaces
// the file by rename, so the inode changes even when size and time do not.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedNanoseconds = 0;

    static FileStamp of(const std::filesystem::path& path)
    {
        struct stat info { };
        if (::stat(path.c_str(), &info) != 0)
            return {};
        auto nanoseconds = [](const timespec& time) { return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec; };
        return { true, info.st_dev, info.st_ino, info.st_size, nanoseconds(info.st_mtim), nanoseconds(info.st_ctim) };
    }
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

}

struct Defaults::State {
    std::filesystem::path file;
    std::mutex lock;
    nlohmann::json stored = nlohmann::json::object();
    nlohmann::json registered = nlohmann::json::object();
    FileStamp stamp;
    bool loadedOnce = false;
    // Keys whose stored value was of the wrong type, told once a run.
    std::set<std::string, std::less<>> mistyped;

    std::filesystem::path lockFile() const
    {
        std::filesystem::path path = file;
        path += ".lock";
        return path;
    }

    // Rereads the file when it is not the version read last. Called with the lock held, and with
    // the lock file held when `lockFileHeld`.
    void refresh(bool lockFileHeld = false)
    {
        FileStamp current = FileStamp::of(file);
        if (loadedOnce && current == stamp)
            return;
        loadedOnce = true;
        stamp = current;
        stored = nlohmann::json::object();
        if (!current.exists)
            return;
        Result<nlohmann::json, JsonFile::Failure> parsed = JsonFile::readObject(file, maxFileBytes);
        if (parsed) {
            stored = std::move(parsed).value();
            return;
        }
        const JsonFile::Failure& failure = parsed.error();
        if (failure.unreadable) {
            Log::topic("defaults", failure.reason + "; reading no values");
            return;
        }
        Log::topic("defaults", file.string() + " is " + failure.reason + "; using the defaults");
        // Kept at once under a free name beside it, so that no later write takes the user's other
        // settings with it. Our own writes replace the file whole, so no copy of ours can be
        // caught half-way through one.
        if (current.size == 0)
            return;
        if (lockFileHeld) {
            moveAside();
        } else {
            FileLock held(lockFile());
            if (FileStamp::of(file) == current)
                moveAside();
        }
        stamp = FileStamp::of(file);
    }

    void moveAside()
    {
        if (auto aside = Files::moveAside(file))
            Log::topic("defaults", "moved " + file.string() + ", which did not read, to " + aside->string());
        else
            Log::topic("defaults", aside.error().message + "; it is replaced at the next change");
    }

    // The stored value when it is of the wanted type, else the registered one when it is; a
    // stored value of another type is named once with the default used instead.
    template<typename Fits>
    const nlohmann::json* find(std::string_view key, Fits fits, std::string_view wanted, std::string_view fallback)
    {
        refresh();
        const nlohmann::json* fromRegistered = nullptr;
        if (auto found = registered.find(key); found != registered.end() && fits(*found))
            fromRegistered = &*found;
        auto found = stored.find(key);
        if (found == stored.end())
            return fromRegistered;
        if (fits(*found))
            return &*found;
        if (mistyped.emplace(key).second) {
            std::string shown = found->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            if (shown.size() > 40)
                shown = shown.substr(0, 37) + "...";
            Log::topic("defaults", "\"" + std::string(key) + "\" is " + shown + ", " + std::string(wanted) + "; using " + (fromRegistered ? fromRegistered->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) : std::string(fallback)));
        }
        return fromRegistered;
    }

    // Starts from the file as it is now, so that keys another process wrote are kept.
    // Another process may write between this one's read and write; the lock file keeps their
    // read-modify-write cycles apart.
    template<typename Change>
    void write(Change change)
    {
        FileLock held(lockFile());
        refresh(true);
        nlohmann::json before = stored;
        change(stored);
        if (stored == before)
            return;
        // Objects keep their keys sorted, so the file comes out sorted. Text that is not UTF-8
        // is written with replacement characters rather than refused.
        std::string text = stored.dump(4, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
        if (auto written = Files::writeAtomically(file, text); !written)
            Log::topic("defaults", written.error().message);
        stamp = FileStamp::of(file);
    }
};

Defaults& Defaults::shared()
{
    static Defaults instance([] {
        if (const auto& chosen = RunConfig::current().defaultsFile; chosen && !chosen->empty())
            return std::filesystem::path(*chosen);
        return Files::configHome() / "dioravel" / "defaults.json";
    }());
    return instance;
}

Defaults::Defaults(std::filesystem::path file)
    : m_state(std::make_unique<State>())
{
    m_state->file = std::move(file);
}

Defaults::~Defaults() = default;

void Defaults::registerDefaults(const nlohmann::json& values)
{
    if (!values.is_object()) {
        Log::topic("defaults", "registered defaults must be a JSON object");
        return;
    }
    std::lock_guard guard(m_state->lock);
    m_state->registered.update(values);
}

std::optional<std::string> Defaults::string(std::string_view key) const
{
    std::lock_guard guard(m_state->lock);
    const nlohmann::json* found = m_state->find(
        key, [](const nlohmann::json& value) { return value.is_string(); }, "not a text", "none");
    if (!found)
        return std::nullopt;
    return found->get<std::string>();
}

bool Defaults::boolean(std::string_view key) const
{
    std::lock_guard guard(m_state->lock);
    const nlohmann::json* found = m_state->find(
        key, [](const nlohmann::json& value) { return value.is_boolean() || value.is_number(); }, "not true or false", "false");
    if (!found)
        return false;
    if (found->is_boolean())
        return found->get<bool>();
    return found->get<double>() != 0;
}

double Defaults::number(std::string_view key) const
{
    std::lock_guard guard(m_state->lock);
    const nlohmann::json* found = m_state->find(
        key, [](const nlohmann::json& value) { return value.is_number() || value.is_boolean(); }, "not a number", "0");
    if (!found)
        return 0;
    if (found->is_number())
        return found->get<double>();
    return found->get<bool>() ? 1 : 0;
}

std::optional<nlohmann::json> Defaults::value(std::string_view key) const
{
    std::lock_guard guard(m_state->lock);
    const nlohmann::json* found = m_state->find(
        key, [](const nlohmann::json&) { return true; }, "", "");
    if (!found)
        return std::nullopt;
    return *found;
}

std::optional<nlohmann::json> Defaults::value(std::string_view key, const std::function<bool(const nlohmann::json&)>& fits,
    std::string_view wanted, std::string_view fallback) const
{
    std::lock_guard guard(m_state->lock);
    const nlohmann::json* found = m_state->find(key, fits, wanted, fallback);
    if (!found)
        return std::nullopt;
    return *found;
}

void Defaults::setString(std::string_view key, std::string_view value) { setValue(key, std::string(value)); }

void Defaults::setBoolean(std::string_view key, bool value) { setValue(key, value); }

void Defaults::setNumber(std::string_view key, double value)
{
    if (!std::isfinite(value)) {
        Log::topic("defaults", "refused a value that is not a finite number for " + std::string(key));
        return;
    }
    setValue(key, value);
}

void Defaults::setValue(std::string_view key, const nlohmann::json& value)
{
    std::lock_guard guard(m_state->lock);
    m_state->write([&](nlohmann::json& stored) { stored[std::string(key)] = value; });
}

void Defaults::remove(std::string_view key)
{
    std::lock_guard guard(m_state->lock);
    m_state->write([&](nlohmann::json& stored) { stored.erase(std::string(key)); });
}

const std::filesystem::path& Defaults::file() const { return m_state->file; }

}
