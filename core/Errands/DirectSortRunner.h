#pragma once

#include "core/Errands/DesktopSort.h"
#include "core/Errands/SortRunner.h"

#include <set>
#include <string>

namespace dioravel {

class DesktopHost;

// Stands in for the errand runner until the avatar can carry files: a sort step picks the first
// job whose file and folder icons are on the Desktop, as the runner will, and moves the file at
// once, with the runner's messages. Main thread only.
class DirectSortRunner final : public SortRunner {
public:
    // `host` must outlive the runner.
    DirectSortRunner(DesktopHost& host, ErrandLog log);

    bool busy() const override { return false; }
    bool hasScenes() const override { return true; }
    void sortDesktop(bool quiet) override;

    DesktopSort& sort() { return m_sort; }

private:
    DesktopHost& m_host;
    ErrandLog m_log;
    DesktopSort m_sort;
    // Files reported as not visible, once each.
    std::set<std::string> m_reportedMissing;
};

}
