#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace dioravel {

// The user-defaults store of the main program: one JSON object in a file, typed reads with
// registered fallbacks, every set written through atomically, and changes made by another
// process picked up on the next read. A file that is not a JSON object reads as empty and is
// moved aside at once, to "<file>.corrupt" (or the first free "<file>.corrupt-N"). A stored
// value of the wrong type for a typed read is named once a run, and the registered value (else
// the read's own fallback) is used. Safe to use from any thread and from several processes at once.
class Defaults {
public:
    // The store at $HAVRELLE_DEFAULTS_FILE when set, else at $XDG_CONFIG_HOME/dioravel/defaults.json.
    static Defaults& shared();

    explicit Defaults(std::filesystem::path file);
    ~Defaults();

    // Values used when the key was never set; not written to the file.
    void registerDefaults(const nlohmann::json& values);

    // Stored values of the right type first, then registered ones.
    std::optional<std::string> string(std::string_view key) const;
    bool boolean(std::string_view key) const; // a Boolean, or a number other than 0; false otherwise
    double number(std::string_view key) const; // a number, or 1/0 for a Boolean; 0 otherwise
    std::optional<nlohmann::json> value(std::string_view key) const;
    // For readers with their own rule: the stored value when `fits` takes it, else the registered
    // one; a stored value it does not take is named once a run, as "<key>" is <value>, <wanted>;
    // using <fallback>, the fallback being what the caller uses then.
    std::optional<nlohmann::json> value(std::string_view key, const std::function<bool(const nlohmann::json&)>& fits,
        std::string_view wanted, std::string_view fallback) const;

    void setString(std::string_view key, std::string_view value);
    void setBoolean(std::string_view key, bool value);
    void setNumber(std::string_view key, double value); // not-a-number and infinities are refused
    void setValue(std::string_view key, const nlohmann::json& value);
    void remove(std::string_view key);

    const std::filesystem::path& file() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}
