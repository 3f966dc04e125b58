/*
 * Decides whether this start may run the wallpaper on its display, using a lock named after the
 * display. The copy that gets the lock carries it away inside Start; a later one posts a note to
 * the holder's process and receives an exit status instead. With no display, or when taking the
 * lock fails, Start comes back empty and the wallpaper runs unlocked.
 */
#include "core/App/Tools/OneWallpaper.h"

#include "platform/base/Log.h"
#include "platform/notify/NoteCentre.h"

#include <chrono>
#include <thread>

namespace dioravel::OneWallpaper {

namespace {

constexpr auto retryEvery = std::chrono::milliseconds(50);

// Letters, digits, "." and "-" as they are; anything else, "/" of a socket path included, as "_".
std::string fileSafe(std::string_view text)
{
    std::string safe(text);
    for (char& c : safe) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
        if (!plain)
            c = '_';
    }
    return safe;
}

}

std::optional<std::string> lockName(const OtherWallpapers::Seat& seat)
{
    if (seat.display.empty() && seat.wayland.empty())
        return std::nullopt;
    // DISPLAY ":0" with no Wayland display gives "wallpaper-x_0-w". Both names go in, so seats
    // that differ in either one normally get separate locks.
    return "wallpaper-x" + fileSafe(seat.display) + "-w" + fileSafe(seat.wayland);
}

Start claim(const std::filesystem::path& folder, const OtherWallpapers::Seat& seat, bool openStudio, double patience)
{
    std::optional<std::string> name = lockName(seat);
    if (!name)
        return {};
    Result<CopyLock> lock = CopyLock::take(folder, *name);
    if (!lock) {
        Log::topic("notes", "a second wallpaper on this display is not kept away: " + lock.error().message);
        return {};
    }
    // Moving the lock into Start keeps it alive after this function returns; the caller must keep
    // that Start for the whole run.
    if (lock->held())
        return Start { std::move(*lock), std::nullopt };
    if (!openStudio) {
        Log::line("Dioravel is already running on this display.");
        return Start { std::nullopt, 0 };
    }
    // The holder may have only just started: it writes its process id, then listens.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience);
    std::optional<pid_t> holder;
    // The deadline is tested after an attempt, so even a patience of 0 asks once. The default 15
    // seconds allow about 300 tries.
    while (true) {
        holder = lock->holder();
        if (holder) {
            Result<int> reached = NoteCentre::post(folder, Note { std::string(openStudioNote), std::nullopt }, *holder);
            // A post that succeeds but reaches nobody counts as not listening yet, and is tried
            // again.
            if (reached && *reached > 0) {
                Log::line("Dioravel is already running on this display: its studio opens in the browser.");
                return Start { std::nullopt, 0 };
            }
        }
        if (std::chrono::steady_clock::now() >= end)
            break;
        std::this_thread::sleep_for(retryEvery);
    }
    Log::line("Dioravel is already running on this display" + (holder ? " (process " + std::to_string(*holder) + ")" : std::string())
        + " but did not answer; end it with dioravel-core --quit-all to start anew.");
    return Start { std::nullopt, 1 };
}

}
