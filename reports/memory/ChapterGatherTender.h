#pragma once

#include "reports/TMemoryReportManager.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TBillsRecord;
class TDealPaymentData;
class TPhaseData;
class TProjectData;
class TndDataRecord;

// The stage values of one bill that the chapter gathers read.
struct TChapterStageValues {
    double GatherQuantity = 0, GatherTotalPrice = 0;
    double EndGatherQuantity = 0, EndGatherTotalPrice = 0;
    double PreGatherQuantity = 0, PreGatherTotalPrice = 0;
    double DealQuantity = 0;
    // The changes to the period's end: the quantity change and the amount of
    // every change, of quantity and of unit price.
    double EndQcQuantity = 0, EndChangeTotalPrice = 0;
};

// A payment item of a tender with its amounts in the period read: in the
// period (Cur), cumulative (End) and before it (Pre).
struct TChapterPayItem {
    int ID = 0;
    QString Name;
    bool IsMinus = false;
    int CalcType = 0; // 1: the result item
    bool IsCompletion = false; // its formula is the completion, bqwc
    bool PaysAdvance = false; // an addition whose formula is the commencement advance, kgyfk
    bool RecoversAdvance = false; // a deduction whose formula or limit reads kgyfk
    bool RetainsCompletion = false; // a deduction of a share of bqwc, no advance read
    bool HasRow = false;
    double Cur = 0, End = 0, Pre = 0;
};

// A payment item of the tender's list as the gathers read it, without the
// amounts of a period.
TChapterPayItem PayItemOf(const TDealPaymentData& data, const TndDataRecord& record);

// The part a payment item plays, whatever the user called it: the completion
// of the bills (formula bqwc), the payable (the result item, CalcType 1), the
// commencement advance paid and its recovery, and the retention (the quality
// guarantee) kept back from the completion. The default items play them as
// "本期完成清单金额", "本期应付金额", "开工预付款", "扣回开工预付款" and
// "质量保证金".
enum class TPayRole { None, Completion, Payable, Advance, AdvanceRecovery, Retention };
bool PlaysRole(const TChapterPayItem& item, TPayRole role);
// The first item that plays the role; nullptr without one.
const TChapterPayItem* RoleItem(const std::vector<TChapterPayItem>& items, TPayRole role);

// The payment items the chapter gathers pick out by name.
inline const QString kCompleted = QStringLiteral("本期完成计量");
inline const QString kPayable = QStringLiteral("本期应付");
inline const QString kPaid = QStringLiteral("本期实付");

// One selected tender of a multi-tender chapter gather, obtained through the
// manager: the tender open in the program with its ID as it stands, else its
// file opened lightly and freed with this object (also after an error). The
// period read is the open tender's viewed one; for a tender opened here, its
// last period at its latest audit round, through a period object of its own.
class TChapterGatherTender
{
public:
    // An entry the tender list does not know is refused with EQmError.
    TChapterGatherTender(TMemoryReportManager& manager, const TSelectProject& entry);
    ~TChapterGatherTender();
    TChapterGatherTender(const TChapterGatherTender&) = delete;
    TChapterGatherTender& operator=(const TChapterGatherTender&) = delete;

    TProjectData& Tender() const { return *m_opened.Tender; }
    // The name in the tender list.
    const QString& Name() const { return m_name; }

    // The leaf bills with a bill code, each with its stage values (nullptr
    // when the period has none for it): the open tender's measurement tree in
    // tree order, else the ledger records in record order.
    using BillVisit = std::function<void(const TBillsRecord&, const TChapterStageValues*)>;
    void ForEachBill(const BillVisit& visit);
    // The payment items in record order with their rows of the period read.
    std::vector<TChapterPayItem> PayItems();

private:
    TPhaseData* period();
    void readStageTable();

    TMemoryReportManager::OpenedTender m_opened;
    QString m_name;
    std::unique_ptr<TPhaseData> m_lastPeriod;
    bool m_periodTried = false;
    QHash<int, TChapterStageValues> m_stage;
};

// Names that compare without regard to letter case.
bool SameName(const QString& a, const QString& b);

// The completion and the payable item of a tender: the first item of the
// name the gathers pick out ("本期完成计量", "本期应付"), else the item that
// plays the part (the default items "本期完成清单金额", formula bqwc, and
// "本期应付金额", the result item); nullptr without one.
const TChapterPayItem* CompletionItem(const std::vector<TChapterPayItem>& items);
const TChapterPayItem* PayableItem(const std::vector<TChapterPayItem>& items);
// Ratio × 100, 0 when the divisor is 0.
double PercentOf(double part, double whole);
