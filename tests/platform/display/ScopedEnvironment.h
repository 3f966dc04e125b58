#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace dioravel::test {

// Sets or clears an environment variable for one test and puts the old value back afterwards.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const char* name)
        : m_name(name)
    {
        if (const char* value = std::getenv(name))
            m_saved = value;
    }
    ~ScopedEnvironment()
    {
        if (m_saved)
            setenv(m_name, m_saved->c_str(), 1);
        else
            unsetenv(m_name);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void set(const std::string& value) { setenv(m_name, value.c_str(), 1); }
    void clear() { unsetenv(m_name); }

private:
    const char* m_name;
    std::optional<std::string> m_saved;
};

}
