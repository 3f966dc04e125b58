#include "core/HalfWorld/CustomProps/ReplyCache.h"
#include "fuzz/FuzzFolder.h"

#include <cstddef>
#include <cstdint>
#include <string>

// A file of the reply cache, read as the drawer's cached reply.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace dioravel;
    static const std::string key(24, 'a');
    auto folder = fuzz::folderOf(data, size, { key + ".txt" });
    (void)CustomProps::ReplyCache::read(folder, key);
    return 0;
}
