/*
 * Collects the measured amounts of a tender's bills as value rows keyed by bill ID, either from a
 * stage held in memory or from the stage table of a period database. Both sources fill the same
 * value layout, so the filter and leaf tests work on either. The functions that take a period
 * first check whether it is the viewed one and then read the stage in memory; otherwise they open
 * that period on its own, read one table and let it go. Results are copies, so they outlive the
 * period object they came from.
 */
#include "reports/memory/ReportStageValues.h"

#include "dataset/TndDataSet.h"
#include "measure/ledger/TBillsData.h"
#include "measure/measurement/TStageData.h"
#include "platform/QmError.h"
#include "platform/SqlDatabase.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "reports/memory/ReportTenderParts.h"
#include "reports/memory/TReportTable.h"

#include <algorithm>
#include <functional>

bool IsListedLeaf(const TndIDTreeNode& leaf, const TReportStageValues& stage)
{
    return IsListedLeaf(leaf, LedgerTemplateItemOf(leaf), stage);
}

bool IsListedLeaf(const TndIDTreeNode& leaf, int templateItem, const TReportStageValues& stage)
{
    // Position 7, the gathered amount, decides whether the leaf counts as measured. A leaf with a
    // gathered quantity but an amount of 0 in both the period and the cumulative values is passed
    // on as not measured.
    constexpr size_t gather = TReportStageValues::kAmountCount - 1; // GatherTotalPrice
    return IsListedBill(leaf, templateItem, stage.Cur[gather] != 0 || stage.End[gather] != 0);
}

const std::array<const char*, TReportStageValues::kAmountCount>& TReportStageValues::CurColumns()
{
    // The order is fixed: a quantity at each even position and its amount at the odd one after it.
    // PassesFilter computes its positions from this, and FromRecord fills the arrays in the same
    // order, so a change here must be made there too.
    static const std::array<const char*, kAmountCount> names = { "DealQuantity", "DealTotalPrice", "QcQuantity",
        "QcTotalPrice", "PcQuantity", "PcTotalPrice", "GatherQuantity", "GatherTotalPrice" };
    return names;
}

const std::array<const char*, TReportStageValues::kAmountCount>& TReportStageValues::EndColumns()
{
    // Must run parallel to CurColumns, because ReadStageTable fills Cur[i] and End[i] in one pass
    // with the same i.
    static const std::array<const char*, kAmountCount> names
        = { "EndDealQuantity", "EndDealTotalPrice", "EndQcQuantity", "EndQcTotalPrice", "EndPcQuantity",
              "EndPcTotalPrice", "EndGatherQuantity", "EndGatherTotalPrice" };
    return names;
}

bool TReportStageValues::PassesFilter(int filter) const
{
    // Filter f picks the amount at f * 2 + 1: filter 2 gives position 5, PcTotalPrice.
    if (filter >= 0 && filter <= 3)
        return Cur[static_cast<size_t>(filter * 2 + 1)] != 0;
    // The cumulative filters are shifted by 4 first: filter 6 gives (6 - 4) * 2 + 1 = 5,
    // EndPcTotalPrice.
    if (filter >= 4 && filter <= 7)
        return End[static_cast<size_t>((filter - 4) * 2 + 1)] != 0;
    return true;
}

bool TReportStageValues::RecordPassesFilter(const TStageRecord& r, int filter)
{
    using Column = TndValue* (TStageRecord::*)() const;
    // The getters stand in filter order, so the filter is the index itself. They must select the
    // same amounts as PassesFilter: filter 5 is EndQcTotalPrice here and End[3] there.
    static constexpr Column kColumns[] = { &TStageRecord::DealTotalPrice, &TStageRecord::QcTotalPrice,
        &TStageRecord::PcTotalPrice, &TStageRecord::GatherTotalPrice, &TStageRecord::EndDealTotalPrice,
        &TStageRecord::EndQcTotalPrice, &TStageRecord::EndPcTotalPrice, &TStageRecord::EndGatherTotalPrice };
    // This check also keeps the index below inside the table of eight getters.
    if (filter < 0 || filter > 7)
        return true;
    return FloatOf((r.*kColumns[filter])()) != 0;
}

TReportStageValues TReportStageValues::FromRecord(const TStageRecord& r)
{
    TReportStageValues v;
    v.Cur = { FloatOf(r.DealQuantity()), FloatOf(r.DealTotalPrice()), FloatOf(r.QcQuantity()),
        FloatOf(r.QcTotalPrice()), FloatOf(r.PcQuantity()), FloatOf(r.PcTotalPrice()), FloatOf(r.GatherQuantity()),
        FloatOf(r.GatherTotalPrice()) };
    v.End = { FloatOf(r.EndDealQuantity()), FloatOf(r.EndDealTotalPrice()), FloatOf(r.EndQcQuantity()),
        FloatOf(r.EndQcTotalPrice()), FloatOf(r.EndPcQuantity()), FloatOf(r.EndPcTotalPrice()),
        FloatOf(r.EndGatherQuantity()), FloatOf(r.EndGatherTotalPrice()) };
    v.QcBGLCode = TextOf(r.QcBGLCode());
    v.QcBGLNum = TextOf(r.QcBGLNum());
    v.PcBGLCode = TextOf(r.PcBGLCode());
    v.EndQcBGLCode = TextOf(r.EndQcBGLCode());
    v.EndPcBGLCode = TextOf(r.EndPcBGLCode());
    return v;
}

