#include "core/Voice/OllamaMood.h"

#include <cstddef>
#include <cstdint>
#include <string>

// A body of the local model server's generate endpoint, read as the judge's answer and as an
// error reply.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace dioravel;
    static const OllamaMood::Endpoint endpoint { std::string(OllamaMood::defaultModel), std::string(OllamaMood::defaultURL) };
    std::string body(reinterpret_cast<const char*>(data), size);
    for (int status : { 200, 500 })
        (void)OllamaMood::readReply(endpoint, { HttpStream::Failure::none, {}, status, body });
    return 0;
}
