#pragma once

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace dioravel::test {

// For a whole test program: points an environment variable at a folder that does not exist yet,
// inside a temporary folder removed at the end. For settings the code under test reads only once.
class TempFolderEnvironment : public ::testing::Environment {
public:
    explicit TempFolderEnvironment(std::string variable)
        : m_variable(std::move(variable))
    {
    }

    void SetUp() override;
    void TearDown() override;

private:
    std::string m_variable;
    std::optional<TempFolder> m_folder;
    std::optional<ScopedEnv> m_setting;
};

}
