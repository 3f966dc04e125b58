#pragma once

#include "platform/stage/Geometry.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace dioravel {

// Where the user put each Desktop icon: its centre in whole points (global, y up), per file
// name, kept in one JSON file written whole and atomically. A file that does not read is moved
// aside to "<file>.corrupt" (numbered when that is taken) and read as empty.
class DesktopPositions {
public:
    // $XDG_DATA_HOME/dioravel/desktop-positions.json
    static std::filesystem::path defaultFile();
    static constexpr std::size_t maxFileBytes = 16u << 20;

    explicit DesktopPositions(std::filesystem::path file);

    // Reads the file again, as another process may have written it: whether the places changed.
    // A file that is gone changes nothing; one that does not read is moved aside as at the start,
    // and the places read before stay.
    bool reload();

    const std::filesystem::path& file() const { return m_file; }
    std::optional<Point> position(const std::string& name) const;
    const std::map<std::string, Point>& all() const { return m_positions; }

    // Rounds to whole points (half away from zero) and writes the file; false when the write
    // failed (the position is kept for this run).
    bool set(const std::string& name, Point centre);
    // Many at once, in one write.
    bool set(const std::map<std::string, Point>& centres);
    bool remove(const std::string& name);
    // Exactly these places, in one write: names not among them are dropped.
    bool replaceAll(const std::map<std::string, Point>& centres);

private:
    // The file's places; none when it is not there or does not read. `kept` says what stands
    // instead, in the line about a file that does not read.
    std::optional<std::map<std::string, Point>> read(std::string_view kept) const;
    bool save() const;

    std::filesystem::path m_file;
    std::map<std::string, Point> m_positions;
};

}
