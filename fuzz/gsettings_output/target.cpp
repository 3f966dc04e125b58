#include "platform/backdrop/GsettingsStore.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A value as `gsettings get` prints it, read as text and then as a picture address, and both
// written back as the store would take them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using dioravel::GsettingsStore;
    std::string_view printed(reinterpret_cast<const char*>(data), size);
    std::optional<std::string> text = GsettingsStore::unquoted(printed);
    if (!text)
        return 0;
    std::string file = GsettingsStore::fileOf(*text);
    (void)GsettingsStore::quoted(GsettingsStore::addressOf(file));
    return 0;
}
