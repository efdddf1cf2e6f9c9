/*
 * Puts the contract quantities of a gather file into the viewed stage. The three entry points
 * share one course: check that a stage is viewed, read the rows, pair them with leaf bills of the
 * tender, check the range of each figure, then hand the whole list to the tender's hooks in one
 * call. Rows of the ".sgf" form are paired by ID, and one mismatch stops the import; the other two
 * forms are paired by texts, and their unmatched rows are reported after the rest is stored.
 * Whatever throws or returns early does so ahead of that one call.
 */
#include "gather/subcontract/TstgSubGatherImporter.h"

#include "dataset/TndValue.h"
#include "exchange/excel/ExcelLedgerWriter.h"
#include "exchange/excel/TDetailExcelImport.h"
#include "gather/subcontract/TstgGclFailList.h"
#include "gather/subcontract/TstgSubGatherFileHelper.h"
#include "gather/subcontract/TstgSubTenderSource.h"
#include "measure/ledger/BillsSums.h"
#include "platform/QmError.h"
#include "platform/UserInteraction.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/ITenderDataHooks.h"
#include "project/tender/TProjectData.h"
#include "project/util/TLogUtils.h"

#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <array>

namespace
{

using Quantities = std::vector<std::pair<int, double>>;

QString textOf(const TndValue* value)
{
    return value && !value->IsNull() ? value->AsString() : QString();
}

// Serves as accessor and as guard: the entry points call it and drop the result, so that a missing
// stage is reported before a file is read.
ITenderDataHooks& hooksOf(TProjectData& tender)
{
    ITenderDataHooks* hooks = tender.DataHooks();
    if (!hooks || !hooks->HasViewedStage())
        throw EQmError(QStringLiteral("当前没有打开的计量期，无法导入分包汇总数据。"));
    return *hooks;
}

// The separator U+001F keeps the parts apart: number "1" with name "23" and number "12" with name
// "3" would otherwise both join to "123" and pass for the same bill.
QString keyOf(const QString& bCode, const QString& name, const QString& units)
{
    return bCode + QChar(0x1F) + name + QChar(0x1F) + units;
}

// The first leaf of the measurement tree for each number, name and unit.
QHash<QString, int> leavesByTexts(const TProjectData& tender)
{
    const TMeasureBillsIDTree& tree = TstgSubTenderSource::MeasureTreeOf(tender);
    QHash<QString, int> leaves;
    for (int i = 0; i < tree.GetCount(); ++i) {
        const auto* node = static_cast<const TBillsIDTreeNode*>(tree.GetItem(i));
        const TBillsRecord* bills = node->GetBillsRecord();
        // Parents and nodes without a record stay out of the table, so a row whose texts fit just
        // such a node ends up among the failures.
        if (node->GetHasChildren() || !bills)
            continue;
        const QString key = keyOf(textOf(bills->B_Code()), textOf(bills->Name()), textOf(bills->Units()));
        // Keeps the earliest leaf in tree order; a plain insert would replace its ID with that of
        // a later leaf having the same texts.
        if (!leaves.contains(key))
            leaves.insert(key, node->ID());
    }
    return leaves;
}

// The rows matched to leaves (with the row each came from), and the rest as
// failures.
Quantities matchRows(const TProjectData& tender, const std::vector<TstgGclSubGatherRow>& rows, TstgGclFailList& fails,
    std::vector<int>& fromRows)
{
    const QHash<QString, int> leaves = leavesByTexts(tender);
    Quantities quantities;
    for (const TstgGclSubGatherRow& row : rows) {
        // The keys are compared exactly, so a difference in letter case or a stray blank is enough
        // to make a row fail.
        const auto it = leaves.constFind(keyOf(row.B_Code, row.Name, row.Units));
        if (it == leaves.constEnd()) {
            fails.Add(row);
        } else {
            // quantities and fromRows grow together: entry i of one belongs to entry i of the
            // other, which the range check relies on to name the row.
            quantities.emplace_back(*it, row.DealQuantity);
            fromRows.push_back(row.Row);
        }
    }
    return quantities;
}

// Refuses, before anything is stored, a quantity the tender's digits cannot
// hold, alone or paid at its bill's price, naming the file, the row and the
// bill. fromRows: the row of each quantity in the file.
void refuseFiguresBeyondDigits(
    const TProjectData& tender, const Quantities& quantities, const std::vector<int>& fromRows, const QString& file)
{
    const RoundingDigits digits = LedgerDigits(tender);
    const TMeasureBillsIDTree& tree = TstgSubTenderSource::MeasureTreeOf(tender);
    for (size_t i = 0; i < quantities.size(); ++i) {
        const auto& [billsID, quantity] = quantities[i];
        const auto* node = static_cast<const TBillsIDTreeNode*>(tree.FindNode(billsID));
        const TBillsRecord* bills = node ? node->GetBillsRecord() : nullptr;
        // A bill without a price counts as price 0, which makes its amount 0 and leaves the
        // quantity as the figure that can be out of range.
        const double price = bills && !bills->Price()->IsNull() ? bills->Price()->AsFloat() : 0.0;
        // The amount is built from the rounded quantity. With two decimals for quantities and a
        // price of 10, 1.006 becomes 1.01, and the amount checked comes from 10.1, not from 10.06.
        const double rounded = RoundQuantity(digits, quantity);
        const TenderFigureValue figures[] = { { TenderFigure::Quantity, rounded },
            { TenderFigure::Amount, RoundTotalPrice(digits, price * rounded) } };
        if (const QString error = FigureRangeError(digits, figures); !error.isEmpty()) {
            // The row part stays empty when no row number is known, that is, when the entry is
            // absent or 0.
            const QString row
                = i < fromRows.size() && fromRows[i] > 0 ? QStringLiteral("第%1行").arg(fromRows[i]) : QString();
            // All five texts go into one arg call, which fills the places in a single pass; with
            // chained calls a "%2" inside a file or bill name would be taken for a place to fill.
            throw EQmError(QStringLiteral("“%1”%2（%3）：%4未导入任何数据，标段“%5”未作改变。")
                               .arg(QFileInfo(file).fileName(), row,
                                   bills ? BillNameInMessage(*bills) : QStringLiteral("ID: %1").arg(billsID), error,
                                   tender.Name()),
                QStringLiteral("%1: quantity of bill %2 out of range").arg(file).arg(billsID));
        }
    }
}

void replaceDealQuantities(TProjectData& tender, const Quantities& quantities, const QString& what)
{
    // The log line follows the replacement, so an exception from the hooks leaves no entry
    // claiming an import.
    hooksOf(tender).ReplaceStageDealQuantities(quantities);
    WriteLog(QStringLiteral("Import %1 --> %2 imported").arg(what).arg(quantities.size()));
}

// Reads the five columns of the workbook form in full; the stage is
// replaced only after every row was read.
class TstgGclSubGatherFileExcelImportor final : public TDetailExcelImport
{
public:
    explicit TstgGclSubGatherFileExcelImportor(TProjectData& tender)
        : TDetailExcelImport(tender)
    {
    }

