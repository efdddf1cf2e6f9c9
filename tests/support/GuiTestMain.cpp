// The main() of test executables that paint without widgets: a QtGui
// application object (fonts, images) on the offscreen platform, and a fresh
// program folder around each test.
#include "tests/support/TestRunner.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return runTestsInFreshProgramFolders(argc, argv);
}
