/*
 * Fills one of two summary tables for a selection of tenders, chosen by Kind. For kind 0,
 * buildChapters has gatherChapters add each tender's ledger leaves to nine chapter rows and derive
 * compute the last three, then writes the rows once the sums over all tenders are complete. For
 * other kinds, buildClasses reads no ledger: it takes names and amounts from the rows FindListRow
 * returns and groups them by top folder. Kind must be set before the list overload of GetDataSet
 * runs.
 */
#include "reports/memory/TrmZivuveCustomized1Data.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndIDTree.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "project/manager/TProjectManagerData.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TProgramContext.h"
#include "project/tender/TProjectData.h"
#include "reports/memory/ChapterGatherTender.h"
#include "reports/memory/ReportFieldTypes.h"
#include "reports/memory/ReportTenderParts.h"
#include "reports/memory/TReportTable.h"
#include "reports/memory/TrmFenwyCustomizedData.h"

#include <array>

namespace
{

// clang-format off
const TReportField kCustom1[] = {
    { "ProjectID", kInt }, { "ProjectName", kWide, 255 }, { "SerialNo", kInt }, { "ChapterID", kWide, 255 },
    { "ChapterName", kWide, 255 }, { "P_TotalPrice", kFloat }, { "P_AddQcTotalPrice", kFloat },
    { "P_AddGatherTotalPrice", kFloat }, { "P_Percent", kFloat }, { "TotalPrice", kFloat },
    { "AddQcTotalPrice", kFloat }, { "AddGatherTotalPrice", kFloat }, { "Percent", kFloat } };
const TReportField kCustom2[] = {
    { "ClassID", kInt }, { "SerialNo", kFloat }, { "ClassName", kWide, 255 }, { "TenderName", kWide, 255 },
    { "TotalPrice", kFloat }, { "EndGatherTotalPrice", kFloat }, { "Percent", kFloat } };

// The twelve rows: chapter code and name; rows 1 to 9 are chapters 100 to 900.
const std::array<std::pair<const char*, const char*>, 12> kRows = { {
    { "100", "总则" }, { "200", "路基" }, { "300", "路面" }, { "400", "桥梁、涵洞" }, { "500", "隧道" },
    { "600", "安全设施及预埋管线" }, { "700", "绿化及环境保护" }, { "800", "机电工程" }, { "900", "房建" },
    { "", "100章至900章清单合计 A" }, { "", "暂列金额 B=A*10%" }, { "", "投标价 C=A+B" } } };
// clang-format on

// Contract, change and completed amounts.
struct Amounts {
    double Total = 0, Qc = 0, Gather = 0;
    void add(const Amounts& other)
    {
        Total += other.Total;
        Qc += other.Qc;
        Gather += other.Gather;
    }
    Amounts times(double factor) const { return { Total * factor, Qc * factor, Gather * factor }; }
    // The base is contract plus change: with Total 900, Qc 100 and Gather 500, PercentOf gets 500
    // and 1000.
    double percent() const { return PercentOf(Gather, Total + Qc); }
};

// One tender's twelve rows (rows 10 to 12 derived).
struct TProjectChapterGcl {
    QString Name;
    std::array<Amounts, 12> Rows {};
    // Reads rows 0 to 8 and overwrites 9 to 11, so it must run after the chapters are gathered;
    // running it again changes nothing. Chapters totalling 1000 give 1000, 100 and 1100.
    void derive()
    {
        Amounts a;
        for (int i = 0; i < 9; ++i)
            a.add(Rows[i]);
        Rows[9] = a;
        Rows[10] = a.times(0.1);
        Rows[11] = a;
        Rows[11].add(Rows[10]);
    }
};

// The chapter row (0 for 100 … 8 for 900) a ledger leaf counts in: that of
// the chapter item it stands under, else that of its bill code; -1 for a
// leaf outside the chapters (daywork and the template's other items) or of
// no chapter.
int chapterRowOf(const TBillsData& ledger, const TBillsRecord& leaf)
{
    // Counted is tested before the bill code is looked at, so a leaf outside the chapters is not
    // pulled into one by its code.
    const TLedgerChapter chapter = LedgerChapterOf(ledger, leaf);
    if (!chapter.Counted)
        return -1;
    const int number
        = chapter.Number != 0 ? chapter.Number : TrmFenwyCustomizedData::ChapterOfCode(TextOf(leaf.B_Code()).trimmed());
    // Numbers 1 to 9 become indexes 0 to 8: chapter 2 gives 1, while 0 or 10 gives -1 and the leaf
    // is left out of the sums.
    return number >= 1 && number <= 9 ? number - 1 : -1;
}

// Adds every leaf of the tender's ledger to its chapter row. A leaf without
// a bill code counts in the chapter it stands under; one without a figure
// adds nothing.
void gatherChapters(TProjectData& tender, TProjectChapterGcl& into)
{
    const TLedgerModules* ledger = TLedgerModules::Of(tender);
    TCompileBillsIDTree* tree = CompileTreeOf(tender);
    // The rows then stay at 0, and buildChapters still writes twelve rows for the tender.
    if (!ledger || !tree)
        return;
    ForEachLeaf(*tree, [&](TndIDTreeNode* node) {
        const TBillsRecord* bills = BillsRecordOf(node);
        const int row = bills ? chapterRowOf(ledger->BillsData(), *bills) : -1;
        if (row >= 0)
            into.Rows[row].add({ FloatOf(bills->TotalPrice()), FloatOf(bills->AddQcTotalPrice()),
                FloatOf(bills->AddGatherTotalPrice()) });
    });
}

} // namespace

