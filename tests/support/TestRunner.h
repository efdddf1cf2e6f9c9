#pragma once

// Runs every test of the executable, each in a fresh program folder
// (QUMETRA_HOME). The caller makes the application object first.
int runTestsInFreshProgramFolders(int& argc, char** argv);
