/*
 * Turns a finished build into table rows. The four writers only read the build's chapters, bills
 * and pay items and append to the report tables held by the class, so the build must be complete
 * before any of them runs. Sums arrive ready made; what is worked out here is limited to
 * percentages, the amounts with change, the closing pay lines and the serial numbers. None of the
 * writers empties its table first, so a second run without a reset would add the rows again. Row
 * order in the tables is simply the order of the Append calls.
 */
#include "reports/memory/TrmFenwyCustomizedData.h"

#include "dataset/TndDataSet.h"
#include "reports/memory/ChapterGatherTender.h"
#include "reports/memory/TReportTable.h"
#include "reports/memory/TrmFenwyCustomizedBuild.h"

#include <optional>

// The rows of the tables of customised set one, written from a finished
// build.

namespace
{

// Shared by the chapter and total rows of m_custom2, m_custom3 and m_customProj, so a field name
// altered here has to be altered in all three tables.
void writeChapterAmounts(TReportRowWriter& row, const fenwy::ChapterSums& sums)
{
    row.Float("TotalPrice", sums.TotalPrice);
    row.Float("CurGatherTotalPrice", sums.CurGatherTotalPrice);
    row.Float("EndGatherTotalPrice", sums.EndGatherTotalPrice);
}

// The change of a chapter and its amount with the change.
void writeChangeAmounts(TReportRowWriter& row, const fenwy::ChapterSums& sums)
{
    row.Float("CTotalPrice", sums.ChangeTotalPrice);
    // The change carries its own sign: a total of 1000 with a change of -50 gives 950 here and -50
    // in CTotalPrice.
    row.Float("GTotalPrice", sums.TotalPrice + sums.ChangeTotalPrice);
}

} // namespace

// Writes the chapters first, then the totals, the pay items and the two closing lines. Unlike the
// bill lists below, it keeps chapters without bills, so they still get their line.
void TrmFenwyCustomizedData::writeSummary(const Build& build)
{
    TReportTable& t = *m_custom2;
    for (const fenwy::TGclChapter& chapter : build.Chapters()) {
        TReportRowWriter row(t, t.Append());
        // The chapter number is shown as its hundred: chapter 3 becomes 300. The rows after the
        // chapters leave this field unset.
        row.Int("Chapter", chapter.Number * 100);
        row.Text("Name", chapter.Name);
        writeChapterAmounts(row, chapter.Sum);
        writeChangeAmounts(row, chapter.Sum);
        row.Float("PreGatherTotalPrice", chapter.Sum.PreGatherTotalPrice);
        row.Float("Percent", PercentOf(chapter.Sum.EndGatherTotalPrice, chapter.Sum.TotalPrice));
    }
    const fenwy::ChapterSums& total = build.Chapter20().Sum;
    // The same total is written twice in a row, first under the name the build gives it and then
    // as the subtotal that the following pay lines build upon.
    for (const QString& name : { build.Chapter20().Name, QStringLiteral("小  计") }) {
        TReportRowWriter row(t, t.Append());
        row.Text("Name", name);
        writeChapterAmounts(row, total);
        writeChangeAmounts(row, total);
        row.Float("PreGatherTotalPrice", total.PreGatherTotalPrice);
        row.Float("Percent", PercentOf(total.EndGatherTotalPrice, total.TotalPrice));
    }
    // These three lines carry a name only; no amount is set for them, and none enters the sums
    // below.
    for (const char* name : { "价格调整", "违约罚金", "迟付款利息" })
        TReportRowWriter(t, t.Append()).Text("Name", QString::fromUtf8(name));
    // Pay lines fill only the current, end and previous amounts; the contract amount, change and
    // percentage have no meaning for them and stay unset. The argument order is cur, end, pre,
    // which the compiler cannot check as all three are doubles.
    const auto payRow = [&t](const QString& name, double cur, double end, double pre) {
        TReportRowWriter row(t, t.Append());
        row.Text("Name", name);
        row.Float("EndGatherTotalPrice", end);
        row.Float("PreGatherTotalPrice", pre);
        row.Float("CurGatherTotalPrice", cur);
    };
    for (const fenwy::TPayNode& item : build.Additions)
        payRow(item.Name, item.Cur, item.End, item.Pre);
    const fenwy::TPayNode& plus = build.AdditionSum;
    // Completed work plus all additions. With 1000 completed in the period and additions of 50 the
    // current amount is 1050.
    payRow(QStringLiteral("合  计"), total.CurGatherTotalPrice + plus.Cur, total.EndGatherTotalPrice + plus.End,
        total.PreGatherTotalPrice + plus.Pre);
    for (const fenwy::TPayNode& item : build.Deductions)
        payRow(item.Name, item.Cur, item.End, item.Pre);
    const fenwy::TPayNode& minus = build.DeductionSum;
    // The amount to pay takes the deductions off the line above: 1000 + 50 - 80 gives 970.
    // Deductions are held as positive amounts in the build and are subtracted only here.
    payRow(QStringLiteral("支  付"), total.CurGatherTotalPrice + plus.Cur - minus.Cur,
        total.EndGatherTotalPrice + plus.End - minus.End, total.PreGatherTotalPrice + plus.Pre - minus.Pre);
}

