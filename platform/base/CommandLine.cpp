/*
 * Checks a program's arguments against a table of options. answer() walks them left to right, uses
 * the table to know how many following arguments to step over, and yields an exit code when the
 * program should stop. It only prints and returns; leaving is up to the caller.
 */
#include "platform/base/CommandLine.h"

#include "platform/base/Log.h"

#include <algorithm>

namespace dioravel {

namespace {

constexpr int usageError = 2;

// "-x" and "--name", not "-" alone (standard input, by custom) nor a negative number.
bool looksLikeOption(std::string_view argument)
{
    return argument.size() > 1 && argument[0] == '-' && !(argument[1] >= '0' && argument[1] <= '9') && argument[1] != '.';
}

}

// The program name and usage are kept as views, so their text must outlive this object; the
// options are copied, but their names are views too.
CommandLine::CommandLine(std::string_view program, std::string_view usage, std::initializer_list<Option> options)
    : m_program(program)
    , m_usage(usage)
    , m_options(options)
{
}

std::string_view CommandLine::version() { return DIORAVEL_VERSION; }

const CommandLine::Option* CommandLine::find(std::string_view name) const
{
    auto found = std::find_if(m_options.begin(), m_options.end(), [name](const Option& option) { return option.name == name; });
    return found == m_options.end() ? nullptr : &*found;
}

void CommandLine::printUsage() const
{
    std::string_view rest = m_usage;
    while (true) {
        std::size_t end = rest.find('\n');
        Log::line("usage: " + std::string(m_program) + " " + std::string(rest.substr(0, end)));
        if (end == std::string_view::npos)
            return;
        rest.remove_prefix(end + 1);
    }
}

std::optional<int> CommandLine::answer(const std::vector<std::string>& arguments) const
{
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help") {
            printUsage();
            return 0;
        }
        if (argument == "--version") {
            Log::line(std::string(m_program) + " " + std::string(version()));
            return 0;
        }
        if (!looksLikeOption(argument))
            continue;
        const Option* option = find(argument);
        if (!option) {
            Log::line(std::string(m_program) + ": unknown option " + argument);
            printUsage();
            return usageError;
        }
        // A value that looks like an option is left for the next round, so in "--name --help" the
        // help is still answered.
        if (option->valueOptional) {
            if (i + 1 < arguments.size() && !looksLikeOption(arguments[i + 1]))
                ++i;
        } else {
            // Too few values simply end the loop; nothing is reported about them here.
            i += std::size_t(option->values);
        }
    }
    return std::nullopt;
}

std::optional<int> CommandLine::answer(int argc, char** argv) const
{
    return answer(std::vector<std::string>(argv, argv + std::max(argc, 0)));
}

}
