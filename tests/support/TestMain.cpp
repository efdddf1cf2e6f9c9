// The main() of every test executable: a core application object, and a fresh
// program folder (QUMETRA_HOME) around each single test.
#include "tests/support/TestRunner.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return runTestsInFreshProgramFolders(argc, argv);
}
