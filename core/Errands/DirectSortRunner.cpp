/*
 * Moves at most one file per call. The jobs are tried in order, and the first whose file and
 * folder both have icons decides the step.
 */
#include "core/Errands/DirectSortRunner.h"

#include "platform/desktop/DesktopHost.h"

namespace dioravel {

// m_log copies the log before m_sort moves it away, which rests on the order of the members in the
// class.
DirectSortRunner::DirectSortRunner(DesktopHost& host, ErrandLog log)
    : m_host(host)
    , m_log(log)
    , m_sort(host.folder(), std::move(log))
{
}

void DirectSortRunner::sortDesktop(bool quiet)
{
    std::vector<SortJob> jobs = m_sort.jobs();
    if (jobs.empty()) {
        if (!quiet)
            m_log("sort: nothing to sort on the Desktop");
        return;
    }
    std::vector<IconFrame> frames = m_host.iconFrames();
    for (const SortJob& job : jobs) {
        auto item = DesktopSort::item(job.file, frames, m_host.folder());
        auto folder = item ? DesktopSort::item(job.folder, frames, m_host.folder()) : std::nullopt;
        std::string name = job.file.filename().string();
        if (!item || !folder) {
            // insert() reports true only for a name new to the set.
            if (m_reportedMissing.insert(name).second)
                m_log("sort: can't see " + name + " or its folder on screen, skipping");
            continue;
        }
        auto moved = DesktopSort::move(item->url, folder->url);
        if (moved)
            m_log("sort: " + name + " \u2192 " + job.folder.filename().string());
        else
            m_log("sort: couldn't move " + name + ": " + moved.error().message);
        // A failed move ends the step too; the next call works out the jobs anew.
        return;
    }
}

}
