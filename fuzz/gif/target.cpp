/*
 * Decodes the fuzz input as a GIF and drops the result.
 */
#include "platform/image/GifReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)dioravel::GifReader::decode({ data, size });
    return 0;
}
