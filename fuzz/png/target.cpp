/*
 * Decodes the fuzz input as a PNG, once in full and once fitted to 64.
 */
#include "platform/image/PngCodec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)dioravel::PngCodec::decode({ data, size });
    (void)dioravel::PngCodec::decodeFitted({ data, size }, 64);
    return 0;
}
