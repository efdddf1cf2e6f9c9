// The report work tables of the open tender and the summary files of the
// online approval.

#include "project/tender/TProjectData.h"

#include "platform/SqlDatabase.h"
#include "platform/UserInteraction.h"
#include "project/properties/TProjProperties.h"
#include "project/reportdata/SummaryFiles.h"
#include "project/reportdata/TReportWorkTables.h"
#include "project/storage/StorageFiles.h"
#include "project/storage/TEncryptConnection.h"
#include "project/tender/ITenderDataHooks.h"
#include "project/tender/TPhaseData.h"
#include "project/util/TLogUtils.h"

void TProjectData::PrepareReportData(bool saveFirst)
{
    Log(QStringLiteral("Display Reports Prepare"));
    if (saveFirst)
        SaveMainData();
    // The hooks may be missing. The work tables are then still written, with period totals of 0
    // and without numbered link serials.
    ITenderDataHooks* hooks = DataHooks();
    TReportWorkTables tables(GetConnection());
    if (m_phaseIndex > 0 && m_phaseData->IsConnected()) {
        // The viewed period's modules save into its working copy, of which
        // a plain copy is read; the copy is gone on every way out.
        TempFileGuard plain(makePrivateTempFileName());
        // The guard is declared outside this call and lives to the end of the block, so the plain
        // copy is still there when the work tables are written from it.
        m_phaseData->SaveCopyTo(plain.path());
        TReportWorkTables::Period period;
        period.plainCopy = plain.path();
        period.phaseIndex = m_phaseIndex;
        period.tenderName = m_name;
        period.stage = m_phaseData->StageIndex();
        period.auditCount = m_phaseData->GetAuditCount();
        // The twelve totals lie in one row, four kinds for each p: p = 2 with kind = 3 lands at
        // index 6. Whoever reads the totals depends on this order.
        for (int p = 1, i = 0; p <= 3; ++p)
            for (int kind = 1; kind <= 4; ++kind, ++i)
                period.totals[size_t(i)] = hooks ? hooks->ViewedStageTotal(p, kind) : 0.0;
        tables.Write(&period);
    } else {
        // Without a viewed, connected period the tables are written from the main database alone.
        tables.Write(nullptr);
    }
    if (hooks)
        hooks->NumberLinkSerials();
    // Written whether or not logging is on: the report side looks for it.
    GetLogUtils().WriteLog(QStringLiteral("%1: Display Reports Prepare --> Pass").arg(m_name));
}

void TProjectData::DropTablesWithPrefix(const QString& prefix)
{
    TReportWorkTables(GetConnection()).DropTablesWithPrefix(prefix);
}

void TProjectData::SaveWorkCopyTo(const QString& path)
{
    m_connection->CopyPlainTo(path);
}

void TProjectData::ExportBillsSummaryJson(const QString& file)
{
    ITenderDataHooks* hooks = DataHooks();
    // Without hooks the summary is still written, with no rows and a ledger total of 0.
    const std::vector<TBillsSummaryRow> rows = hooks ? hooks->MeasureTreeRows() : std::vector<TBillsSummaryRow>();
    const QByteArray json = BillsSummaryJson(hooks ? hooks->LedgerTotal() : 0.0, rows,
        [](int node) { UpdateProgressPro(QStringLiteral("生成汇总数据... %1").arg(node), 0, 2, 2); });
    WriteSummaryFile(file, json);
}

void TProjectData::ExportPhaseSummaryJson(const QString& file)
{
    ITenderDataHooks* hooks = DataHooks();
    TPhaseSummary summary;
    SqlStatement row = GetConnection().prepare(
        QStringLiteral("SELECT DealTotalPrice, QcTotalPrice, PreGatherTotalPrice, GatherTotalPrice, "
                       "EndGatherTotalPrice, EndQcTotalPrice FROM MainDataList WHERE PhaseID = ?"));
    // The row of the last period is read, not that of the viewed one.
    row.bind(1, PhaseCount());
    double endChanges = 0;
    // The columns are read by position, so the order in the SELECT and the indexes here must
    // change together. If the period has no row, endChanges stays 0.
    if (row.step()) {
        summary.BQHTJL = row.real(0);
        summary.BQSLBGJL = row.real(1);
        summary.JZSQLJWC = row.real(2);
        summary.BQWCJL = row.real(3);
        summary.LJWCJL = row.real(4);
        endChanges = row.real(5);
    }
    // The total is the ledger total plus the changes up to the end of the period: 1000 in the
    // ledger and 50 in EndQcTotalPrice give 1050.
    summary.TotalPrice = endChanges + (hooks ? hooks->LedgerTotal() : 0.0);
    WriteSummaryFile(file, PhaseSummaryJson(summary));
}
