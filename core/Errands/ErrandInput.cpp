/*
 * Judges clicks in two stages that share the rules in apply(). press() records what lies under the
 * pointer, queues the press and predicts on a copy of the selection whether it will carry an item
 * into a folder. handle() runs after the delay, applies the press to the real selection and passes
 * any resulting errand to the taker.
 */
#include "core/Errands/ErrandInput.h"

#include "core/Errands/ErrandTaker.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/runloop/MainQueue.h"

#include <cstdint>
#include <filesystem>

namespace dioravel {

namespace {

std::string inQuotes(const std::string& name) { return "\"" + name + "\""; }

}

ErrandInput::ErrandInput(MainQueue& queue, const DesktopHost& host, ErrandTaker& taker, ErrandLog log)
    : m_queue(queue)
    , m_host(host)
    , m_taker(taker)
    , m_log(std::move(log))
{
}

ErrandInput::~ErrandInput() { *m_alive = false; }

bool ErrandInput::press(const Click& click)
{
    if (click.button != Click::Button::Left)
        return false;
    Press press;
    press.point = click.location;
    press.clicks = click.count;
    press.overWindow = m_host.isOverWindow(click.location);
    if (!press.overWindow)
        press.hit = m_host.iconHit(click.location);
    if (press.hit) {
        std::error_code error;
        // With the error code, a path that can't be examined counts as no folder instead of
        // throwing.
        press.hitIsFolder = std::filesystem::is_directory(press.hit->url, error);
    }
    const double judged = m_queue.now() + judgeDelay;
    m_pending.emplace_back(press, judged);
    // Each timer takes the oldest press, not one of its own; equal delays keep the two in step.
    // The weak pointer expires with this object, so a late timer doesn't touch its members.
    m_queue.after(judgeDelay, [this, alive = std::weak_ptr<bool>(m_alive)] {
        if (alive.expired() || m_pending.empty())
            return;
        Press next = m_pending.front().first;
        m_pending.pop_front();
        handle(next);
    });

    // What the rules will make of it, given the presses before it.
    if (press.clicks != 2 || !press.hitIsFolder || ignored(press))
        return false;
    Selection selection = m_selection;
    // Presses still waiting are replayed at the times they will be judged, since the first click
    // of this double click may not have reached m_selection yet. The last entry is this press
    // itself and is left to the return below.
    for (std::size_t i = 0; i + 1 < m_pending.size(); ++i) {
        if (!ignored(m_pending[i].first))
            apply(selection, m_pending[i].first, m_pending[i].second);
    }
    return apply(selection, press, judged).into.has_value();
}

// The same checks as in handle(), without the messages. The window was looked up at the press; the
// other two are asked now.
bool ErrandInput::ignored(const Press& press) const
{
    return m_taker.holdsPointer() || !m_host.frontmost() || press.overWindow;
}

ErrandInput::Outcome ErrandInput::apply(Selection& s, const Press& press, double now)
{
    Outcome outcome;
    if (press.clicks == 1) {
        // The first click of a double click on an empty spot comes through here, so it must leave
        // the selection alone.
        if (!press.hit)
            return outcome;
        // Another click on the selected item only renews its time; the previous item is kept.
        if (!s.selected || s.selected->url != press.hit->url) {
            s.previous = s.selected;
            s.previousAt = s.selectedAt;
        }
        s.selected = press.hit;
        s.selectedAt = now;
        return outcome;
    }
    if (press.clicks != 2)
        return outcome;
    if (!press.hit) {
        if (!s.selected || now - s.selectedAt > selectionLife)
            return outcome;
        outcome.move = s.selected;
        s.selected.reset();
        s.previous.reset();
        return outcome;
    }
    if (!press.hitIsFolder)
        return outcome;
    // The first click of a double click selects the folder itself and pushes the wanted item into
    // previous. Click a file at 0 s and double-click a folder at 3 s: the file is the source, with
    // an age of 3 s.
    const bool folderSelected = s.selected && s.selected->url == press.hit->url;
    const std::optional<DesktopItem>& source = folderSelected ? s.previous : s.selected;
    const double sourceAt = folderSelected ? s.previousAt : s.selectedAt;
    if (!source || source->url == press.hit->url || now - sourceAt > selectionLife)
        return outcome;
    outcome.into = source;
    // Cleared so that one selection gives one errand.
    s.selected.reset();
    s.previous.reset();
    return outcome;
}

void ErrandInput::handle(const Press& press)
{
    if (m_taker.holdsPointer()) {
        logStep(m_log, "errand: click ignored, errand running");
        return;
    }
    if (!m_host.frontmost()) {
        logStep(m_log, "errand: click ignored, frontmost is another program");
        return;
    }
    if (press.overWindow) {
        logStep(m_log, "errand: click ignored, over a window");
        return;
    }
    const std::string at = "(" + logNumber(press.point.x) + ", " + logNumber(press.point.y) + ")";
    logStep(m_log, "errand: click x" + std::to_string(press.clicks) + " at " + at + " hit=" + (press.hit ? press.hit->name : "none"));
    Outcome outcome = apply(m_selection, press, m_queue.now());
    if (press.clicks == 1 && press.hit) {
        logStep(m_log, "errand: selected " + inQuotes(press.hit->name));
    } else if (outcome.move) {
        logStep(m_log, "errand: move " + inQuotes(outcome.move->name) + " to " + at);
        m_taker.moveTo(*outcome.move, press.point);
    } else if (outcome.into) {
        logStep(m_log, "errand: carry " + inQuotes(outcome.into->name) + " into " + inQuotes(press.hit->name));
        m_taker.moveInto(*outcome.into, *press.hit);
    }
}

}
