#include "core/HalfWorld/Planning/MessageStream.h"
#include "platform/net/LineReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// A hosted model service's reply stream as the planner reads it: lines, data payloads, reply text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    dioravel::LineReader lines(std::size_t(64) << 10);
    dioravel::MessageStream messages;
    auto onLine = [&](std::string_view line) {
        return messages.line(line, [](std::string&&) {}) == dioravel::MessageStream::Read::more;
    };
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // In two pieces, so that a line split across pieces is read too.
    if (lines.feed(bytes.substr(0, size / 2), onLine) == dioravel::LineReader::Fed::more
        && lines.feed(bytes.substr(size / 2), onLine) == dioravel::LineReader::Fed::more)
        lines.finish(onLine);
    return 0;
}
