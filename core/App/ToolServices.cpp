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
    std::string program = arguments.size() ? arguments[0] : std::string();
    services.otherWallpapers = [program] { return OtherWallpapers::find(program); };
    services.terminate = [](pid_t pid) { kill(pid, SIGTERM); };
    services.exportArt = Export::run;
    services.exportRender = Export::renderWallpaper;
    return services;
}

}