// InnerPartID orders the rows inside a chapter: 1 for the heading, 2 for the bills, 3 for the
// subtotal. Together with ChapterID it tells the parts apart, so both are set on every row.
void TrmFenwyCustomizedData::writeBillsByChapter(const Build& build)
{
    TReportTable& t = *m_custom3;
    const auto totalRow = [&t](int chapterID, const QString& name, const fenwy::ChapterSums& sums) {
        TReportRowWriter row(t, t.Append());
        row.Int("ChapterID", chapterID);
        row.Int("InnerPartID", 3);
        row.Text("Name", name);
        writeChapterAmounts(row, sums);
        row.Float("PreGatherTotalPrice", sums.PreGatherTotalPrice);
        row.Float("Percent", PercentOf(sums.EndGatherTotalPrice, sums.TotalPrice));
    };
    for (const fenwy::TGclChapter& chapter : build.Chapters()) {
        // A chapter without bills gets neither heading nor subtotal.
        if (chapter.Nodes.empty())
            continue;
        TReportRowWriter header(t, t.Append());
        header.Int("ChapterID", chapter.Number);
        header.Int("InnerPartID", 1);
        header.Text("B_Code", chapter.CodeText);
        header.Text("Name", chapter.Name);
        // The nodes are sorted for output by the build; the order in chapter.Nodes itself is not
        // relied upon.
        for (const fenwy::TGclNode* node : Build::SortedNodes(chapter)) {
            TReportRowWriter row(t, t.Append());
            row.Int("ChapterID", chapter.Number);
            row.Int("InnerPartID", 2);
            row.Text("IndexCode", node->IndexCode);
            row.Text("Code", node->WorkItem.Code());
            row.Text("B_Code", node->B_Code);
            row.Text("Name", node->Name);
            row.Text("Units", node->Units);
            row.Float("Price", node->Price);
            row.Float("Quantity", node->Sum.Quantity);
            row.Float("TotalPrice", node->Sum.TotalPrice);
            row.Float("PreGatherQuantity", node->PreGatherQuantity);
            row.Float("PreGatherTotalPrice", node->PreGatherTotalPrice);
            row.Float("EndGatherQuantity", node->Sum.EndGatherQuantity);
            row.Float("EndGatherTotalPrice", node->Sum.EndGatherTotalPrice);
            row.Float("CurGatherQuantity", node->Sum.CurGatherQuantity);
            row.Float("CurGatherTotalPrice", node->Sum.CurGatherTotalPrice);
            row.Float("Percent", PercentOf(node->Sum.EndGatherTotalPrice, node->Sum.TotalPrice));
        }
        totalRow(chapter.Number, QStringLiteral("%1  小计").arg(chapter.CodeText), chapter.Sum);
    }
    // ChapterID 20 puts the grand total behind every chapter, even behind 19, the number
    // ChapterOfCode gives to a code of no chapter.
    totalRow(20, QStringLiteral("第100章～第900章  合计"), build.Chapter20().Sum);
}