TrmZivuveCustomized1Data::TrmZivuveCustomized1Data(TMemoryReportManager& manager)
    : m_manager(manager)
    , m_custom1(std::make_unique<TReportTable>(QStringLiteral("cdsCustom1"), kCustom1))
    , m_custom2(std::make_unique<TReportTable>(QStringLiteral("cdsCustom2"), kCustom2))
{
    // Without a program context the default finds no row and GetProjectManagerData is not called.
    // A replacement should also return nullopt for an unknown ID, since buildClasses ends its
    // climb on that.
    FindListRow = [](int id) -> std::optional<TTenderListRow> {
        return ProgramContext() != nullptr ? GetProjectManagerData().GetRow(id) : std::nullopt;
    };
}

TrmZivuveCustomized1Data::~TrmZivuveCustomized1Data() = default;

TndDataSet* TrmZivuveCustomized1Data::GetDataSet(const TMemoryReportRequest& request)
{
    // Kind is a member, so a request without arguments runs with the value left by the caller or
    // an earlier request.
    if (!request.Args.isEmpty())
        Kind = request.Args[0];
    return GetDataSet(request.Selection);
}

TndDataSet* TrmZivuveCustomized1Data::GetDataSet(const QList<const TSelectProject*>& tenders)
{
    m_custom1->Reset();
    m_custom2->Reset();
    if (Kind == 0) {
        buildChapters(tenders);
        m_custom1->SetIndexFieldNames(QStringLiteral("ProjectID;SerialNo"));
        return &m_custom1->DataSet();
    }
    buildClasses(tenders);
    return &m_custom2->DataSet();
}

