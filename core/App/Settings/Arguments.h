#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

// The command line as the process received it, argument 0 included. A flag is present when some
// argument equals it exactly; its value is the argument right after its first occurrence, taken
// unchanged even when that is another flag.
class Arguments {
public:
    Arguments() = default;
    explicit Arguments(std::vector<std::string> list)
        : m_list(std::move(list))
    {
    }
    Arguments(int argc, char** argv)
        : m_list(argv, argv + argc)
    {
    }

    const std::vector<std::string>& list() const { return m_list; }
    std::size_t size() const { return m_list.size(); }
    const std::string& operator[](std::size_t index) const { return m_list[index]; }

    bool has(std::string_view flag) const { return indexOf(flag).has_value(); }
    std::optional<std::size_t> indexOf(std::string_view flag) const;
    std::optional<std::string> flagValue(std::string_view flag) const;

    // This program's executable file, links resolved; argument 0 when the system cannot tell.
    std::string ownExecutable() const;

private:
    std::vector<std::string> m_list;
};

}
