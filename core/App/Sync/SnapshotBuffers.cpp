/*
 * Keeps a pool of byte vectors behind one mutex and judges them by capacity alone, so what a free
 * buffer last held does not matter. A caller asks lacking() what is short, counts each order with
 * expect() and has make() fill it on another thread. take() and give() then move buffers out and
 * back without copying their bytes.
 */
#include "core/App/Sync/SnapshotBuffers.h"

#include <algorithm>
#include <functional>

namespace dioravel {

std::vector<std::size_t> SnapshotBuffers::lacking(std::vector<std::size_t> wanted) const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::size_t> rooms;
    for (const auto& buffer : m_free)
        rooms.push_back(buffer.capacity());
    std::ranges::sort(rooms);
    // Largest first, each into the smallest room that holds it: that holds them all whenever any
    // assignment does.
    std::ranges::sort(wanted, std::greater<> {});
    std::vector<std::size_t> missing;
    // Erasing a used room keeps the rest sorted for the next search. With rooms 4 and 9 and wanted
    // 3 and 8, 8 takes 9, then 3 takes 4, and nothing is missing.
    for (std::size_t bytes : wanted) {
        auto room = std::ranges::lower_bound(rooms, bytes);
        if (room == rooms.end())
            missing.push_back(bytes);
        else
            rooms.erase(room);
    }
    return missing;
}

std::vector<std::uint8_t> SnapshotBuffers::take(std::size_t bytes)
{
    std::lock_guard lock(m_mutex);
    auto best = m_free.end();
    for (auto buffer = m_free.begin(); buffer != m_free.end(); ++buffer) {
        if (buffer->capacity() >= bytes && (best == m_free.end() || buffer->capacity() < best->capacity()))
            best = buffer;
    }
    if (best == m_free.end())
        return {};
    std::vector<std::uint8_t> taken = std::move(*best);
    m_free.erase(best);
    // Drops the old bytes but keeps the capacity, which is what the caller came for.
    taken.clear();
    return taken;
}

void SnapshotBuffers::give(std::vector<std::uint8_t> buffer)
{
    std::lock_guard lock(m_mutex);
    m_free.push_back(std::move(buffer));
}

void SnapshotBuffers::expect()
{
    std::lock_guard lock(m_mutex);
    ++m_expected;
}

bool SnapshotBuffers::expecting() const
{
    std::lock_guard lock(m_mutex);
    return m_expected > 0;
}

void SnapshotBuffers::make(std::size_t bytes)
{
    // Zero-filled on this thread, which takes the page faults.
    std::vector<std::uint8_t> buffer(bytes);
    // Locked only after the slow fill, so other threads are not held up by it. The buffer and the
    // count change under one lock, so expecting() cannot turn false before the buffer is in the
    // pool. Each call needs an earlier expect(), as the count is unsigned.
    std::lock_guard lock(m_mutex);
    m_free.push_back(std::move(buffer));
    --m_expected;
}

}
