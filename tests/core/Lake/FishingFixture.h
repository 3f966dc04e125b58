#pragma once

// A fishing runner on a virtual clock over a temporary Desktop with a host whose icons a test
// sets, lake scenes on one or two screens and their fishing layers.

#include "core/Lake/FishingOverlays.h"
#include "core/Lake/FishingRunner.h"
#include "core/Lake/LakeArt.h"
#include "core/Lake/LakeScene.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/core/Errands/TestConsent.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/DebugLogging.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dioravel::test {

// The Desktop's icons as a test sets them; `onFrames` may change them as they are read (the n-th
// read, counting from 1), and `placeOffset` puts a moved icon that far from where it was sent.
class FishingHost final : public DesktopHost {
public:
    explicit FishingHost(std::filesystem::path folder)
        : m_folder(std::move(folder))
    {
    }

    std::vector<IconFrame> frames;
    std::function<void(int read, std::vector<IconFrame>& frames)> onFrames;
    std::map<std::string, std::string> positionFailures;
    Point placeOffset;
    std::optional<IconPixels> pixels;
    mutable int reads = 0;

    void icon(const std::string& name, Point centre)
    {
        std::erase_if(frames, [&](const IconFrame& f) { return f.name == name; });
        frames.push_back({ name, { centre.x - 32, centre.y - 32, 64, 64 } });
    }

    bool available() const override { return true; }
    const std::filesystem::path& folder() const override { return m_folder; }
    std::vector<IconFrame> iconFrames() const override
    {
        ++reads;
        if (onFrames)
            onFrames(reads, const_cast<std::vector<IconFrame>&>(frames));
        return frames;
    }
    std::optional<DesktopItem> iconHit(Point) const override { return std::nullopt; }
    std::optional<std::filesystem::path> resolve(std::string_view title) const override { return m_folder / std::string(title); }
    std::optional<std::string> setPosition(const std::string& name, Point centre) override
    {
        if (auto failure = positionFailures.find(name); failure != positionFailures.end())
            return failure->second;
        icon(name, { centre.x + placeOffset.x, centre.y + placeOffset.y });
        return std::nullopt;
    }
    std::optional<Point> position(const std::string&) const override { return std::nullopt; }
    Arrangement arrangement() const override { return Arrangement::notArranged; }
    void setNotArranged() override { }
    std::optional<IconPixels> iconPixels(const DesktopItem&) const override { return pixels; }
    bool isOverWindow(Point) const override { return false; }
    bool frontmost() const override { return true; }
    void closeFolderWindows(const std::string&) override { }

private:
    std::filesystem::path m_folder;
};

inline Screen fishingScreen(double x)
{
    Screen screen;
    screen.frame = { x, 0, 960, 540 };
    screen.visibleFrame = screen.frame;
    screen.name = "lake-" + std::to_string(int(x));
    return screen;
}

struct FishingFixture {
    VirtualClock clock;
    MainQueue queue { clock };
    TempFolder desktop;
    FishingHost host { desktop.path() };
    CapturedLog printed;
    // The runs' steps are told in a debug run, which the tests read; reset it for the plain log.
    std::optional<DebugLogging> debug { std::in_place };
    LakeArt art { {} };
    std::vector<std::string> lines;
    TestConsent consent;
    std::shared_ptr<FishingRunner> runner;
    std::vector<std::shared_ptr<LakeScene>> lakes;

    // The files move through a mover with these services (steps that fail, a pool) and, when
    // given, this lock.
    explicit FishingFixture(int screens = 1, DesktopMover::Services moves = {}, std::unique_ptr<DesktopMoverLock> lock = nullptr)
    {
        ErrandLog log = [this](std::string_view line) { lines.emplace_back(line); };
        runner = std::make_shared<FishingRunner>(queue, host, log,
            std::make_shared<DesktopMover>(queue, desktop.path(), log, consent.settings, lock ? std::move(lock) : consent.freeLock(),
                std::move(moves)));
        std::vector<Screen> list;
        for (int i = 0; i < screens; ++i) {
            list.push_back(fishingScreen(960.0 * i));
            LakeSceneSettings settings;
            settings.art = &art;
            settings.skyEnabled = false;
            settings.ambience.density = [] { return 0.0; };
            auto lake = std::make_shared<LakeScene>(Size { 960, 540 }, std::move(settings));
            lake->hostScreenFrame = list.back().frame;
            lakes.push_back(lake);
        }
        runner->scenes = lakes;
        runner->overlays = std::make_shared<FishingOverlays>(list,
            FishingOverlays::Services { [this] { return queue.now(); }, [](const std::filesystem::path&) { return Image::blank(8, 8); },
                nullptr });
        for (const char* folder : { "Docs", "Images", "Music" })
            std::filesystem::create_directory(desktop / folder);
    }

    // The lines of failed moves of the file, told by the move itself.
    long failuresTold(const std::string& name) const
    {
        return std::count_if(printed.lines.begin(), printed.lines.end(), [&](const std::string& line) {
            return line.starts_with("desktop: couldn't move ") && line.find("/" + name + "\" into ") != std::string::npos;
        });
    }

    // A loose file, old enough to be sorted, with its icon at `centre`.
    void file(const std::string& name, Point centre)
    {
        std::ofstream(desktop / name) << name;
        std::filesystem::last_write_time(desktop / name, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
        host.icon(name, centre);
    }

    DesktopItem item(const std::string& name) const
    {
        for (const IconFrame& f : host.frames) {
            if (f.name == name)
                return { name, f.frame, desktop / name };
        }
        return { name, {}, desktop / name };
    }

    // Runs the clock in frame steps until the runner is free; the simulated seconds it took.
    double finish(double limit = 120)
    {
        double start = queue.now();
        while (runner->busy() && queue.now() - start < limit)
            queue.advance(0.016);
        return queue.now() - start;
    }
};

}
