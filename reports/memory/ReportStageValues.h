#pragma once

#include <QHash>
#include <QString>
#include <array>

class SqlDatabase;
class TProjectData;
class TStageData;
class TStageRecord;
class TndIDTreeNode;

// The measured values of one bill in one audit round that the report tables
// read: the period's (current) and the cumulative (End) quantity and amount
// of the contract (Deal), quantity-change (Qc), unit-price-change (Pc)
// measurement and their gather, with the change-order lists.
struct TReportStageValues {
    // DealQuantity, DealTotalPrice, QcQuantity, QcTotalPrice, PcQuantity,
    // PcTotalPrice, GatherQuantity, GatherTotalPrice; End the same with "End".
    static constexpr int kAmountCount = 8;
    std::array<double, kAmountCount> Cur {};
    std::array<double, kAmountCount> End {};
    QString QcBGLCode, QcBGLNum, PcBGLCode;
    QString EndQcBGLCode, EndPcBGLCode;

    // The column names of Cur, in order, and their End names.
    static const std::array<const char*, kAmountCount>& CurColumns();
    static const std::array<const char*, kAmountCount>& EndColumns();

    // The filter column 0..7 (DealTotalPrice, QcTotalPrice, PcTotalPrice,
    // GatherTotalPrice, then the four End amounts); any other filter keeps
    // every bill.
    bool PassesFilter(int filter) const;

    static TReportStageValues FromRecord(const TStageRecord& record);
    // The same test on a record, read before its values are copied.
    static bool RecordPassesFilter(const TStageRecord& record, int filter);
};

// Whether a ledger leaf is a bill of the lists (IsListedBill), a leaf
// without a code counting when measured in the period or to its end.
bool IsListedLeaf(const TndIDTreeNode& leaf, const TReportStageValues& stage);
// The same where the leaf's template item (LedgerTemplateItemOf) is known.
bool IsListedLeaf(const TndIDTreeNode& leaf, int templateItem, const TReportStageValues& stage);

// The stage values of a round by bill ID.
using TReportStageTable = QHash<int, TReportStageValues>;

// Every row of a round's stage table of an open period database.
TReportStageTable ReadStageTable(SqlDatabase& db, const QString& table);
// Every record of a stage held in memory (with its unsaved changes).
TReportStageTable ReadStageTable(const TStageData& stage);

// The periods a form of the tender lists: 1 to the viewed period, so that a
// form printed for an earlier period reads as it did when that period was
// certified; every period when the tender shows none.
int LastListedPeriod(TProjectData& tender);

// The stage table of period n as a form of the viewed period lists it: the
// viewed period at the viewed round, as its pages show it (with unsaved
// changes); any other period at its last audit round (its contractor's
// report when it has no audit round), read from the period database in the
// tender's working folder through a period object of its own. The tender's
// viewed period and round are not touched. A period database that cannot be
// opened or read raises EQmError naming its path.
TReportStageTable ReadListedRoundOfPeriod(TProjectData& tender, int period);

// The "GatherQuantity" and "GatherTotalPrice" of every bill of period n in
// the round a form lists, as above.
struct TReportGatherPair {
    double Quantity = 0;
    double TotalPrice = 0;
};
QHash<int, TReportGatherPair> ReadListedRoundGathers(TProjectData& tender, int period);