TReportStageTable ReadStageTable(SqlDatabase& db, const QString& table)
{
    // The order of this list fixes the column numbers read below: 0 is the bill ID, 1 to 8 the
    // current values, 9 to 16 the cumulative ones and 17 to 21 the change-order texts.
    QStringList columns { QStringLiteral("BillsID") };
    for (const char* name : TReportStageValues::CurColumns())
        columns << QLatin1String(name);
    for (const char* name : TReportStageValues::EndColumns())
        columns << QLatin1String(name);
    columns << QStringLiteral("QcBGLCode") << QStringLiteral("QcBGLNum") << QStringLiteral("PcBGLCode")
            << QStringLiteral("EndQcBGLCode") << QStringLiteral("EndPcBGLCode");
    // The table name is one of the program's own stage table names.
    SqlStatement select
        = db.prepare(QStringLiteral("SELECT %1 FROM \"%2\"").arg(columns.join(QStringLiteral(", ")), table));
    TReportStageTable rows;
    constexpr int n = TReportStageValues::kAmountCount;
    while (select.step()) {
        TReportStageValues v;
        for (int i = 0; i < n; ++i) {
            v.Cur[static_cast<size_t>(i)] = select.real(1 + i);
            // With n = 8, the first cumulative value (i = 0) is read from column 9 and the last (i
            // = 7) from column 16.
            v.End[static_cast<size_t>(i)] = select.real(1 + n + i);
        }
        v.QcBGLCode = select.text(1 + 2 * n);
        v.QcBGLNum = select.text(2 + 2 * n);
        v.PcBGLCode = select.text(3 + 2 * n);
        v.EndQcBGLCode = select.text(4 + 2 * n);
        v.EndPcBGLCode = select.text(5 + 2 * n);
        // Inserting replaces an earlier row of the same bill ID, so the last row read wins.
        rows.insert(static_cast<int>(select.int64(0)), v);
    }
    return rows;
}

TReportStageTable ReadStageTable(const TStageData& stage)
{
    TReportStageTable rows;
    const TndDataSet& data = stage.nddStage();
    for (int i = 0; i < data.RecordCount(); ++i) {
        const auto* record = dynamic_cast<const TStageRecord*>(data.Records(i));
        // Records of another type and records without a bill ID are passed over, as they have no
        // key to be stored under.
        if (record && record->BillsID() && !record->BillsID()->IsNull())
            rows.insert(record->BillsID()->AsInteger(), TReportStageValues::FromRecord(*record));
    }
    return rows;
}

namespace
{

// Opens period n of the tender on its own (properties and payment items
// only), hands its connection and last round's table to read and frees it.
// Any failure names the period database.
void readLastRound(TProjectData& tender, int period, const std::function<void(SqlDatabase&, const QString&)>& read)
{
    // Fetched before the try block because the error message needs the path as well.
    const QString path = tender.GetPhaseFilePath(period);
    try {
        // The period object lives only inside this block, so read must copy what it needs and keep
        // neither the connection nor a statement.
        TPhaseData phase(tender);
        phase.OpenBasic(path);
        // The audit count picks the table of the last round.
        read(phase.GetConnection(), TPhaseData::GetStageTableName(phase.GetAuditCount()));
    } catch (const EQmError& error) {
        // The path and the inner message are filled in by one call, so a percent sign followed by
        // a digit in the path is not taken for a placeholder. Exceptions of other types leave
        // unchanged.
        throw EQmError(QStringLiteral("第 %1 期的计量数据库“%2”无法打开或读取，报表未生成：%3")
                           .arg(period)
                           .arg(path, error.userMessage()),
            error.detail());
    }
}

} // namespace

int LastListedPeriod(TProjectData& tender)
{
    // With 5 periods and period 3 viewed the result is 3; the minimum keeps a viewed index beyond
    // the count from naming a period that does not exist.
    const int count = tender.PhaseCount();
    return tender.PhaseData().IsConnected() ? std::min(tender.PhaseIndex(), count) : count;
}

namespace
{

// The stage the pages show when period n is the viewed one; nullptr else.
const TStageData* viewedStageOfPeriod(TProjectData& tender, int period)
{
    const TStageData* stage = ViewedStageOf(tender);
    return stage && tender.PhaseIndex() == period ? stage : nullptr;
}

} // namespace

TReportStageTable ReadListedRoundOfPeriod(TProjectData& tender, int period)
{
    if (const TStageData* viewed = viewedStageOfPeriod(tender, period))
        return ReadStageTable(*viewed);
    TReportStageTable rows;
    // The lambda runs before readLastRound returns, so capturing the local rows by reference
    // holds.
    readLastRound(tender, period, [&rows](SqlDatabase& db, const QString& table) { rows = ReadStageTable(db, table); });
    return rows;
}

// Chooses its source as ReadListedRoundOfPeriod does, but reads only the two gather columns
// instead of building whole value rows.
QHash<int, TReportGatherPair> ReadListedRoundGathers(TProjectData& tender, int period)
{
    QHash<int, TReportGatherPair> rows;
    if (const TStageData* viewed = viewedStageOfPeriod(tender, period)) {
        const TndDataSet& data = viewed->nddStage();
        for (int i = 0; i < data.RecordCount(); ++i) {
            const auto* record = dynamic_cast<const TStageRecord*>(data.Records(i));
            if (record && record->BillsID() && !record->BillsID()->IsNull())
                rows.insert(record->BillsID()->AsInteger(),
                    { FloatOf(record->GatherQuantity()), FloatOf(record->GatherTotalPrice()) });
        }
        return rows;
    }
    readLastRound(tender, period, [&rows](SqlDatabase& db, const QString& table) {
        SqlStatement select
            = db.prepare(QStringLiteral("SELECT BillsID, GatherQuantity, GatherTotalPrice FROM \"%1\"").arg(table));
        while (select.step())
            rows.insert(static_cast<int>(select.int64(0)), { select.real(1), select.real(2) });
    });
    return rows;
}
