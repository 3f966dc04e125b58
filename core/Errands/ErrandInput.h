#pragma once

#include "core/Errands/ErrandLog.h"
#include "platform/desktop/DesktopItem.h"
#include "platform/display/Click.h"

#include <deque>
#include <limits>
#include <memory>
#include <optional>

namespace dioravel {

class DesktopHost;
class ErrandTaker;
class MainQueue;

// Turns clicks on the Desktop into errands: click an item, then within 10 s double-click an empty
// spot (the item goes there) or a folder (the item goes into it). Each press is read at once and
// judged 0.15 s later, in the order of the presses. Main thread only.
class ErrandInput {
public:
    static constexpr double judgeDelay = 0.15;
    static constexpr double selectionLife = 10;

    // One press as it was seen: where, how many clicks, whether a window covered it, the item
    // under it and whether that is a folder.
    struct Press {
        Point point;
        int clicks = 1;
        bool overWindow = false;
        std::optional<DesktopItem> hit;
        bool hitIsFolder = false;
    };

    // `queue`, `host` and `taker` must outlive the watcher; the errands the clicks ask for go to
    // `taker`, and clicks are ignored while it holds the pointer.
    ErrandInput(MainQueue& queue, const DesktopHost& host, ErrandTaker& taker, ErrandLog log);
    ~ErrandInput();
    ErrandInput(const ErrandInput&) = delete;
    ErrandInput& operator=(const ErrandInput&) = delete;

    // A left press on the Desktop. True when it is a double click that will carry an item into
    // the folder under it: the folder is then not to be opened.
    bool press(const Click& click);
    // The rules for one press, run judgeDelay after it.
    void handle(const Press& press);

private:
    struct Selection {
        std::optional<DesktopItem> selected;
        double selectedAt = -std::numeric_limits<double>::infinity();
        std::optional<DesktopItem> previous;
        double previousAt = -std::numeric_limits<double>::infinity();
    };
    struct Outcome {
        std::optional<DesktopItem> move;
        std::optional<DesktopItem> into;
    };
    // Applies a press that passed the checks to the selection, at time `now`.
    static Outcome apply(Selection& selection, const Press& press, double now);
    bool ignored(const Press& press) const;

    MainQueue& m_queue;
    const DesktopHost& m_host;
    ErrandTaker& m_taker;
    ErrandLog m_log;
    Selection m_selection;
    // Presses seen and not judged yet, oldest first, with the time they will be judged.
    std::deque<std::pair<Press, double>> m_pending;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}
