#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace dioravel {

// Buffers for copies of the views' art, shared by the main thread, which fills them between
// frames, and the wallpaper sync's thread, which makes them and scales their copies up. They are
// made and first written on the sync's thread: a fresh page costs a fault on the thread that
// first writes it, and a screen's worth of them stalls the frames for a tenth of a second or more.
class SnapshotBuffers {
public:
    // Of `wanted` sizes in bytes, those that the free buffers cannot all hold at once.
    std::vector<std::size_t> lacking(std::vector<std::size_t> wanted) const;
    // The smallest free buffer with room for `bytes`, emptied, out of the pool; an empty one with
    // no room when none has.
    std::vector<std::uint8_t> take(std::size_t bytes);
    void give(std::vector<std::uint8_t> buffer);

    // Counts a buffer asked for, until make() brings it.
    void expect();
    // Whether buffers asked for are still to come.
    bool expecting() const;
    // Makes a buffer with room for `bytes`, every page written; on the sync's thread.
    void make(std::size_t bytes);

private:
    mutable std::mutex m_mutex;
    std::vector<std::vector<std::uint8_t>> m_free;
    std::size_t m_expected = 0;
};

}
