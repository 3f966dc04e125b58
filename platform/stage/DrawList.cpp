#include "platform/stage/DrawList.h"

#include "platform/stage/Color.h"
#include "platform/stage/Node.h"
#include "platform/stage/SameBits.h"
#include "platform/stage/SpriteNode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <numeric>
#include <optional>
#include <utility>

namespace dioravel {

namespace {

// An axis-aligned quad's edges snap to whole pixels through the pixel centre rule. A turned
// quad's translation snaps so that the first corner of its rectangle lands on a whole pixel, a
// half going to the lower index as an edge does: it keeps its look while it moves within a
// pixel. The rest of the corner's place is held to 1/256 pixel, so that the translation's
// fraction is the same wherever the quad stands. Its children are placed from where it really is.
Affine snapped(const Affine& toTarget, const Rect& rect)
{
    constexpr double step = 1.0 / 256;
    if (toTarget.isAxisAligned())
        return toTarget;
    double cornerX = toTarget.a * rect.minX() + toTarget.c * rect.minY();
    double cornerY = toTarget.b * rect.minX() + toTarget.d * rect.minY();
    Affine whole = toTarget;
    whole.tx = std::ceil(toTarget.tx + cornerX - 0.5) - std::round(cornerX / step) * step;
    whole.ty = std::ceil(toTarget.ty + cornerY - 0.5) - std::round(cornerY / step) * step;
    // A place that is not a number stays as it is; nothing of it is drawn.
    if (!std::isfinite(whole.tx) || !std::isfinite(whole.ty))
        return toTarget;
    return whole;
}

// A depth that is not a number sorts as 0, so the order stays a strict one.
double listedDepth(double z) { return std::isnan(z) ? 0 : z; }

struct DepthKey {
    std::uint64_t depth;
    std::uint32_t index;
};

// A depth as a whole number that orders as the depth does: a negative one's bits flipped, any
// other's sign bit set, after -0 became 0.
std::uint64_t depthBits(double z)
{
    constexpr std::uint64_t sign = std::uint64_t(1) << 63;
    auto bits = std::bit_cast<std::uint64_t>(z + 0.0);
    return bits & sign ? ~bits : bits | sign;
}

// Stable: equal depths keep their order. A byte that all keys share takes no pass.
void sortByDepth(std::vector<DepthKey>& keys, std::vector<DepthKey>& spare)
{
    constexpr int digits = 8;
    constexpr int values = 256;
    std::array<std::array<std::uint32_t, values>, digits> counts {};
    for (const DepthKey& key : keys) {
        for (int digit = 0; digit < digits; ++digit)
            ++counts[digit][(key.depth >> (8 * digit)) & 0xff];
    }
    spare.resize(keys.size());
    for (int digit = 0; digit < digits && !keys.empty(); ++digit) {
        auto& places = counts[digit];
        int shift = 8 * digit;
        if (places[(keys.front().depth >> shift) & 0xff] == keys.size())
            continue;
        std::uint32_t place = 0;
        for (std::uint32_t& count : places)
            place += std::exchange(count, place);
        for (const DepthKey& key : keys)
            spare[places[(key.depth >> shift) & 0xff]++] = key;
        keys.swap(spare);
    }
}

// A place of a node in its parent, applied to where the parent draws.
Affine placedIn(const Node& node, const Affine& parentToTarget)
{
    return parentToTarget * Affine::place(node.position(), node.xScale(), node.yScale(), node.zRotation());
}

// A node a walk that keeps the tree met: where the walk of its subtree ended, and whether its
// children were walked.
struct WalkedNode {
    const Node* node = nullptr;
    std::uint32_t end = 0;
    bool open = false;
};

struct Walk {
    const RenderFilter* filter;
    std::vector<DrawItem>& items;
    Node::Revision since;
    // Where the tree is kept: every node met, hidden children too, in the walk's order. An
    // item's key is its node's place here until the walk is keyed.
    std::vector<WalkedNode>* walked = nullptr;

