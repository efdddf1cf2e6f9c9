#pragma once

#include <functional>

class TProjectData;

// The main window's commands of the sub-contract gathers. The gathers'
// windows live in a library above the main window, so the program installs
// the two gather commands at start; the imports of the gather files go
// through the tender (TProjectData) and need nothing installed here.

struct TSubGatherOpeners {
    std::function<void()> stgGather; // "分包标段汇总（三级清单 - 需基准文件）"
    std::function<void()> stgGclGather; // "分包标段汇总（工程量清单）"
};
void SetSubGatherOpeners(TSubGatherOpeners openers);
const TSubGatherOpeners& SubGatherOpeners();

// Which file an import takes.
enum class TSubGatherFileKind {
    Sgf, // "导入分包汇总数据（三级清单 - 基于基准文件）"
    Sgfg, // "导入分包汇总数据（工程量清单）", the gather file
    Excel, // the same from a workbook
};

// Refuses a tender without periods or whose viewed period is not the latest,
// asks whether the contract measure of the period may be replaced, lets the
// user pick the file and imports it into the viewed stage.
void ImportSubGatherData(TProjectData& tender, TSubGatherFileKind kind);
