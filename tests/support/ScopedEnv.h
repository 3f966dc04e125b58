#pragma once

#include <optional>
#include <string>

namespace dioravel::test {

// Sets the environment variable `name` to `value`, or removes it when `value` is absent, and puts
// the old value back at the end of the scope; the run configuration is read again each time.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    // The same with a C string; null removes the variable.
    ScopedEnv(std::string name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // Changes the value again; the old one is still what comes back at the end.
    void set(const std::optional<std::string>& value);

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

}
