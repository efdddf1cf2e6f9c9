// The main() of every widget test executable: an application object with a
// CJK font for Chinese captions, and a fresh program folder around each test.
#include "controls/FontSetup.h"
#include "tests/support/TestRunner.h"

#include <QApplication>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installCjkFontSubstitutions();
    return runTestsInFreshProgramFolders(argc, argv);
}
