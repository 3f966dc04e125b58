#include "platform/stage/DrawListMerge.h"

#include <algorithm>
#include <iterator>
#include <numeric>

namespace dioravel::listing {

namespace {

bool drawsBefore(const DrawItem& a, const DrawItem& b) { return a.z < b.z || (a.z == b.z && a.key < b.key); }

bool keyedBefore(const ListedTree::Keyed& a, const ListedTree::Keyed& b) { return a.key < b.key; }

}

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
    // The items that go, found by key; then their keys taken out where they lie, those after them
    // moving down (the keys of items that come and go, the newest nodes', lie mostly at the end),
    // and the fresh items' keys put in.
    std::vector<ListedTree::Keyed>& byKey = tree.byKey;
    // Places in the keys, [from, to), of a run of them that goes.
    struct TakenKeys {
        std::size_t from = 0;
        std::size_t to = 0;
    };
    thread_local std::vector<TakenKeys> dropped;
    dropped.clear();
    auto kept = byKey.begin();
    for (const KeyRange& drop : drops) {
        auto from = std::lower_bound(kept, byKey.end(), ListedTree::Keyed { drop.lo }, keyedBefore);
        auto to = std::lower_bound(from, byKey.end(), ListedTree::Keyed { drop.hi }, keyedBefore);
        for (auto at = from; at != to; ++at) {
            std::size_t place = placeBefore(items, at->z, at->key);
            if (place == items.size() || items[place].key != at->key)
                return false;
            gone.push_back({ items[place].node, std::uint32_t(place), order[place] });
        }
        if (from != to)
            dropped.push_back({ std::size_t(from - byKey.begin()), std::size_t(to - byKey.begin()) });
        kept = to;
    }
    if (!dropped.empty()) {
        auto write = byKey.begin() + std::ptrdiff_t(dropped.front().from);
        for (std::size_t k = 0; k < dropped.size(); ++k) {
            std::size_t next = k + 1 < dropped.size() ? dropped[k + 1].from : byKey.size();
            write = std::move(byKey.begin() + std::ptrdiff_t(dropped[k].to), byKey.begin() + std::ptrdiff_t(next), write);
        }
        byKey.erase(write, byKey.end());
    }
    thread_local std::vector<ListedTree::Keyed> freshKeys;
    freshKeys.clear();
    for (const DrawItem& item : fresh)
        freshKeys.push_back({ item.key, item.z });
    std::sort(freshKeys.begin(), freshKeys.end(), keyedBefore);
    // A few keys go in where they fall, the rest moving along as a block; many are merged.
    constexpr std::size_t insertedAtMost = 16;
    if (freshKeys.size() <= insertedAtMost) {
        for (const ListedTree::Keyed& key : freshKeys)
            byKey.insert(std::lower_bound(byKey.begin(), byKey.end(), key, keyedBefore), key);
    } else {
        thread_local std::vector<ListedTree::Keyed> keys;
        keys.clear();
        std::merge(byKey.begin(), byKey.end(), freshKeys.begin(), freshKeys.end(), std::back_inserter(keys), keyedBefore);
        byKey.swap(keys);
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
