/*
 * Swaps one environment variable for the length of a scope and reloads RunConfig after every
 * change, the restoring one in the destructor included.
 */
#include "tests/support/ScopedEnv.h"

#include "platform/base/RunConfig.h"

#include <cstdlib>

namespace dioravel::test {

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value)
    : m_name(std::move(name))
{
    // Copied before set runs, since setenv may overwrite what getenv points to. An unset variable
    // leaves m_old empty, so the destructor removes it again.
    if (const char* old = std::getenv(m_name.c_str()))
        m_old = old;
    set(value);
}

ScopedEnv::ScopedEnv(std::string name, const char* value)
    : ScopedEnv(std::move(name), value ? std::optional<std::string>(value) : std::nullopt)
{
}

ScopedEnv::~ScopedEnv()
{
    set(m_old);
}

void ScopedEnv::set(const std::optional<std::string>& value)
{
    if (value)
        ::setenv(m_name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(m_name.c_str());
    RunConfig::reload();
}

}