// Repeats the whole bill list once for each tender: 3 tenders and 40 bills give 120 bill rows, as
// a bill is not skipped where a tender has no share in it. With chapter rows each chapter gets a
// heading and a subtotal; without them the rows are numbered instead.
void TrmFenwyCustomizedData::writePerTender(const Build& build, bool withChapterRows)
{
    TReportTable& t = *m_customProj;
    // The index i is the tender's place in the build and is used for TenderNames, chapter.Tender,
    // node->Tender and node->TenderWorkItem alike, so these must keep the same order and length.
    // It is also written as ProjectID.
    for (int i = 0; i < static_cast<int>(build.TenderNames.size()); ++i) {
        int serialNo = 0;
        // Starts a row with the fields that every row of this table needs. All rows have to go
        // through here, since the serial number is counted here too.
        const auto begin = [&](int chapterID, int innerPart) {
            TReportRowWriter row(t, t.Append());
            row.Int("ProjectID", i);
            row.Text("ProjectName", build.TenderNames[i]);
            row.Int("ChapterID", chapterID);
            row.Int("InnerPartID", innerPart);
            // The count starts again at 1 for each tender and runs on across chapters. The closing
            // total passes through here as well, so after 40 bills it takes number 41.
            if (!withChapterRows)
                row.Int("SerialNo", ++serialNo);
            return row;
        };
        // Plain field names hold the sums over all tenders, those with the prefix P_ the share of
        // tender i. Each percentage is taken within its own side: P_EndPercent compares the
        // tender's gathered amount with the tender's total, not with the common one.
        const auto totalRow = [&](int chapterID, const QString& name, const fenwy::TGclChapter& chapter) {
            TReportRowWriter row = begin(chapterID, 3);
            row.Text("Name", name);
            writeChapterAmounts(row, chapter.Sum);
            const fenwy::ChapterSums& own = chapter.Tender[i];
            row.Float("P_TotalPrice", own.TotalPrice);
            row.Float("P_CurGatherTotalPrice", own.CurGatherTotalPrice);
            row.Float("P_EndGatherTotalPrice", own.EndGatherTotalPrice);
            row.Float("CurPercent", PercentOf(chapter.Sum.CurGatherTotalPrice, chapter.Sum.TotalPrice));
            row.Float("EndPercent", PercentOf(chapter.Sum.EndGatherTotalPrice, chapter.Sum.TotalPrice));
            row.Float("P_CurPercent", PercentOf(own.CurGatherTotalPrice, own.TotalPrice));
            row.Float("P_EndPercent", PercentOf(own.EndGatherTotalPrice, own.TotalPrice));
        };
        for (const fenwy::TGclChapter& chapter : build.Chapters()) {
            if (chapter.Nodes.empty())
                continue;
            if (withChapterRows) {
                TReportRowWriter header = begin(chapter.Number, 1);
                header.Text("B_Code", chapter.CodeText);
                header.Text("Name", chapter.Name);
            }
            for (const fenwy::TGclNode* node : Build::SortedNodes(chapter)) {
                TReportRowWriter row = begin(chapter.Number, 2);
                row.Text("IndexCode", node->IndexCode);
                // The work item code comes from this tender, whereas the bill's code, name, units
                // and price are common to all tenders.
                row.Text("Code", node->TenderWorkItem[i].Code());
                row.Text("B_Code", node->B_Code);
                row.Text("Name", node->Name);
                row.Text("Units", node->Units);
                row.Float("Price", node->Price);
                row.Float("Quantity", node->Sum.Quantity);
                row.Float("TotalPrice", node->Sum.TotalPrice);
                row.Float("CurGatherQuantity", node->Sum.CurGatherQuantity);
                row.Float("CurGatherTotalPrice", node->Sum.CurGatherTotalPrice);
                row.Float("EndGatherQuantity", node->Sum.EndGatherQuantity);
                row.Float("EndGatherTotalPrice", node->Sum.EndGatherTotalPrice);
                // The tender's own figures beside the sums over all tenders.
                const fenwy::Amounts& own = node->Tender[i];
                row.Float("P_Quantity", own.Quantity);
                row.Float("P_TotalPrice", own.TotalPrice);
                row.Float("P_CurPercent", PercentOf(own.CurGatherTotalPrice, own.TotalPrice));
                row.Float("P_EndPercent", PercentOf(own.EndGatherTotalPrice, own.TotalPrice));
                row.Float("P_CurGatherQuantity", own.CurGatherQuantity);
                row.Float("P_CurGatherTotalPrice", own.CurGatherTotalPrice);
                row.Float("P_EndGatherQuantity", own.EndGatherQuantity);
                row.Float("P_EndGatherTotalPrice", own.EndGatherTotalPrice);
                row.Float("CurPercent", PercentOf(node->Sum.CurGatherTotalPrice, node->Sum.TotalPrice));
                row.Float("EndPercent", PercentOf(node->Sum.EndGatherTotalPrice, node->Sum.TotalPrice));
                // The deal quantities of the period are filled only in the form with chapter rows.
                if (withChapterRows) {
                    row.Float("P_CurDealQuantity", own.CurDealQuantity);
                    row.Float("CurDealQuantity", node->Sum.CurDealQuantity);
                }
            }
            if (withChapterRows)
                totalRow(chapter.Number, QStringLiteral("%1  小计").arg(chapter.CodeText), chapter);
        }
        totalRow(20, QStringLiteral("第100章至第900章  合计"), build.Chapter20());
    }
}

