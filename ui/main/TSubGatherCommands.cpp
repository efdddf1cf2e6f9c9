/*
 * Holds the installed gather commands in one shared object and runs the import of a gather file.
 * An import passes the period checks, the user's confirmation and the file picker, any of which
 * can end it with the tender unchanged, before the file kind picks the tender's import method.
 */
#include "ui/main/TSubGatherCommands.h"

#include "platform/UserInteraction.h"
#include "project/records/BillsChangeGate.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/util/FilePickers.h"
#include "ui/common/WaitCursor.h"

#include <utility>

namespace
{

TSubGatherOpeners& openers()
{
    // Made on the first call, so it does not depend on the order of static initialisation. Until
    // something is installed both functions are empty, and calling an empty std::function throws.
    static TSubGatherOpeners installed;
    return installed;
}

} // namespace

void SetSubGatherOpeners(TSubGatherOpeners installed)
{
    openers() = std::move(installed);
}

const TSubGatherOpeners& SubGatherOpeners()
{
    return openers();
}

void ImportSubGatherData(TProjectData& tender, TSubGatherFileKind kind)
{
    if (tender.PhaseCount() == 0) {
        ShowWarning(QStringLiteral("未开始计量，请在开始计量后再导入分包汇总数据。"));
        return;
    }
    if (tender.IsHistoryPhase() || !tender.PhaseData().IsLatestStage()) {
        ShowWarning(QStringLiteral("当前正在查看数据非最新数据，请切换至最新一期再导入分包汇总数据。"));
        return;
    }
    // An approved period takes no measured value: say so before the question
    // and the file, not after an import that changed nothing.
    if (tender.IsMeasureReadOnly()) {
        ShowWarning(BillsReadOnlyViewMessage());
        return;
    }
    if (!ShowQuestion(QStringLiteral("导入将清空标段本期所有计量数据（合同计量），确定继续？")))
        return;
    QString file;
    const bool picked = kind == TSubGatherFileKind::Excel
        ? SelectExcelFile(file)
        : SelectOpenFile(file, kind == TSubGatherFileKind::Sgf ? QStringLiteral(".sgf") : QStringLiteral(".sgfg"));
    if (!picked)
        return;
    // Created after the dialogs, so it spans only the import, until the function is left.
    WaitCursor wait;
    switch (kind) {
    case TSubGatherFileKind::Sgf:
        tender.ImportSubGatherFile(file);
        break;
    case TSubGatherFileKind::Sgfg:
        tender.ImportGclSubGatherFile(file);
        break;
    case TSubGatherFileKind::Excel:
        tender.ImportGclSubGatherExcel(file);
        break;
    }
}
