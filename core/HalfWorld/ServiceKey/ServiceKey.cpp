/*
 * Finds the service key and address from the run configuration or a key file, and screens what a
 * replaceable provider returns. The lookups only trim; the control character check happens in
 * usable, which Setting::key applies to every provider's answer.
 */
#include "core/HalfWorld/ServiceKey/ServiceKey.h"

#include "platform/base/RunConfig.h"
#include "platform/files/Files.h"
#include "platform/files/UserFolders.h"
#include "platform/text/Text.h"

#include <cstdlib>
#include <filesystem>

namespace dioravel::ServiceKey {

namespace {

constexpr std::size_t maxKeyFileBytes = 64 << 10;

bool isControl(char32_t scalar) { return scalar < 0x20 || (scalar >= 0x7F && scalar <= 0x9F); }

}

std::optional<std::string> defaultKey()
{
    const RunConfig& config = RunConfig::current();
    if (config.offline)
        return std::nullopt;
    // An empty variable falls through to the key file instead of counting as a key.
    if (config.anthropicApiKey && !config.anthropicApiKey->empty())
        return config.anthropicApiKey;
    return fromKeyFile(UserFolders::config() / "anthropic_key");
}

std::optional<std::string> fromKeyFile(const std::filesystem::path& file)
{
    Result<std::string> text = Files::readWhole(file, maxKeyFileBytes);
    if (!text)
        return std::nullopt;
    std::string_view trimmed = Text::trimmingWhitespaceAndNewlines(*text);
    if (trimmed.empty())
        return std::nullopt;
    return std::string(trimmed);
}

std::string serviceURL()
{
    if (const auto& url = RunConfig::current().anthropicBaseUrl; url && !url->empty())
        return *url;
    return std::string(hostedURL);
}

std::optional<std::string> usable(std::optional<std::string> key)
{
    if (!key)
        return std::nullopt;
    std::string_view trimmed = Text::trimmingWhitespaceAndNewlines(*key);
    if (trimmed.empty())
        return std::nullopt;
    // Checked after trimming, so a final line break is harmless while one between two letters
    // rejects the whole key.
    for (char32_t scalar : Text::decodeUtf8(trimmed)) {
        if (isControl(scalar))
            return std::nullopt;
    }
    return std::string(trimmed);
}

void Setting::set(Provider provider)
{
    auto shared = std::make_shared<const Provider>(std::move(provider));
    std::lock_guard guard(m_lock);
    m_provider = std::move(shared);
}

std::optional<std::string> Setting::key() const
{
    // The lock covers only the pointer copy. The provider runs outside it, so a slow file read
    // does not hold up set, and this copy keeps the provider alive if it is replaced meanwhile.
    std::shared_ptr<const Provider> provider;
    {
        std::lock_guard guard(m_lock);
        provider = m_provider;
    }
    // An empty std::function would throw when called, so it yields no key instead.
    return usable(*provider ? (*provider)() : std::nullopt);
}

}
