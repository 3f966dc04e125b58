#include "platform/net/ServerRequestReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Requests as the studio's server reads them off a connection: the first byte sets the size of
// the pieces the rest arrives in, and one connection may carry several requests. The caps are
// small, so that refusing a head or a body that grows past them is reached too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using dioravel::ServerRequestReader;
    if (size == 0)
        return 0;
    const std::size_t piece = std::size_t(data[0] % 64) + 1;
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    ServerRequestReader reader({ 1024, 4096 });
    while (!rest.empty()) {
        std::string_view bytes = rest.substr(0, std::min(piece, rest.size()));
        const std::size_t offered = bytes.size();
        ServerRequestReader::Progress progress = reader.feed(bytes);
        rest.remove_prefix(offered - bytes.size());
        switch (progress) {
        case ServerRequestReader::Progress::more:
            continue;
        case ServerRequestReader::Progress::head:
            (void)reader.header("host");
            (void)reader.header("Content-Type");
            continue;
        case ServerRequestReader::Progress::done:
            (void)reader.takeBody();
            if (!reader.keepAlive())
                return 0;
            reader = ServerRequestReader({ 1024, 4096 });
            continue;
        case ServerRequestReader::Progress::failed:
            return 0;
        }
    }
    return 0;
}
