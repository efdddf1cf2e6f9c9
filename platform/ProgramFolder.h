#pragma once

#include <QString>

// The program folder, ending with "/": the folder named by the environment
// variable QUMETRA_HOME when it is set (tests and portable set-ups), else the
// running executable's folder. Every fixed path of the program hangs off it.
QString programFolder();
