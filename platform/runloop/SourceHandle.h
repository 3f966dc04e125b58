#pragma once

#include <memory>

namespace dioravel {

class MainQueue;
namespace detail {
struct Source;
}

// Names a timer, fd watch, signal handler, frame wait or before-wait check of a main queue so
// that it can be cancelled. Dropping a handle cancels nothing; a handle outliving its source or its queue is
// inert. Used on the main thread.
class SourceHandle {
public:
    SourceHandle() = default;

    void cancel();
    // Still scheduled or watching: false once cancelled, once a one-shot timer has fired, or
    // once the queue is gone.
    bool active() const;

private:
    friend class MainQueue;
    explicit SourceHandle(std::weak_ptr<detail::Source> source)
        : m_source(std::move(source))
    {
    }

    std::weak_ptr<detail::Source> m_source;
};

}