void TrmZivuveCustomized1Data::buildChapters(const QList<const TSelectProject*>& tenders)
{
    // Two passes are needed: each row also shows the sums over all tenders, known only after the
    // last one is gathered. Three tenders give 36 rows, an empty selection none.
    std::vector<TProjectChapterGcl> gathered;
    TProjectChapterGcl all { QStringLiteral("合计") };
    for (const TSelectProject* entry : tenders) {
        TChapterGatherTender tender(m_manager, *entry);
        TProjectChapterGcl own { tender.Name() };
        gatherChapters(tender.Tender(), own);
        for (int i = 0; i < 9; ++i)
            all.Rows[i].add(own.Rows[i]);
        own.derive();
        gathered.push_back(own);
    }
    all.derive();
    for (size_t i = 0; i < gathered.size(); ++i) {
        for (int r = 0; r < 12; ++r) {
            TReportRowWriter row(*m_custom1, m_custom1->Append());
            const Amounts& own = gathered[i].Rows[r];
            const Amounts& sum = all.Rows[r];
            // This is the tender's place in the selection, not its own ID, so the index set in
            // GetDataSet keeps the selection order.
            row.Int("ProjectID", static_cast<int>(i));
            row.Text("ProjectName", gathered[i].Name);
            row.Int("SerialNo", r + 1);
            row.Text("ChapterID", QLatin1String(kRows[r].first));
            row.Text("ChapterName", QString::fromUtf8(kRows[r].second));
            row.Float("P_TotalPrice", own.Total);
            row.Float("P_AddQcTotalPrice", own.Qc);
            row.Float("P_AddGatherTotalPrice", own.Gather);
            row.Float("P_Percent", own.percent());
            row.Float("TotalPrice", sum.Total);
            row.Float("AddQcTotalPrice", sum.Qc);
            row.Float("AddGatherTotalPrice", sum.Gather);
            row.Float("Percent", sum.percent());
        }
    }
}

void TrmZivuveCustomized1Data::buildClasses(const QList<const TSelectProject*>& tenders)
{
    struct TTender {
        QString Name;
        double DealTotalPrice = 0, EndTotalPrice = 0;
    };
    struct TTenderClass {
        QString Name;
        std::vector<TTender> Tenders;
    };
    std::vector<TTenderClass> classes;
    for (const TSelectProject* entry : tenders) {
        // With FindListRow unset or the ID unknown, the tender still gets a line, with no name,
        // zero amounts and the group of the empty name.
        const std::optional<TTenderListRow> row = FindListRow ? FindListRow(entry->ProjectID) : std::nullopt;
        QString group;
        if (row) {
            TTenderListRow top = *row;
            // Climb to the top-level folder; a row of no known parent is at the top.
            for (int guard = 0; guard < 1000; ++guard) {
                // A tender in folder F2 inside folder F1 ends at F1; one without a parent forms a
                // group under its own name. A row that is its own parent stops the climb, and the
                // step limit ends a longer cycle.
                const std::optional<TTenderListRow> parent = FindListRow(top.ParentID);
                if (!parent || parent->ID == top.ID)
                    break;
                top = *parent;
            }
            group = top.Name;
        }
        // Groups are matched by folder name through SameName, not by ID, and stand in the order in
        // which the selection first reaches them.
        auto found = std::find_if(
            classes.begin(), classes.end(), [&group](const TTenderClass& c) { return SameName(c.Name, group); });
        if (found == classes.end())
            found = classes.insert(classes.end(), { group, {} });
        found->Tenders.push_back(
            { row ? row->Name : QString(), row ? row->DealTotalPrice : 0.0, row ? row->EndTotalPrice : 0.0 });
    }
    // Runs on across groups and skips subtotals: groups of two and one tenders are numbered 1, 2
    // and 3.
    int serialNo = 1;
    TReportTable& t = *m_custom2;
    for (size_t g = 0; g < classes.size(); ++g) {
        double total = 0, end = 0;
        for (const TTender& tender : classes[g].Tenders) {
            TReportRowWriter row(t, t.Append());
            row.Int("ClassID", static_cast<int>(g));
            row.Float("SerialNo", serialNo++);
            row.Text("ClassName", classes[g].Name);
            row.Text("TenderName", tender.Name);
            row.Float("TotalPrice", tender.DealTotalPrice);
            row.Float("EndGatherTotalPrice", tender.EndTotalPrice);
            row.Float("Percent", PercentOf(tender.EndTotalPrice, tender.DealTotalPrice));
            total += tender.DealTotalPrice;
            end += tender.EndTotalPrice;
        }
        TReportRowWriter row(t, t.Append());
        row.Int("ClassID", static_cast<int>(g));
        row.Text("ClassName", QStringLiteral("小计"));
        row.Float("TotalPrice", total);
        row.Float("EndGatherTotalPrice", end);
        // Taken from the summed amounts, not averaged over the rows: 50 of 100 and 30 of 300 pass
        // 80 and 400 to PercentOf.
        row.Float("Percent", PercentOf(end, total));
    }
}