    // Returns whether the filter keeps the node or anything under it.
    bool visit(const Node& node, const Affine& toTarget, double alpha, double z, std::optional<std::string_view> layer,
        bool marked)
    {
        std::size_t at = walked ? walked->size() : 0;
        if (walked)
            walked->push_back({ &node });
        bool kept = visitShown(node, toTarget, alpha, z, layer, marked, at);
        if (walked)
            (*walked)[at].end = std::uint32_t(walked->size());
        return kept;
    }

    bool visitChild(const Node& child, const Affine& parentToTarget, double alpha, double z, std::optional<std::string_view> layer,
        bool marked)
    {
        // Hidden before placed: a hidden subtree costs nothing.
        if (child.isHidden()) {
            if (walked)
                walked->push_back({ &child, std::uint32_t(walked->size() + 1) });
            return false;
        }
        return visit(child, placedIn(child, parentToTarget), alpha, z, layer, marked);
    }

    bool visitShown(const Node& node, const Affine& toTarget, double alpha, double z, std::optional<std::string_view> layer,
        bool marked, std::size_t at)
    {
        if (node.isHidden())
            return false;
        marked = marked || node.changedAt() > since;
        alpha *= node.alpha();
        z += node.zPosition();
        if (auto own = filter ? node.contentLayer() : std::nullopt)
            layer = own;
        std::uint8_t alpha8 = Color::toByte(alpha);
        // Nothing under a clear node shows; only a filter still wants to know what lies there.
        if (alpha8 == 0 && !filter)
            return false;
        if (walked)
            (*walked)[at].open = true;
        std::size_t index = items.size();
        auto quad = alpha8 > 0 ? node.quad() : std::nullopt;
        if (quad)
            items.push_back({ &node, *quad, snapped(toTarget, quad->rect), alpha8, listedDepth(z), at, false, marked || quad->effect });
        bool kept = !filter;
        // As far as a sprite's fields, which its quad reads after the node's.
        node.visitChildrenAhead(sizeof(SpriteNode), [&](const Node& child) {
            kept = visitChild(child, toTarget, alpha, z, layer, marked) || kept;
        });
        if (filter)
            kept = kept || filter->keep(node, { z, layer });
        if (quad && !kept)
            items[index].dropped = true;
        return kept;
    }
};

// The keys a whole walk starts from: half of them are room for children that come later.
constexpr std::uint64_t allKeys = std::uint64_t(1) << 63;

// Spreads keys over [lo, hi) for the nodes a walk met and the items it listed from `firstItem`
// on, `stride` apart in the walk's order, and notes the nodes' ranges. The first node, when it
// is the root of the walk, keeps all of [lo, hi), the room past its subtree going to children
// that come later, a small part of the stride for each of their nodes: many can come before
// it is walked again. Any other node has no room.
constexpr std::uint64_t strideShareOfCome = 16;
void keyWalk(const std::vector<WalkedNode>& walked, std::vector<DrawItem>& items, std::size_t firstItem, std::uint64_t lo,
    std::uint64_t hi, std::uint64_t stride, bool rooted, ListedTree& tree)
{
    for (std::size_t i = firstItem; i < items.size(); ++i)
        items[i].key = lo + items[i].key * stride;
    for (std::size_t at = 0; at < walked.size(); ++at) {
        const WalkedNode& node = walked[at];
        bool root = rooted && at == 0;
        tree.ranges.insertOrAssign(node.node, { lo + at * stride, root ? hi : lo + node.end * stride, root ? stride / strideShareOfCome : 0, 0, node.open });
    }
}

// Keys [lo, hi) hold, the place in the walk of another: a run a list drops.
struct KeyRange {
    std::uint64_t lo = 0;
    std::uint64_t hi = 0;
};

// A subtree to walk again: one node, or the children of a node from `from` on, which came since.
struct Rewalk {
    const Node* node = nullptr;
    std::optional<std::size_t> from;
    // Where the node draws, or its parent for children; the alpha and depth above them.
    Affine toTarget;
    double alpha = 1;
    double z = 0;
    KeyRange keys;
    std::uint64_t stride = 0;
};

bool drawsBefore(const DrawItem& a, const DrawItem& b) { return a.z < b.z || (a.z == b.z && a.key < b.key); }

bool keyedBefore(const ListedTree::Keyed& a, const ListedTree::Keyed& b) { return a.key < b.key; }

// The place in the list of the item keyed so at depth z, or of the first item after it.
std::size_t placeBefore(const DrawList& items, double z, std::uint64_t key)
{
    std::size_t lo = 0;
    std::size_t hi = items.size();
    while (lo < hi) {
        std::size_t mid = lo + (hi - lo) / 2;
        const DrawItem& item = items[mid];
        if (item.z < z || (item.z == z && item.key < key))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Finds, in the kept list, where the nodes whose marks or places in the tree changed since stood,
// and what of it is to be dropped and walked again.
struct Relist {
    const Node& root;
    Node::Revision since;
    ListedTree& tree;
    DrawList& items;
    std::vector<std::uint32_t>& changed;
    std::vector<KeyRange>& drops;
    std::vector<Rewalk>& rewalks;
    bool held = true;

    ListedRange* rangeOf(const Node& node)
    {
        ListedRange* range = tree.ranges.find(&node);
        held = held && range;
        return range;
    }

    // The place of the item a node keyed so draws at depth z, if it drew. Items come and go a
    // few at a time: it is looked for first where it stood when last found, and a few places
    // either side (keys are the walk's, each node's its own).
    std::optional<std::uint32_t> placeOf(ListedRange& range, double z)
    {
        constexpr std::uint32_t near = 4;
        const auto count = std::uint32_t(items.size());
        if (range.place < count && items[range.place].key == range.begin)
            return range.place;
        for (std::uint32_t place = range.place > near ? range.place - near : 0; place < count && place <= range.place + near; ++place) {
            if (items[place].key == range.begin) {
                range.place = place;
                return place;
            }
        }
        std::size_t place = placeBefore(items, z, range.begin);
        if (place == items.size() || items[place].key != range.begin)
            return std::nullopt;
        range.place = std::uint32_t(place);
        return range.place;
    }

    void drop(std::uint64_t lo, std::uint64_t hi)
    {
        if (lo < hi)
            drops.push_back({ lo, hi });
    }

    // The node and its subtree walked again within the node's range, in place of what they listed.
    void rewalk(const Node& node, const ListedRange& range, const Affine& toTarget, double alpha, double z)
    {
        // The root's range has no place in another: the list is made whole again.
        held = held && &node != &root;
        drop(range.begin, range.end);
        rewalks.push_back({ &node, std::nullopt, toTarget, alpha, z, { range.begin, range.end }, 0 });
    }

    // A child that was the parent's child when the list was made.
    void child(const Node& node, const Affine& parentToTarget, double alpha, double z, bool remade)
    {
        // Most children of a node seeked hold no change: every revision of a subtree is at most
        // its latest.
        if (!remade && node.changedBelowAt() <= since)
            return;
        if (node.relistedAt() > since) {
            if (ListedRange* range = rangeOf(node))
                rewalk(node, *range, placedIn(node, parentToTarget), alpha, z);
            return;
        }
        if (!node.isHidden())
            seek(node, placedIn(node, parentToTarget), alpha, z, remade);
    }

    // A node with changes in its subtree, listed before at the same place, shown then and now.
    void seek(const Node& node, const Affine& toTarget, double alphaAbove, double zAbove, bool remade)
    {
        remade = remade || node.changedAt() > since;
        double alpha = alphaAbove * node.alpha();
        double z = zAbove + node.zPosition();
        std::uint8_t alpha8 = Color::toByte(alpha);
        const auto& children = node.children();
        // Children that came since stand after all those that were there.
        std::size_t firstNew = children.size();
        while (firstNew > 0 && children[firstNew - 1]->addedAt() > since)
            --firstNew;
        bool childrenChanged = firstNew < children.size() || node.childLeftAt() > since;
        if (!remade && !childrenChanged) {
            // Clear then as now.
            if (alpha8 == 0)
                return;
            node.visitChildrenAhead(Node::revisionBytes, [&](const Node& child) {
                if (held)
                    this->child(child, toTarget, alpha, z, false);
            });
            return;
        }
        ListedRange* range = rangeOf(node);
        if (!range)
            return;
        if (alpha8 == 0 && !range->open)
            return;
        if (alpha8 == 0 || !range->open) {
            rewalk(node, *range, toTarget, alphaAbove, zAbove);
            return;
        }
        // The keys past the children that stayed, for those that came; with too few, the node is
        // walked again whole, which leaves it room.
        std::size_t came = children.size() - firstNew;
        std::uint64_t room = range->begin + 1;
        if (came > 0 && firstNew > 0) {
            ListedRange* last = rangeOf(*children[firstNew - 1]);
            if (!last)
                return;
            room = last->end;
        }
        if (came > 0 && (room > range->end || range->stride == 0 || (range->end - room) / came < range->stride)) {
            rewalk(node, *range, toTarget, alphaAbove, zAbove);
            return;
        }
        if (remade) {
            auto quad = node.quad();
            auto place = placeOf(*range, listedDepth(z));
            if (quad.has_value() != place.has_value()) {
                rewalk(node, *range, toTarget, alphaAbove, zAbove);
                return;
            }
            if (quad) {
                DrawItem& item = items[*place];
                item = { &node, *quad, snapped(toTarget, quad->rect), alpha8, item.z, item.key };
                changed.push_back(*place);
            }
        }
        if (node.childLeftAt() > since) {
            // What lies between the children that stayed is of those that left.
            std::uint64_t from = range->begin + 1;
            for (std::size_t k = 0; k < firstNew && held; ++k) {
                if (const ListedRange* kept = rangeOf(*children[k])) {
                    drop(from, kept->begin);
                    from = kept->end;
                }
            }
            drop(from, range->end);
        }
        if (came > 0)
            rewalks.push_back({ &node, firstNew, toTarget, alpha, z, { room, range->end }, range->stride });
        node.visitChildrenAhead(Node::revisionBytes, [&](const Node& child) {
            if (held && child.addedAt() <= since)
                this->child(child, toTarget, alpha, z, remade);
        });
    }
};

// Walks again what the relist found, into `fresh`, keyed within its ranges; false when one has
// no room left for what it holds now.
bool walkAgain(const std::vector<Rewalk>& rewalks, Node::Revision since, ListedTree& tree, std::vector<DrawItem>& fresh)
{
    thread_local std::vector<WalkedNode> walked;
    for (const Rewalk& again : rewalks) {
        walked.clear();
        std::size_t firstItem = fresh.size();
        Walk walk { nullptr, fresh, since, &walked };
        if (again.from) {
            const auto& children = again.node->children();
            for (std::size_t k = *again.from; k < children.size(); ++k)
                walk.visitChild(*children[k], again.toTarget, again.alpha, again.z, std::nullopt, true);
        } else {
            walk.visit(*again.node, again.toTarget, again.alpha, again.z, std::nullopt, true);
        }
        std::uint64_t keys = again.keys.hi - again.keys.lo;
        // A node walked again keeps its range, half of it room; children that came take the stride
        // their parent keeps for them while there is room, and share what is left after that.
        std::uint64_t stride = again.from ? std::min(again.stride, keys / walked.size()) : keys / (2 * walked.size());
        if (stride == 0)
            return false;
        keyWalk(walked, fresh, firstItem, again.keys.lo, again.keys.hi, stride, !again.from, tree);
    }
    return true;
}

// Takes out the items whose keys lie in `drops` and puts `fresh` in among the others by (depth,
// key): what lies between the first and the last place that changed is made again, from blocks
// of the old list and the fresh items, and what lies past it moves along as a block. Notes where
// the items between stood in the old list (an item of a node whose item went counts as the
// same), which went for good, and where the items in `changed` moved to. False when the list
// does not hold an item its keys say it holds.
bool mergeDrawItems(std::vector<KeyRange>& drops, std::vector<DrawItem>& fresh, const DrawList& items, std::vector<DrawItem>& store,
    std::vector<std::uint32_t>& order, std::vector<std::uint32_t>& free, ListedTree& tree, Relisting& relisting)
{
    std::sort(drops.begin(), drops.end(), [](const KeyRange& a, const KeyRange& b) { return a.lo < b.lo; });
    std::sort(fresh.begin(), fresh.end(), drawsBefore);
    struct Gone {
        const Node* node = nullptr;
        std::uint32_t place = 0;
        // Where it lies in the store.
        std::uint32_t stored = 0;
        bool back = false;
    };
    thread_local std::vector<Gone> gone;
    gone.clear();
    // The items that go, found by key, and taken out of the keys; the fresh items' keys put in.
    std::vector<ListedTree::Keyed>& byKey = tree.byKey;
    thread_local std::vector<ListedTree::Keyed> keys;
    keys.clear();
    auto kept = byKey.begin();
    for (const KeyRange& drop : drops) {
        auto from = std::lower_bound(kept, byKey.end(), ListedTree::Keyed { drop.lo }, keyedBefore);
        auto to = std::lower_bound(from, byKey.end(), ListedTree::Keyed { drop.hi }, keyedBefore);
        keys.insert(keys.end(), kept, from);
        for (auto at = from; at != to; ++at) {
            std::size_t place = placeBefore(items, at->z, at->key);
            if (place == items.size() || items[place].key != at->key)
                return false;
            gone.push_back({ items[place].node, std::uint32_t(place), order[place] });
        }
        kept = to;
    }
    keys.insert(keys.end(), kept, byKey.end());
    thread_local std::vector<ListedTree::Keyed> freshKeys;
    freshKeys.clear();
    for (const DrawItem& item : fresh)
        freshKeys.push_back({ item.key, item.z });
    std::sort(freshKeys.begin(), freshKeys.end(), keyedBefore);
    // A few keys go in where they fall, the rest moving along as a block; many are merged.
    constexpr std::size_t insertedAtMost = 16;
    if (freshKeys.size() <= insertedAtMost) {
        for (const ListedTree::Keyed& key : freshKeys)
            keys.insert(std::lower_bound(keys.begin(), keys.end(), key, keyedBefore), key);
        byKey.swap(keys);
    } else {
        byKey.clear();
        std::merge(keys.begin(), keys.end(), freshKeys.begin(), freshKeys.end(), std::back_inserter(byKey), keyedBefore);
    }

    std::sort(gone.begin(), gone.end(), [](const Gone& a, const Gone& b) { return a.place < b.place; });
    const std::size_t count = items.size();
    // The window of the old list that changes: [first, stop).
    std::size_t first = count;
    std::size_t stop = 0;
    if (!gone.empty()) {
        first = gone.front().place;
        stop = gone.back().place + 1;
    }
    if (!fresh.empty()) {
        first = std::min(first, placeBefore(items, fresh.front().z, fresh.front().key));
        stop = std::max(stop, placeBefore(items, fresh.back().z, fresh.back().key));
    }
    stop = std::max(stop, first);
    thread_local std::vector<std::uint32_t> goneByNode;
    goneByNode.resize(gone.size());
    std::iota(goneByNode.begin(), goneByNode.end(), 0u);
    std::sort(goneByNode.begin(), goneByNode.end(), [](std::uint32_t a, std::uint32_t b) { return gone[a].node < gone[b].node; });

    // The runs of the old list between the places where items go or come, each with how far it
    // moves; the fresh items' places in the new list.
    struct Run {
        std::size_t from = 0;
        std::size_t to = 0;
        std::ptrdiff_t moved = 0;
    };
    thread_local std::vector<Run> runs;
    runs.clear();
    thread_local std::vector<std::size_t> freshPlaces;
    freshPlaces.resize(fresh.size());
    constexpr std::size_t none = ~std::size_t(0);
    auto insertedAt = [&](std::size_t k) { return k < fresh.size() ? placeBefore(items, fresh[k].z, fresh[k].key) : none; };
    std::ptrdiff_t moved = 0;
    std::size_t at = 0;
    std::size_t nextFresh = 0;
    std::size_t freshAt = insertedAt(0);
    for (auto goneNext = gone.begin();;) {
        std::size_t goneAt = goneNext != gone.end() ? goneNext->place : none;
        std::size_t event = std::min(goneAt, freshAt);
        if (event == none)
            break;
        if (at < event)
            runs.push_back({ at, event, moved });
        at = event;
        if (freshAt <= goneAt) {
            freshPlaces[nextFresh] = std::size_t(std::ptrdiff_t(event) + moved);
            ++moved;
            freshAt = insertedAt(++nextFresh);
        } else {
            --moved;
            ++goneNext;
            ++at;
        }
    }
    if (at < count)
        runs.push_back({ at, count, moved });
    // Runs move left from the first on and right from the last on: none lands on one yet to move.
    // The fresh items take the store's places of those that went, or new ones.
    const std::size_t newCount = std::size_t(std::ptrdiff_t(count) + moved);
    order.resize(std::max(count, newCount));
    for (const Run& run : runs) {
        if (run.moved < 0)
            std::move(order.begin() + std::ptrdiff_t(run.from), order.begin() + std::ptrdiff_t(run.to), order.begin() + (std::ptrdiff_t(run.from) + run.moved));
    }
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        if (run->moved > 0)
            std::move_backward(order.begin() + std::ptrdiff_t(run->from), order.begin() + std::ptrdiff_t(run->to), order.begin() + (std::ptrdiff_t(run->to) + run->moved));
    }
    for (const Gone& g : gone)
        free.push_back(g.stored);
    for (std::size_t k = 0; k < fresh.size(); ++k) {
        std::uint32_t stored;
        if (free.empty()) {
            stored = std::uint32_t(store.size());
            store.push_back(fresh[k]);
        } else {
            stored = free.back();
            free.pop_back();
            store[stored] = fresh[k];
        }
        order[freshPlaces[k]] = stored;
    }
    order.resize(newCount);

    // Where the window's items stood, and where the old window's went.
    const std::size_t last = std::size_t(std::ptrdiff_t(stop) + moved);
    std::vector<std::uint32_t>& was = relisting.wasPlaces;
    was.assign(last - first, Relisting::came);
    thread_local std::vector<std::uint32_t> nowPlaces;
    nowPlaces.assign(stop - first, Relisting::came);
    for (const Run& run : runs) {
        for (std::size_t place = std::max(run.from, first); place < std::min(run.to, stop); ++place) {
            auto now = std::size_t(std::ptrdiff_t(place) + run.moved);
            was[now - first] = std::uint32_t(place);
            nowPlaces[place - first] = std::uint32_t(now);
        }
    }
    relisting.cameBack.clear();
    for (std::size_t k = 0; k < fresh.size(); ++k) {
        auto back = std::lower_bound(goneByNode.begin(), goneByNode.end(), fresh[k].node, [](std::uint32_t g, const Node* node) { return gone[g].node < node; });
        if (back != goneByNode.end() && gone[*back].node == fresh[k].node && !gone[*back].back) {
            gone[*back].back = true;
            was[freshPlaces[k] - first] = gone[*back].place;
            relisting.cameBack.push_back(std::uint32_t(freshPlaces[k]));
        }
    }

    // The items made again where they stood, now where they moved to, and those that came back.
    std::vector<std::uint32_t>& changed = relisting.changed;
    std::size_t written = 0;
    for (std::uint32_t place : changed) {
        if (place >= stop)
            place = std::uint32_t(std::ptrdiff_t(place) + moved);
        else if (place >= first)
            place = nowPlaces[place - first];
        if (place != Relisting::came)
            changed[written++] = place;
    }
    changed.resize(written);
    changed.insert(changed.end(), relisting.cameBack.begin(), relisting.cameBack.end());
    relisting.went.clear();
    for (const Gone& g : gone) {
        if (!g.back)
            relisting.went.push_back(g.place);
    }
    relisting.reshaped = true;
    relisting.first = first;
    relisting.last = last;
    relisting.moved = moved;
    return true;
}
}

void collectDrawItems(const Node& root, bool placeRoot, const Affine& rootToTarget, const RenderFilter* filter,
    DrawList& list, std::uint64_t since, ListedTree* tree)
{
    std::vector<DrawItem>& items = list.m_store;
    items.clear();
    list.m_free.clear();
    Affine toTarget = placeRoot ? placedIn(root, rootToTarget) : rootToTarget;
    thread_local std::vector<WalkedNode> walked;
    walked.clear();
    bool keyed = tree && !filter;
    Walk { filter, items, since, keyed ? &walked : nullptr }.visit(root, toTarget, 1, 0, std::nullopt, false);
    if (keyed) {
        tree->ranges.reset(walked.size());
        tree->walked = walked.size();
        keyWalk(walked, items, 0, 0, allKeys, allKeys / (2 * walked.size()), true, *tree);
        // In the walk's order, the keys rise.
        tree->byKey.clear();
        for (const DrawItem& item : items)
            tree->byKey.push_back({ item.key, item.z });
    }
    // Only a filter drops items: without one the list is not gone over again for them.
    if (filter)
        std::erase_if(items, [](const DrawItem& item) { return item.dropped; });
    // Put in order by (depth, place in the walk): the keys go through a stable radix sort, a byte
    // of the depth at a time from the lowest, which keeps the walk's order among equal depths and
    // costs no comparison whose outcome the processor must guess (a frame's ~650 depths come in a
    // few hundred values in no order the walk foretells). The items stay where the walk put them.
    thread_local std::vector<DepthKey> keys;
    thread_local std::vector<DepthKey> spare;
    keys.resize(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        keys[i] = { depthBits(items[i].z), std::uint32_t(i) };
    sortByDepth(keys, spare);
    list.m_order.resize(keys.size());
    for (std::size_t place = 0; place < keys.size(); ++place)
        list.m_order[place] = keys[place].index;
}

bool relistDrawItems(const Node& root, bool placeRoot, const Affine& rootToTarget, std::uint64_t since, ListedTree& tree,
    DrawList& items, Relisting& relisting)
{
    relisting.changed.clear();
    relisting.reshaped = false;
    // Each walk again notes its nodes anew; those of nodes gone stay until the table is made again.
    if (root.relistedAt() > since || tree.ranges.isEmpty() || tree.ranges.size() > 4 * tree.walked + 64)
        return false;
    if (root.changedBelowAt() <= since || root.isHidden())
        return true;
    thread_local std::vector<KeyRange> drops;
    thread_local std::vector<Rewalk> rewalks;
    drops.clear();
    rewalks.clear();
    Affine toTarget = placeRoot ? placedIn(root, rootToTarget) : rootToTarget;
    Relist relist { root, since, tree, items, relisting.changed, drops, rewalks };
    relist.seek(root, toTarget, 1, 0, false);
    if (!relist.held)
        return false;
    if (drops.empty() && rewalks.empty())
        return true;
    thread_local std::vector<DrawItem> fresh;
    fresh.clear();
    if (!walkAgain(rewalks, since, tree, fresh))
        return false;
    return mergeDrawItems(drops, fresh, items, items.m_store, items.m_order, items.m_free, tree, relisting);
}

}
