#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// The key of the hosted model service, as every client of it looks it up.
namespace dioravel::ServiceKey {

using Provider = std::function<std::optional<std::string>()>;

// None with HAVRELLE_OFFLINE (even empty), else ANTHROPIC_API_KEY when not empty, else the trimmed
// text of $XDG_CONFIG_HOME/dioravel/anthropic_key when not empty.
std::optional<std::string> defaultKey();
// The trimmed text of a key file ("anthropic_key"), when it is there, small and not empty.
std::optional<std::string> fromKeyFile(const std::filesystem::path& file);

// The key with its ends trimmed; a key holding any other control character (a pasted line break,
// a NUL) counts as none, so it can never split a request header.
std::optional<std::string> usable(std::optional<std::string> key);

// The service's address, without "/v1/messages": ANTHROPIC_BASE_URL when it is set and not empty
// (a proxy, or a stand-in on this machine; the HTTP client lets plain http reach only this
// machine), else the hosted service's own. Read anew at every call.
std::string serviceURL();
// The hosted service's own address.
inline constexpr std::string_view hostedURL = "https://api.anthropic.com";

// A client's replaceable provider, starting as defaultKey. Replaced and read from any thread;
// each read asks the provider anew.
class Setting {
public:
    void set(Provider provider);
    // The provider's key, usable or none.
    std::optional<std::string> key() const;

private:
    mutable std::mutex m_lock;
    std::shared_ptr<const Provider> m_provider = std::make_shared<const Provider>(defaultKey);
};

}
