#pragma once

#include "project/records/LedgerTemplateItems.h"
#include "reports/TMemoryReportManager.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TBillsData;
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

// Where the ledger counts a leaf among the chapters of the bill of
// quantities: in the chapter item it stands under ("第200章 路基" holds
// chapter 2), in none of them when it stands under one of the template's
// items outside the chapters (daywork, provisional sums, price adjustment,
// claims and the other top-level items of fixed ID), or under no chapter
// item, where its bill code decides.
struct TLedgerChapter {
    bool Counted = true; // false: outside the chapters
    int Number = 0; // 1..9 the chapter item's; 0 under none
};
// The chapter a work item's name makes it is ChapterOfItemName of the
// ledger template's items.
TLedgerChapter LedgerChapterOf(const TBillsData& ledger, const TBillsRecord& leaf);

// The sort key of a leaf among its chapter's bills: of its bill code, else
// of its work-item code; never empty, so that it sorts after its chapter's
// own row.
QString LeafSortKey(const TBillsRecord& leaf);

// The figures of one of the ledger's items at the period read: its contract
// amount and its stage values (all 0 without them).
struct TChapterItemFigures {
    double TotalPrice = 0;
    TChapterStageValues Stage;
};

// The part a payment item plays, whatever the user called it: the completion
// of the bills (formula bqwc), the payable (the result item, CalcType 1), the
// commencement advance paid (an addition whose formula or limit reads kgyfk)
// and its recovery (a deduction reading kgyfk), and the retention (the
// quality guarantee) kept back from the completion (a deduction of a share
// of bqwc that reads no advance). The default items play them as
// "本期完成清单金额", "本期应付金额", "开工预付款", "扣回开工预付款" and
// "质量保证金".
enum class TPayRole { None, Completion, Payable, Advance, AdvanceRecovery, Retention };

// A payment item of a tender with its amounts in the period read: in the
// period (Cur), cumulative (End) and before it (Pre).
struct TChapterPayItem {
    int ID = 0;
    QString Name;
    bool IsMinus = false;
    int CalcType = 0; // 1: the result item
    // The part the item plays. A default item (PreDefined, named as in the
    // default items) plays the part of its default definition, also after
    // an amount typed into it has replaced its formula; any other item the
    // part its formula and limit give it.
    TPayRole Role = TPayRole::None;
    bool RoleByDefinition = false; // Role is that of a default item
    bool HasRow = false;
    double Cur = 0, End = 0, Pre = 0;
};

// The part a payment item of this kind, formula and limit plays.
TPayRole PayRoleOf(int calcType, bool isMinus, const QString& formula, const QString& limit);

// The payment items of the tender's list in record order with their parts,
// without the amounts of a period. The default items are those of the
// program folder's "DealPayment.txt"; without that file every item plays the
// part of its formula.
std::vector<TChapterPayItem> PayItemsOf(const TDealPaymentData& data);

bool PlaysRole(const TChapterPayItem& item, TPayRole role);
// The item that plays a part of one item (completion, payable, retention):
// the first default item of that part, else the first item whose formula
// gives it; nullptr without one.
const TChapterPayItem* RoleItem(const std::vector<TChapterPayItem>& items, TPayRole role);
// Every item that plays the part: for the advance and its recovery every
// item reading kgyfk (an advance paid or recovered in parts), for the parts
// of one item that item.
std::vector<const TChapterPayItem*> RoleItems(const std::vector<TChapterPayItem>& items, TPayRole role);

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

    // The leaves the chapters count, each with its stage values (nullptr
    // when the period has none for it) and its ledger chapter (1..9; 0 when
    // it stands under no chapter item and its bill code decides): the bills,
    // and the leaves without a bill code that have a figure; never a leaf
    // outside the chapters. The open tender's measurement tree in tree
    // order, else the ledger records in record order.
    using BillVisit = std::function<void(const TBillsRecord&, const TChapterStageValues*, int chapter)>;
    void ForEachBill(const BillVisit& visit);
    // The figures of the ledger template's item of this ID (a fixed ID
    // below 100); all 0 when the ledger has none, or holds a chapter item
    // under that ID.
    TChapterItemFigures LedgerItem(int id);
    // The payment items in record order with their rows of the period read.
    std::vector<TChapterPayItem> PayItems();
    // The changes to the end of the period read, of quantity and of unit
    // price, over the items that make the ledger's total (TBillsData::
    // LedgerTotal): the period's stage figures the period's certificate
    // prints, never the ledger's changes to date, which are the latest
    // round's. 0 without a period.
    double ChangeToPeriodEnd();

    // The period and audit round the bills and payment items are read at:
    // the open tender's viewed ones, else the last period at its latest
    // round; period 0 without a period.
    struct TReadAt {
        int Period = 0;
        int Stage = 0;
    };
    TReadAt ReadAt();
    // Tells the manager that the figures of this tender are of ReadAt, so
    // that the head of the form names that period and round. Reading the
    // bills or the payment items does it.
    void NotePeriodRead();
    // Tells the manager that nothing of this tender's periods is on the
    // form (a list of the open tender's measured bills only).
    void NoteNothingRead();

private:
    TPhaseData* period();
    void readStageTable();
    // The stage values of a ledger node in the period read; all 0 without.
    TChapterStageValues stageOf(int id);

    TMemoryReportManager::OpenedTender m_opened;
    QString m_name;
    std::unique_ptr<TPhaseData> m_lastPeriod;
    bool m_periodTried = false;
    bool m_periodNoted = false;
    TMemoryReportManager& m_manager;
    QHash<int, TChapterStageValues> m_stage;
};

// Names that compare without regard to letter case.
bool SameName(const QString& a, const QString& b);

// The completion and the payable item of a tender, the same item on every
// form: the first item of exactly the name the gathers pick out
// ("本期完成计量", "本期应付", in any case), else the item that plays the
// part (RoleItem); nullptr without one. A name that merely holds those words
// does not make an item the completion or the payable.
const TChapterPayItem* CompletionItem(const std::vector<TChapterPayItem>& items);
const TChapterPayItem* PayableItem(const std::vector<TChapterPayItem>& items);
// Ratio × 100, 0 when the divisor is 0.
double PercentOf(double part, double whole);
