#pragma once

// Puts the two selection dialogs of the project gather behind the gather
// controls' hooks: the tender list comes from the program's tender list, the
// dialog's parent is the active window.
void InstallGatherSelectDialogs();
