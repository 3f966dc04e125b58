#include "core/App/Settings/VoiceMood.h"
#include "core/HalfWorld/ServiceKey/ServiceKey.h"
#include "fuzz/FuzzFolder.h"
#include "platform/files/Defaults.h"
#include "platform/files/EnvFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The places the hosted model's key is looked for, each made from a part of the input: the
// settings folder's "anthropic_key" and ".env", the settings file and the root's ".env" (an input
// of one part is a key file alone). Looked up as every client of the hosted service does.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace dioravel;
    static const bool environment = [] {
        ::unsetenv("HAVRELLE_OFFLINE");
        return ::unsetenv("ANTHROPIC_API_KEY") == 0;
    }();
    auto folder = fuzz::folderOf(data, size, { "config/anthropic_key", "config/.env", "defaults.json", "root/.env" });
    if (!environment)
        return 0;
    EnvFile root(folder / "root/.env");
    Defaults settings(folder / "defaults.json");
    (void)ServiceKey::usable(VoiceMood::providedKey({ &root, &settings, folder / "config" }));
    return 0;
}
