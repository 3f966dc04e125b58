/*
 * Lists the stores that can be used here, Xfce's before GNOME's, by running each one's program
 * with a listing command that changes nothing; when neither command succeeds the list is empty.
 */
#include "platform/backdrop/DesktopPictureStores.h"

#include "platform/backdrop/GsettingsStore.h"
#include "platform/backdrop/StoreCommand.h"
#include "platform/backdrop/XfconfStore.h"

namespace dioravel::DesktopPictureStores {

std::vector<std::unique_ptr<DesktopPictureStore>> present()
{
    std::vector<std::unique_ptr<DesktopPictureStore>> stores;
    if (StoreCommand::output({ "xfconf-query", "-c", std::string(XfconfStore::channel), "-l" }))
        stores.push_back(std::make_unique<XfconfStore>());
    if (StoreCommand::output({ "gsettings", "list-keys", std::string(GsettingsStore::schema) }))
        stores.push_back(std::make_unique<GsettingsStore>());
    return stores;
}

}
