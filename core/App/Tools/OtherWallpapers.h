#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// The other running copies of the main program.
namespace dioravel::OtherWallpapers {

// The processes of this user named like `program` (this program's argument 0), without this
// process, its parent and its children, in process-id order. Other users' copies are theirs to end.
std::vector<pid_t> find(const std::filesystem::path& program);

// The same over a process table laid out like /proc (<pid>/comm, <pid>/stat and <pid>/status),
// for processes whose real user id is user. Process names are compared as the kernel keeps them:
// cut to 15 bytes.
std::vector<pid_t> find(const std::filesystem::path& processTable, std::string_view name, pid_t self, pid_t parent, uid_t user);

// Where a copy shows its wallpaper: the X display and the Wayland display its environment names,
// empty when unset. The screen number is left out (":0.0" is ":0").
struct Seat {
    std::string display;
    std::string wayland;
    bool operator==(const Seat&) const = default;
};
// From an environment block as <pid>/environ holds it: NUL-ended "NAME=value" entries.
Seat seatOf(std::string_view environment);
Seat currentSeat();

struct Copies {
    std::vector<pid_t> here; // on this seat, in process-id order
    std::size_t elsewhere = 0;
};
// The processes of `pids` whose <pid>/environ names `seat`; one whose environment cannot be read
// counts as elsewhere, so that nothing is ended that may belong to another session.
Copies bySeat(const std::filesystem::path& processTable, const std::vector<pid_t>& pids, const Seat& seat);
// The other running copies (see find) split by this process's seat.
Copies onThisSeat(const std::filesystem::path& program);

}
