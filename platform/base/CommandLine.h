#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

// What a program of the project takes on its command line, and its answer to --help, --version
// and an option it does not know: the same for every program.
class CommandLine {
public:
    struct Option {
        std::string_view name;
        // The arguments it takes after it; an optional value is taken only when it does not look
        // like an option itself.
        int values = 0;
        bool valueOptional = false;
    };

    // `usage` follows "usage: <program> "; a program with several forms gives a line for each.
    CommandLine(std::string_view program, std::string_view usage, std::initializer_list<Option> options = {});

    // For --help (the usage) and --version (the program and version): 0, after printing. For an
    // option that is not known: 2, after naming it and printing the usage. Absent otherwise: the
    // program goes on. The first of these met, left to right, decides; an option's values are
    // not looked at, nor is argument 0.
    std::optional<int> answer(const std::vector<std::string>& arguments) const;
    std::optional<int> answer(int argc, char** argv) const;

    // The usage lines, as --help prints them.
    void printUsage() const;
    // The version of this build, such as "0.1".
    static std::string_view version();

private:
    const Option* find(std::string_view name) const;

    std::string_view m_program;
    std::string_view m_usage;
    std::vector<Option> m_options;
};

}
