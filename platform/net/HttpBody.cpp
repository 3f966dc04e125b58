#include "platform/net/HttpBody.h"

namespace dioravel::HttpBody {

namespace {

// Filled on the transfer's thread; read on the main queue only after the transfer posted its end.
class Collector final : public HttpStream::Reader {
public:
    bool status(int code) override
    {
        m_status = code;
        return true;
    }
    bool line(std::string_view line) override
    {
        m_body.append(line);
        m_body.push_back('\n');
        return true;
    }

    int m_status = 0;
    std::string m_body;
};

}

std::shared_ptr<HttpStream> post(MainQueue& queue, HttpRequest request, std::function<void(Reply)> done)
{
    // A whole body may be one line.
    request.maxLineBytes = request.maxBodyBytes;
    auto collector = std::make_shared<Collector>();
    return HttpStream::start(queue, std::move(request), collector, [collector, done = std::move(done)](HttpStream::End end) {
        done(Reply { end.failure, std::move(end.message), collector->m_status, std::move(collector->m_body) });
    });
}

}
