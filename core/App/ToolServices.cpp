/*
 * Wires the tools' services to their real implementations, each stored as a callable, so building
 * the set does not search for processes, signal them or draw anything. The lambdas capture copies
 * of what they need and stay valid after `arguments` is gone.
 */
#include "core/App/ToolServices.h"

#include "core/App/Export.h"
#include "core/App/OtherWallpapers.h"
#include "core/App/PrivacyGuard.h"
#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/Foundation/WorldLibrary.h"
#include "core/HalfWorld/Scene/ThemePreviews.h"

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
    // SIGTERM can be handled, which lets the process close down in its own way; the result of the
    // call is not reported.
    services.terminate = [](pid_t pid) { kill(pid, SIGTERM); };
    services.exportArt = Export::run;
    services.exportRender = Export::renderWallpaper;
    services.madeWorldIds = [] {
        std::vector<std::string> ids;
        // Only themes with a generated layout are listed.
        for (const Theme& theme : Theme::allCases()) {
            if (theme.spec.layout == WorldSpec::Layout::generated)
                ids.push_back(theme.id());
        }
        return ids;
    };
    services.worldLibraryFolder = [] { return WorldLibrary::folder(); };
    services.drawPreview = [](const std::string& id) {
        // An id that names no theme draws nothing.
        if (std::optional<Theme> theme = Theme::fromRawValue(id))
            ThemePreviews::shared().preview(*theme);
    };
    return services;
}

}
