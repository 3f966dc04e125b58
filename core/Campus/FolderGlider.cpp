/*
 * Animates icons by rescheduling itself on the main queue. A glide's state sits in a shared Run
 * that passes from step to step and then to the check, which reports the errors. A sequence is
 * built from single glides: the completion of one starts the next, so folders never overlap within
 * it. One handle, m_pending, holds whichever callback comes next, be it a step or the check.
 */
#include "core/Campus/FolderGlider.h"

#include "core/Campus/CourseDesktop.h"
#include "platform/base/Log.h"
#include "platform/base/RunConfig.h"
#include "platform/runloop/MainQueue.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace dioravel {

namespace {

template<typename... Values>
void logGlide(const char* format, Values... values)
{
    char text[96];
    // Longer text is cut to 95 characters and still ends in a null.
    std::snprintf(text, sizeof text, format, values...);
    Log::line(text);
}

}

struct FolderGlider::Run {
    std::vector<Glide> glides;
    Done done;
    bool logged = false;
    double start = 0;
    int steps = 0;
    // What the last step could not keep; the check reads it to decide which icons to send again.
    Errors keepErrors;

    std::vector<std::string> names() const
    {
        std::vector<std::string> names;
        for (const Glide& glide : glides)
            names.push_back(glide.folder);
        return names;
    }
};

FolderGlider::FolderGlider(MainQueue& queue, CourseDesktop& desktop)
    : m_queue(queue)
    , m_desktop(desktop)
{
}

// The queued callbacks capture `this`, so none may run after the glider is gone.
FolderGlider::~FolderGlider() { m_pending.cancel(); }

void FolderGlider::inTurn(std::vector<Glide> glides, Errors errors, Done done)
{
    // Ends the chain that the completion below keeps calling; an empty list from the caller
    // finishes at once, with the errors passed in.
    if (glides.empty()) {
        done(std::move(errors));
        return;
    }
    Glide first = std::move(glides.front());
    glides.erase(glides.begin());
    together({ std::move(first) },
        [this, rest = std::move(glides), errors = std::move(errors), done = std::move(done)](Errors theirs) mutable {
            // merge keeps an entry already present, so the earlier error stands when a folder
            // occurs twice.
            errors.merge(theirs);
            inTurn(std::move(rest), std::move(errors), std::move(done));
        });
}

void FolderGlider::together(std::vector<Glide> glides, Done done)
{
    auto run = std::make_shared<Run>();
    run->glides = std::move(glides);
    run->done = std::move(done);
    run->logged = RunConfig::current().glideLog;
    run->start = m_queue.now();
    step(run);
}

void FolderGlider::step(std::shared_ptr<Run> run)
{
    double elapsed = m_queue.now() - run->start;
    double t = std::min(elapsed / duration, 1.0);
    if (t >= 1) {
        // Kept where asked, cut to whole points.
        std::vector<Point> targets;
        for (const Glide& glide : run->glides)
            targets.push_back(glide.to);
        run->keepErrors = m_desktop.step(run->names(), targets, true);
        if (run->logged)
            logGlide("glide: %d frames in %.2fs", run->steps + 1, elapsed);
        m_pending = m_queue.after(checkDelay, [this, run] { check(run); });
        return;
    }
    // Smoothstep: a quarter of the time covers about 0.16 of the way, half the time covers 0.5,
    // and the speed is zero at both ends.
    double eased = (3 - 2 * t) * t * t;
    std::vector<Point> points;
    for (const Glide& glide : run->glides) {
        points.push_back({ std::round(glide.from.x + (glide.to.x - glide.from.x) * eased),
            std::round(glide.from.y + (glide.to.y - glide.from.y) * eased) });
    }
    auto began = std::chrono::steady_clock::now();
    m_desktop.step(run->names(), points, false);
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - began;
    ++run->steps;
    if (run->logged)
        logGlide("glide: t=%.3f step %.1f ms", t, took.count());
    // Due times count from the start, not from the previous step, so delays do not add up. A step
    // already overdue gets a delay of 0.
    double due = run->start + (run->steps + 1) / stepsPerSecond;
    m_pending = m_queue.after(std::max(0.0, due - m_queue.now()), [this, run] { step(run); });
}

void FolderGlider::check(std::shared_ptr<Run> run)
{
    Errors errors;
    for (const Glide& glide : run->glides) {
        std::optional<Point> at = m_desktop.position(glide.folder);
        // An icon without a known position counts as not there and is moved again.
        bool there = at && std::abs(at->x - glide.to.x) < arrived && std::abs(at->y - glide.to.y) < arrived;
        // A shown icon that could not be kept has not arrived.
        if (there && !run->keepErrors.contains(glide.folder))
            continue;
        // Only a failure of this second move is reported; a keep error that it mends is dropped.
        if (std::optional<std::string> error = m_desktop.move(glide.folder, glide.to))
            errors.emplace(glide.folder, *error);
    }
    if (run->logged)
        logGlide("glide: checked at %.2fs", m_queue.now() - run->start);
    Done done = std::move(run->done);
    done(std::move(errors));
}

}
