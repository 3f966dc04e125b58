/*
 * Funnels log lines through write(), which builds the text first and then takes one lock around
 * the output, so lines from different threads do not mix. The same lock guards the sink, which
 * replaces standard output when set.
 */
#include "platform/base/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace dioravel::Log {

namespace {

// A function-local static is built on first use, so logging also works during another file's
// static initialisation.
std::mutex& outputLock()
{
    static std::mutex lock;
    return lock;
}

Sink& sink()
{
    static Sink current;
    return current;
}

std::atomic<bool> debugOn { false };

void write(std::string_view prefix, std::string_view text)
{
    std::string whole;
    whole.reserve(prefix.size() + text.size() + 1);
    whole.append(prefix).append(text);
    std::lock_guard guard(outputLock());
    if (sink()) {
        // Runs with the lock held: a sink must not log or call setSink(), which would lock the
        // same mutex again.
        sink()(whole);
        return;
    }
    whole.push_back('\n');
    std::fwrite(whole.data(), 1, whole.size(), stdout);
}

}

// setvbuf has to come before other output on the stream.
void setLineBuffered() { std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ); }

void line(std::string_view text) { write({}, text); }

void topic(std::string_view topic, std::string_view message)
{
    std::string prefix(topic);
    prefix += ": ";
    write(prefix, message);
}

void tagged(std::string_view tag, std::string_view message)
{
    std::string prefix;
    prefix.reserve(tag.size() + 3);
    prefix.append("[").append(tag).append("] ");
    write(prefix, message);
}

void setDebug(bool on) { debugOn.store(on, std::memory_order_relaxed); }
bool debugEnabled() { return debugOn.load(std::memory_order_relaxed); }

void setSink(Sink newSink)
{
    std::lock_guard guard(outputLock());
    sink() = std::move(newSink);
}

}
