/*
 * Creates the folder before the variable that points into it, and undoes both in reverse order.
 */
#include "tests/support/TempFolderEnvironment.h"

namespace dioravel::test {

void TempFolderEnvironment::SetUp()
{
    m_folder.emplace();
    m_setting.emplace(m_variable, (*m_folder / "folder").string());
}

void TempFolderEnvironment::TearDown()
{
    m_setting.reset();
    m_folder.reset();
}

}