    const std::vector<TstgGclSubGatherRow>& Rows() const { return m_rows; }
    // Tells a workbook without the five titles from one that has them but no usable rows; Rows()
    // is empty in both cases.
    bool HeaderFound() const { return m_headerFound; }

protected:
    void BeginImport() override { }
    void EndImport() override { }
    void ReadData() override
    {
        // The order here fixes the meaning of columns: index 0 is the number and index 4 the
        // contract quantity, as the row built below expects. The columns of the sheet itself may
        // stand in any order.
        const std::array<QString, 5> titles = { QStringLiteral("清单编号"), QStringLiteral("名称"),
            QStringLiteral("单位"), QStringLiteral("单价"), QStringLiteral("合同计量") };
        std::array<int, 5> columns;
        // -1 marks a title not found yet; one left over after the scan makes the header invalid.
        columns.fill(-1);
        const ExcelRow& header = Sheet().Row(0);
        for (int c = 0; c < header.CellCount(); ++c) {
            const QString text = GetCellText(header, c);
            for (size_t t = 0; t < titles.size(); ++t) {
                // When a title occurs twice, the later column wins.
                if (text == titles[t])
                    columns[t] = c;
            }
        }
        m_headerFound = std::all_of(columns.begin(), columns.end(), [](int c) { return c >= 0; });
        if (!m_headerFound)
            return;
        for (int r = 1; r < Sheet().RowCount(); ++r) {
            NoteRowRead(r);
            const ExcelRow& row = Sheet().Row(r);
            const QString bCode = GetCellText(row, columns[0]);
            if (bCode.isEmpty())
                continue;
            // r counts from 0 with the header at 0, so r + 1 is the row as a user counts it: the
            // first data row, r = 1, is reported as row 2. Skipped rows still count, which is why
            // the number is not derived from the size of m_rows.
            m_rows.push_back({ bCode, GetCellText(row, columns[1]), GetCellText(row, columns[2]),
                ReadFloat(r, columns[3]), ReadFloat(r, columns[4]), r + 1 });
        }
        CheckNumbers();
    }

private:
    std::vector<TstgGclSubGatherRow> m_rows;
    bool m_headerFound = false;
};

void importGclRows(
    TProjectData& tender, const std::vector<TstgGclSubGatherRow>& rows, const QString& file, const QString& what)
{
    // Called for its exception alone: without a viewed stage nothing below may run.
    hooksOf(tender);
    TstgGclFailList fails;
    std::vector<int> fromRows;
    const Quantities quantities = matchRows(tender, rows, fails, fromRows);
    refuseFiguresBeyondDigits(tender, quantities, fromRows, file);
    replaceDealQuantities(tender, quantities, what);
    // Shown after the replacement, so unmatched rows do not hold back the matched ones.
    if (fails.Count() > 0)
        fails.ShowHint();
}

} // namespace

