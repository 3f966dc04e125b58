#include "core/App/Sync/DesktopPictureKeeper.h"
#include "fuzz/FuzzFolder.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// A store of one monitor on two workspaces, the second showing one of our snapshots, as a run
// that ended without putting the pictures back leaves it.
class RecordsStore final : public dioravel::DesktopPictureStore {
public:
    explicit RecordsStore(const std::filesystem::path& folder)
        : m_entries {
            { "/screen0/monitorHDMI-1/workspace0", { "HDMI-1", "0", dioravel::PictureChoice { "/home/someone/lake.png", "5" } } },
            { "/screen0/monitorHDMI-1/workspace1", { "HDMI-1", "1", dioravel::PictureChoice { (folder / "HDMI-1.png").string(), "3" } } },
        }
    {
    }
    std::string_view name() const override { return "records"; }
    std::string_view fillStyle() const override { return "3"; }
    dioravel::Result<dioravel::PictureEntries> read() override { return m_entries; }
    dioravel::Result<void> write(const dioravel::PictureEntries& entries) override
    {
        for (const auto& [path, entry] : entries)
            m_entries[path] = entry;
        return {};
    }

private:
    dioravel::PictureEntries m_entries;
};

}

// The wallpaper sync's records as a run finds them in the snapshot folder: the monitors' own
// pictures and a store's backup, read at the start and again when the pictures go back.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace dioravel;
    auto folder = fuzz::folderOf(data, size, { "originals.json", "records.backup.json" });
    DesktopPictureKeeper::Stores stores;
    stores.push_back(std::make_unique<RecordsStore>(folder));
    DesktopPictureKeeper keeper(folder, std::move(stores));
    keeper.start();
    keeper.adoptKey("HDMI-1@0", "HDMI-1");
    keeper.show("HDMI-1", "HDMI-1", folder / "HDMI-1.png");
    keeper.restore();
    return 0;
}
