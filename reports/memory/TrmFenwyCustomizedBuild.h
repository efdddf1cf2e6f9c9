#pragma once

// The working objects of one build of the chapter gather of customised set
// one: the nodes (one per distinct bill over the tenders), the chapters and
// the payment nodes. Private to TrmFenwyCustomizedData; its two sources
// share it.

#include "reports/memory/ReportTenderParts.h"
#include "reports/memory/TrmFenwyCustomizedData.h"

#include <QHash>
#include <QString>
#include <array>
#include <deque>
#include <vector>

class TBillsRecord;
class TChapterGatherTender;
struct TChapterPayItem;

namespace fenwy
{

// The values a bill carries into its node, summed and per tender.
struct Amounts {
    double Quantity = 0, TotalPrice = 0, CurGatherQuantity = 0, CurGatherTotalPrice = 0;
    double EndGatherQuantity = 0, EndGatherTotalPrice = 0, CurDealQuantity = 0;
};

struct TGclNode {
    QString B_Code, IndexCode, Name, Units;
    double Price = 0;
    int CalcType = 0;
    Amounts Sum;
    double PreGatherQuantity = 0, PreGatherTotalPrice = 0;
    // The change of the bill to the period's end, over the tenders.
    double ChangeTotalPrice = 0;
    std::vector<Amounts> Tender;
    // The work item its leaves stand under, over the tenders and per tender.
    TGatheredWorkItem WorkItem;
    std::vector<TGatheredWorkItem> TenderWorkItem;
};

struct ChapterSums {
    double TotalPrice = 0, CurGatherTotalPrice = 0, EndGatherTotalPrice = 0, PreGatherTotalPrice = 0;
    double ChangeTotalPrice = 0; // summed, not per tender
};

struct TGclChapter {
    int Number = 0;
    QString CodeText, Name;
    std::vector<TGclNode*> Nodes;
    ChapterSums Sum;
    std::vector<ChapterSums> Tender; // Pre stays 0 per tender
};

struct TPayNode {
    QString Name;
    double Cur = 0, End = 0, Pre = 0;
    void add(double cur, double end, double pre);
};

} // namespace fenwy

// The working objects of one build.
class TrmFenwyCustomizedData::Build
{
public:
    using Amounts = fenwy::Amounts;
    using TGclNode = fenwy::TGclNode;
    using ChapterSums = fenwy::ChapterSums;
    using TGclChapter = fenwy::TGclChapter;
    using TPayNode = fenwy::TPayNode;

    Build(int tenderCount, bool firstStyle);

    std::vector<QString> TenderNames;
    std::vector<TPayNode> Additions, Deductions;
    TPayNode AdditionSum, DeductionSum, Payable, Completed;
    double ContractTotal = 0;

    // Shared step B: the tender's leaves into the nodes of the chapters
    // they stand under in its ledger.
    void GatherBills(TChapterGatherTender& tender, int position);
    // Shared step C: the tender's payment items into the pay nodes.
    void GatherPayItems(TChapterGatherTender& tender);
    // Steps 3 and 4: the first style's amounts, then the chapter sums.
    void Sum();

    const std::array<TGclChapter, 9>& Chapters() const { return m_chapters; }
    const TGclChapter& Chapter19() const { return m_chapter19; }
    const TGclChapter& Chapter20() const { return m_chapter20; }

    // The nodes of a chapter ordered by their sort key (equal keys as met).
    static std::vector<const TGclNode*> SortedNodes(const TGclChapter& chapter);

private:
    static void addInto(Amounts& sum, const Amounts& add);
    static void addInto(ChapterSums& sum, double total, double cur, double end, double pre);
    static void addItem(const TChapterPayItem* item, TPayNode& node);
    static TPayNode sumOf(const std::vector<TPayNode>& list);
    // The node of a bill in a chapter of its ledger (0: its code decides).
    TGclNode& nodeOf(const TBillsRecord& bills, int ledgerChapter);
    void recomputeByPrice();

    int m_tenderCount;
    bool m_firstStyle;
    std::array<TGclChapter, 9> m_chapters;
    TGclChapter m_chapter19, m_chapter20;
    std::deque<TGclNode> m_nodes;
    QHash<QString, TGclNode*> m_index;
};
