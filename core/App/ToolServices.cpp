#include "core/App/ToolServices.h"

#include "core/App/OtherWallpapers.h"
#include "core/App/PrivacyGuard.h"
#include "launcher/ExecutablePath.h"

#include <csignal>

namespace dioravel {

ToolServices ToolServices::system(const Arguments& arguments)
{
    ToolServices services;
    services.becomeResponsible = [arguments] {
        std::string own = ExecutablePath::own(arguments.size() ? arguments[0] : std::string());
        return PrivacyGuard::becomeResponsible(Responsibility::lookUp(), own, arguments);
    };
    services.otherWallpapers = [] { return OtherWallpapers::find(); };
    services.terminate = [](pid_t pid) { kill(pid, SIGTERM); };
    return services;
}

}
