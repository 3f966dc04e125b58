/*
 * Decodes the fuzz input as a note and, when that works, decodes the note's own encoding again.
 */
#include "platform/notify/Note.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto note = dioravel::Note::decode(bytes))
        (void)dioravel::Note::decode(note->encode());
    return 0;
}
