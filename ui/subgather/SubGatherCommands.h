#pragma once

// The main window's commands of the sub-contract gathers, as the program
// installs them: each lets the user choose in the selection window, gathers
// with the hourglass and the progress window, and shows the result window.
// The controls and their data are freed afterwards, also when a step fails.

// "分包标段汇总（三级清单 - 需基准文件）".
void RunStgGather();
// "分包标段汇总（工程量清单）".
void RunStgGclGather();
// The gather-file importer of the open tender and the window of the items a
// bills-of-quantities import could not place.
void InstallSubGatherWindows();
