#include "core/HalfWorld/ServiceKey/ServiceKey.h"
#include "fuzz/FuzzFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// ~/.havrelle/anthropic_key, in a home folder of this process's own, looked up as every client
// of the hosted service does.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace dioravel;
    auto home = fuzz::folderOf(data, size, { ".havrelle/anthropic_key" });
    static const bool environment = [&] {
        ::unsetenv("HAVRELLE_OFFLINE");
        ::unsetenv("ANTHROPIC_API_KEY");
        return ::setenv("HOME", home.c_str(), 1) == 0;
    }();
    if (environment)
        (void)ServiceKey::usable(ServiceKey::defaultKey());
    return 0;
}
