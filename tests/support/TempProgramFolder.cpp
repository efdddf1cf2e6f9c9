/*
 * Redirects the program folder through an environment variable and undoes it on destruction.
 */
#include "tests/support/TempProgramFolder.h"

#include <stdexcept>

TempProgramFolder::TempProgramFolder()
    : m_previous(qgetenv("QUMETRA_HOME"))
    , m_hadPrevious(qEnvironmentVariableIsSet("QUMETRA_HOME"))
{
    // Throws before the variable is touched, as no destructor runs after a failed constructor.
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary program folder");
    qputenv("QUMETRA_HOME", m_dir.path().toUtf8());
}

TempProgramFolder::~TempProgramFolder()
{
    // The flag tells a variable set to nothing from one not set.
    if (m_hadPrevious)
        qputenv("QUMETRA_HOME", m_previous);
    else
        qunsetenv("QUMETRA_HOME");
}
