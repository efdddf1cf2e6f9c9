// The main() of the last guard's tests: the program's own application object,
// so that events reach its guard as they do in the program.
#include "controls/FontSetup.h"
#include "tests/support/TestRunner.h"
#include "ui/common/TGuardedApplication.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TGuardedApplication app(argc, argv);
    installCjkFontSubstitutions();
    return runTestsInFreshProgramFolders(argc, argv);
}