// Fills two tables: m_customCS1 with additions on the left and deductions on the right of the same
// records, and m_customCS2 with a single record of totals.
void TrmFenwyCustomizedData::writePayments(const Build& build)
{
    TReportTable& plus = *m_customCS1;
    // The left side's records are remembered in order so that the deductions can be put beside
    // them afterwards.
    std::vector<TndDataRecord*> rows;
    // An empty amount leaves the field unset, which differs from writing 0.
    const auto addRow = [&](const QString& name, std::optional<double> amount) {
        TndDataRecord* record = plus.Append();
        rows.push_back(record);
        TReportRowWriter row(plus, record);
        row.Text("PulsPayName", name);
        if (amount)
            row.Float("PulsPayTotalPrice", *amount);
    };
    addRow(QStringLiteral("本期完成金额"), build.Completed.Cur);
    for (const fenwy::TPayNode& item : build.Additions)
        addRow(item.Name, item.Cur);
    addRow(QStringLiteral("迟付款利息"), std::nullopt);
    for (size_t k = 0; k < build.Deductions.size(); ++k) {
        // Deduction k shares the record of left row k, and new records are added only once the
        // left side is used up. With 3 additions the left side has 5 rows, so a sixth deduction
        // opens a record of its own with an empty left half.
        TReportRowWriter row(plus, k < rows.size() ? rows[k] : plus.Append());
        row.Text("MinusPayName", build.Deductions[k].Name);
        row.Float("MinusPayTotalPrice", build.Deductions[k].Cur);
    }
    TReportRowWriter summary(*m_customCS2, m_customCS2->Append());
    summary.Float("DealTotalPrice", build.ContractTotal);
    summary.Float("EndCompleteTotalPrice", build.Completed.End);
    summary.Float("PreCompleteTotalPrice", build.Completed.Pre);
    summary.Float("CurPayTotalPrice", build.Payable.Cur);
}