void TstgSubGatherImporter::ImportToStage(TProjectData& tender, const QString& sgfFile)
{
    hooksOf(tender);
    const std::vector<TstgSubGatherRow> rows = TstgSubGatherFileHelper::ReadRows(sgfFile);
    const TMeasureBillsIDTree& tree = TstgSubTenderSource::MeasureTreeOf(tender);
    Quantities quantities;
    std::vector<int> fromRows;
    QStringList mismatched;
    for (const TstgSubGatherRow& row : rows) {
        // Skipped ahead of the ID lookup, so an item that the base file does not have is not
        // counted as a mismatch.
        if (!row.IsSumBase || !row.IsLeaf)
            continue;
        const auto* node = static_cast<const TBillsIDTreeNode*>(tree.FindNode(row.ID));
        const TBillsRecord* bills = node ? node->GetBillsRecord() : nullptr;
        // The name guards against an ID that exists here but belongs to another bill: a row with
        // ID 120 named "A" is refused when bill 120 is named "B". Testing bills first also
        // protects the use of node, because bills is null whenever node is.
        if (!bills || node->GetHasChildren() || textOf(bills->Name()) != row.Name) {
            mismatched << QStringLiteral("ID: %1 %2").arg(row.ID).arg(row.Name);
        } else {
            quantities.emplace_back(row.ID, row.DealQuantity);
            fromRows.push_back(row.Row);
        }
    }
    // Tested after the loop, so one message lists all the mismatches. This path returns normally
    // instead of throwing, and the caller gets no sign of it.
    if (!mismatched.isEmpty()) {
        ShowError(QStringLiteral("分包汇总文件中的以下清单与当前标段的台账不一致，未导入任何数据：\r\n")
            + mismatched.join(QStringLiteral("\r\n")));
        return;
    }
    refuseFiguresBeyondDigits(tender, quantities, fromRows, sgfFile);
    replaceDealQuantities(tender, quantities, QStringLiteral("Sub Gather"));
}

void TstgSubGatherImporter::ImportToProject(TProjectData& tender, const QString& sgfgFile)
{
    hooksOf(tender);
    importGclRows(tender, TstgGclSubGatherFileHelper::ReadRows(sgfgFile), sgfgFile, QStringLiteral("Gcl Sub Gather"));
}

void TstgSubGatherImporter::ImportExcel(TProjectData& tender, const QString& workbook)
{
    hooksOf(tender);
    TstgGclSubGatherFileExcelImportor import(tender);
    import.ImportFile(workbook);
    // Has to come before importGclRows: without the header there are no rows, and the stage would
    // be replaced by an empty list.
    if (!import.HeaderFound()) {
        ShowError(QStringLiteral("导入的Excel格式有误！"));
        return;
    }
    importGclRows(tender, import.Rows(), workbook, QStringLiteral("Gcl Sub Gather Excel"));
}

void InstallSubGatherImporter()
{
    // Static because its address is handed over; an ordinary local would be gone when the function
    // returns, leaving a dangling pointer.
    static TstgSubGatherImporter importer;
    installSubGatherImporter(&importer);
}
