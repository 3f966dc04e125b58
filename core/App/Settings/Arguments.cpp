/*
 * Looks flags up by exact match in the argument list, with flagValue() and has() built on
 * indexOf().
 */
#include "core/App/Settings/Arguments.h"

#include "platform/process/ExecutablePath.h"

#include <algorithm>

namespace dioravel {

std::optional<std::size_t> Arguments::indexOf(std::string_view flag) const
{
    auto found = std::find(m_list.begin(), m_list.end(), flag);
    if (found == m_list.end())
        return std::nullopt;
    return std::size_t(found - m_list.begin());
}

std::optional<std::string> Arguments::flagValue(std::string_view flag) const
{
    auto index = indexOf(flag);
    // A flag in last place has no value: at index 2 of 3 arguments, 2 + 1 reaches the size.
    if (!index || *index + 1 >= m_list.size())
        return std::nullopt;
    return m_list[*index + 1];
}

std::string Arguments::ownExecutable() const
{
    return ExecutablePath::own(m_list.empty() ? std::string() : m_list.front());
}

}
