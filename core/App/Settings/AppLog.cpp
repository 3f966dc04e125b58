/*
 * Prints tagged lines, testing the debug switch at each call.
 */
#include "core/App/Settings/AppLog.h"

#include "platform/base/Log.h"

namespace dioravel::AppLog {

void debug(std::string_view message)
{
    if (Log::debugEnabled())
        Log::tagged("havrelle", message);
}

}
