/*
 * Turns a picture's alpha into walkable surfaces. A sweep over the columns joins top edges of
 * similar height into runs, and runs that are long enough become surfaces, which are then marked
 * as raised or as connectors and linked to each other. Links hold addresses of elements in the
 * surface vector, so its order and size must be final before addLinks runs. After construction the
 * data is constant and the remaining methods only search it.
 */
#include "core/SideView/GroundProfile.h"

#include "platform/image/Image.h"

#include <cmath>
#include <cstdlib>
#include <deque>
#include <unordered_map>
#include <unordered_set>

namespace dioravel {

namespace {

constexpr int solidAlpha = 129;
constexpr int minSurfaceColumns = 12;
constexpr int stepTolerance = 9; // heights closer than this continue a run or link surfaces
constexpr int linkReach = 2; // columns a link may bridge between surface ends
constexpr int raisedDrop = 8;
constexpr int thinRows = 11;
constexpr int slopeReach = 12;
constexpr double connectorSlope = 0.25;

// A run of edge heights being grown by the column sweep.
struct Building {
    int startX = 0;
    std::vector<int> heights;
    int lastX = 0;
    // How many edges of the current column fit this run best; two or more mean that it forks.
    int claims = 0;
    // Already extended or started in the current column.
    bool taken = false;
};

std::vector<bool> solidMask(const Image& image)
{
    std::vector<bool> solid(std::size_t(image.width) * std::size_t(image.height), false);
    for (int row = 0; row < image.height; ++row) {
        // Image rows count from the top and mask rows from the bottom: in a picture 10 high, image
        // row 0 is mask row 9.
        int y = image.height - 1 - row;
        for (int x = 0; x < image.width; ++x)
            solid[std::size_t(y) * std::size_t(image.width) + std::size_t(x)] = image.pixel(x, row)[3] >= solidAlpha;
    }
    return solid;
}

// Index of the open run that best continues an edge, or -1.
int bestRun(const std::vector<Building>& open, int x, int edge, bool skipBusy)
{
    int best = -1;
    // The comparison below is strict, so a difference of 8 still continues a run and 9 does not.
    // On a tie the earlier run wins.
    int bestDifference = stepTolerance;
    for (std::size_t i = 0; i < open.size(); ++i) {
        const auto& run = open[i];
        if (run.lastX >= x || (skipBusy && (run.claims >= 2 || run.taken)))
            continue;
        int difference = std::abs(run.heights.back() - edge);
        if (difference < bestDifference) {
            best = int(i);
            bestDifference = difference;
        }
    }
    return best;
}

// The left-to-right sweep that grows runs of top edges; returns the finished runs in order.
std::vector<Building> sweepColumns(const std::vector<bool>& solid, int width, int height)
{
    std::vector<Building> open;
    std::vector<Building> finished;
    std::vector<int> edges;
    auto isSolid = [&](int x, int y) { return bool(solid[std::size_t(y) * std::size_t(width) + std::size_t(x)]); };

    for (int x = 0; x < width; ++x) {
        std::vector<Building> stillOpen;
        // A run may miss a single column. At x = 9 one that ended at 7 stays open, while one that
        // ended at 6 is finished.
        for (auto& run : open)
            (run.lastX < x - 2 ? finished : stillOpen).push_back(std::move(run));
        open = std::move(stillOpen);

        edges.clear();
        for (int y = height - 1; y >= 0; --y) {
            // An edge is a solid pixel with nothing solid above it, or one in the top row. Its
            // height is y + 1, so solid row 9 gives 10.
            if (isSolid(x, y) && (y == height - 1 || !isSolid(x, y + 1)))
                edges.push_back(y + 1);
        }

        for (auto& run : open) {
            run.claims = 0;
            run.taken = false;
        }
        // Claims are counted for all edges before any run grows. A fork must be known in advance,
        // or the first edge would take the run and the second would look like a new one.
        for (int edge : edges) {
            int claimed = bestRun(open, x, edge, false);
            if (claimed >= 0)
                ++open[std::size_t(claimed)].claims;
        }
        for (int edge : edges) {
            int found = bestRun(open, x, edge, true);
            if (found < 0) {
                // Starts as taken, so that no other edge of this column can join it.
                open.push_back(Building { x, { edge }, x, 0, true });
                continue;
            }
            auto& run = open[std::size_t(found)];
            // Fills the missed column with the previous height. The heights must stay one per
            // column, because a surface finds them by x - startX.
            if (run.lastX == x - 2)
                run.heights.push_back(run.heights.back());
            run.heights.push_back(edge);
            run.lastX = x;
            run.taken = true;
        }
        // Closes forked runs, whose branches have just begun runs of their own. Going backwards
        // keeps the remaining indices valid while erasing.
        for (std::size_t i = open.size(); i-- > 0;) {
            if (open[i].claims < 2)
                continue;
            finished.push_back(std::move(open[i]));
            open.erase(open.begin() + std::ptrdiff_t(i));
        }
    }
    for (auto& run : open)
        finished.push_back(std::move(run));
    return finished;
}

// A surface is raised if another one lies more than raisedDrop below it in a shared column: at
// height 30, the other must be at 21 or less.
void markRaised(std::vector<GroundSurface>& surfaces)
{
    for (auto& a : surfaces) {
        for (const auto& b : surfaces) {
            if (&a == &b)
                continue;
            int lo = std::max(a.startX, b.startX);
            int hi = std::min(a.lastX(), b.lastX());
            for (int x = lo; x <= hi && !a.isRaised; ++x)
                a.isRaised = b.height(x) < a.height(x) - raisedDrop;
        }
    }
}

// Marks columns that are both thin and sloping; isFlat rejects them. Only isSolid may be used on
// the profile here, since its surfaces are not set yet.
void markConnectors(std::vector<GroundSurface>& surfaces, const GroundProfile& profile)
{
    for (auto& surface : surfaces) {
        surface.connector.assign(surface.heights.size(), false);
        for (int x = surface.startX; x <= surface.lastX(); ++x) {
            int top = surface.height(x);
            // Thick means solid for thinRows rows down from the top: with top 30, rows 29 to 19.
            // Ground less than 11 high can never be thick.
            bool thick = top >= thinRows;
            for (int row = top - 1; thick && row >= top - thinRows; --row)
                thick = profile.isSolid(x, row);
            int lo = std::max(x - slopeReach, surface.startX);
            int hi = std::min(x + slopeReach, surface.lastX());
            // Measured over up to 12 columns on either side, fewer at the surface's ends. A
            // difference of 6 over 24 columns gives 0.25 and just qualifies.
            double slope = hi == lo ? 0.0 : std::abs(surface.height(hi) - surface.height(lo)) / double(hi - lo);
            surface.connector[std::size_t(x - surface.startX)] = !thick && slope >= connectorSlope;
        }
    }
}

// Adds links leading from a to b; the opposite direction is found when b takes its turn in the
// outer loop.
void addLinks(std::vector<GroundSurface>& surfaces)
{
    for (auto& a : surfaces) {
        for (const auto& b : surfaces) {
            if (&a == &b || b.startX > a.lastX() + linkReach || b.lastX() < a.startX - linkReach)
                continue;
            std::optional<SurfaceLink> link;
            int first = std::max(a.startX, b.startX - linkReach);
            int last = std::min(a.lastX(), b.lastX() + linkReach);
            for (int k = first; k <= last; ++k) {
                // k is a column of a and r the nearest one on b. If a ends at 20 and b starts at
                // 22, k = 20 gives r = 22, and the link covers just that column of b.
                int r = b.clampColumn(k);
                if (std::abs(r - k) > linkReach || std::abs(a.height(k) - b.height(r)) >= stepTolerance)
                    continue;
                if (!link)
                    link = SurfaceLink { &b, r, r };
                // One link spans all matching columns, including any between them that failed the
                // height test.
                link->lo = std::min(link->lo, r);
                link->hi = std::max(link->hi, r);
            }
            if (link)
                a.links.push_back(*link);
        }
    }
}

}

GroundProfile::GroundProfile(const Image& image)
    : m_width(std::max(image.width, 0))
    , m_height(std::max(image.height, 0))
{
    auto solid = image.empty() ? std::vector<bool>() : solidMask(image);
    auto runs = sweepColumns(solid, m_width, m_height);
    // Has to be set before markConnectors, which reads the mask through isSolid.
    m_solid = std::make_shared<const std::vector<bool>>(std::move(solid));

    std::vector<GroundSurface> surfaces;
    for (auto& run : runs) {
        if (int(run.heights.size()) >= minSurfaceColumns)
            surfaces.push_back(GroundSurface { run.startX, std::move(run.heights), false, {}, {} });
    }
    // Surfaces with the same startX keep the order in which the sweep finished them.
    std::stable_sort(surfaces.begin(), surfaces.end(),
        [](const GroundSurface& a, const GroundSurface& b) { return a.startX < b.startX; });
    markRaised(surfaces);
    markConnectors(surfaces, *this);
    addLinks(surfaces);
    // Moving the vector keeps its elements in place, so the link addresses stay valid.
    auto owned = std::make_shared<const std::vector<GroundSurface>>(std::move(surfaces));
    m_surfaces = owned;

    // The spawn point is the middle of the longest stretch whose neighbouring heights differ by at
    // most 1. Without surfaces it stays at the picture's middle, with no spawn surface.
    m_spawnX = m_width / 2;
    int longest = 0;
    for (const auto& surface : *owned) {
        int runStart = 0;
        // Runs one past the last column so that the final stretch is closed and measured too.
        for (int i = 1; i <= surface.count(); ++i) {
            bool continues = i < surface.count() && std::abs(surface.heights[std::size_t(i)] - surface.heights[std::size_t(i - 1)]) <= 1;
            if (continues)
                continue;
            if (i - runStart > longest) {
                longest = i - runStart;
                m_spawnSurface = &surface;
                // With startX 100, runStart 10 and a length of 20, the spawn x is 120.
                m_spawnX = surface.startX + runStart + longest / 2;
            }
            runStart = i;
        }
    }
}

std::optional<GroundProfile::Hit> GroundProfile::surfaceBelow(int x, int y) const
{
    std::optional<Hit> best;
    for (const auto& surface : *m_surfaces) {
        if (!surface.covers(x))
            continue;
        int h = surface.height(x);
        if (h <= y && (!best || h > best->height))
            best = Hit { &surface, h };
    }
    return best;
}

std::optional<GroundProfile::Hit> GroundProfile::surfaceAt(int x, int nearY, int tolerance) const
{
    std::optional<Hit> best;
    int bestDifference = 0;
    for (const auto& surface : *m_surfaces) {
        if (!surface.covers(x))
            continue;
        int h = surface.height(x);
        int difference = std::abs(h - nearY);
        if (difference <= tolerance && (!best || difference < bestDifference)) {
            best = Hit { &surface, h };
            bestDifference = difference;
        }
    }
    return best;
}

int GroundProfile::index(const GroundSurface* surface) const
{
    const auto& all = *m_surfaces;
    if (surface == nullptr || all.empty() || surface < all.data() || surface >= all.data() + all.size())
        return -1;
    return int(surface - all.data());
}

// Breadth-first search over the links, so the first visit to a surface comes by a route with the
// fewest links.
std::optional<SurfaceLink> GroundProfile::firstLink(const GroundSurface* from, const GroundSurface* to) const
{
    if (from == nullptr || to == nullptr || from == to)
        return std::nullopt;
    struct Step {
        const GroundSurface* source;
        SurfaceLink link;
    };
    std::unordered_map<const GroundSurface*, Step> reachedFrom;
    std::unordered_set<const GroundSurface*> visited { from };
    std::deque<const GroundSurface*> queue { from };
    while (!queue.empty()) {
        auto* current = queue.front();
        queue.pop_front();
        if (current == to)
            break;
        for (const auto& link : current->links) {
            if (!visited.insert(link.surface).second)
                continue;
            reachedFrom[link.surface] = Step { current, link };
            queue.push_back(link.surface);
        }
    }
    // Goes back from the goal to the step that left the start. For A to B to C, C was reached from
    // B and B from A, so the link from A to B is returned. An unreached goal has no entry and the
    // loop does not run.
    for (auto entry = reachedFrom.find(to); entry != reachedFrom.end(); entry = reachedFrom.find(entry->second.source)) {
        if (entry->second.source == from)
            return entry->second.link;
    }
    return std::nullopt;
}

}
