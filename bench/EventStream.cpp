// The reply stream as the planner reads it: bytes in network-sized pieces cut into lines, each
// data line parsed, reply text cut into plan lines.
#include "core/HalfWorld/Planning/MessageStream.h"
#include "platform/net/LineReader.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace dioravel;

namespace {

// A layout reply of 16 plan rows and some headers, streamed a few characters per delta as the
// service writes it, with the pings and event names in between.
std::string replyStream()
{
    std::string stream = "event: message_start\ndata: {\"type\":\"message_start\",\"message\":{\"usage\":{\"input_tokens\":812}}}\n\n";
    std::string text;
    text += "NAME: Harbour Rest\nBIOME: beach\nSNOW: no\n";
    for (int r = 0; r < 16; ++r)
        text += "~~~~~::....BB==BB....TT.\n";
    text += "CUSTOM: lighthouse | a white lighthouse | 3,4 | large\n";
    for (std::size_t at = 0; at < text.size(); at += 7) {
        std::string piece = text.substr(at, 7);
        std::string escaped;
        for (char c : piece)
            escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
        stream += "event: content_block_delta\r\ndata: {\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"text_delta\",\"text\":\"" + escaped + "\"}}\r\n\r\n";
        if (at % 140 == 0)
            stream += "event: ping\ndata: {\"type\": \"ping\"}\n\n";
    }
    stream += "data: {\"type\":\"message_delta\",\"usage\":{\"output_tokens\":321}}\n\ndata: {\"type\":\"message_stop\"}\n\n";
    return stream;
}

void readReply(benchmark::State& state)
{
    const std::string bytes = replyStream();
    const std::size_t piece = std::size_t(state.range(0));
    std::size_t lines = 0;
    for (auto _ : state) {
        LineReader reader(std::size_t(1) << 20);
        MessageStream messages;
        auto onLine = [&](std::string_view line) {
            messages.line(line, [&](std::string&&) { ++lines; });
            return true;
        };
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            reader.feed(std::string_view(bytes).substr(at, piece), onLine);
        reader.finish(onLine);
        benchmark::DoNotOptimize(messages.outputTokens());
    }
    benchmark::DoNotOptimize(lines);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}

}

BENCHMARK(readReply)->Arg(1400)->Arg(16384);
