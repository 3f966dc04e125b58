#include "core/App/ToolServices.h"

#include "core/App/Export.h"
#include "core/App/OtherWallpapers.h"
#include "core/App/PrivacyGuard.h"

#include <csignal>

namespace dioravel {

ToolServices ToolServices::system(const Arguments& arguments)
{
    ToolServices services;
    services.becomeResponsible = [arguments] {
        return PrivacyGuard::becomeResponsible(Responsibility::lookUp(), arguments.ownExecutable(), arguments);
    };
    services.otherWallpapers = [] { return OtherWallpapers::find(); };
    services.terminate = [](pid_t pid) { kill(pid, SIGTERM); };
    services.exportArt = Export::run;
    services.exportRender = Export::renderWallpaper;
    return services;
}

}
