/*
 * Finds the running program's file and cuts the folder from a path by its text.
 */
#include "platform/process/ExecutablePath.h"

#include <climits>
#include <unistd.h>

namespace dioravel::ExecutablePath {

std::string own(const std::string& argumentZero)
{
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink cuts silently, so a result that fills the buffer may be incomplete and counts as a
    // failure.
    if (length <= 0 || size_t(length) >= sizeof buffer)
        return argumentZero;
    return std::string(buffer, size_t(length));
}

std::string folderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}
