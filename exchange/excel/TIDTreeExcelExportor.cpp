/*
 * Flattens a bills tree into one sheet by recursion. ExportTree writes the header and creates one
 * text and one number format per column, then hands each top-level node to writeNode, which writes
 * its row and descends into the children. The row and progress counters are passed by reference
 * through the whole recursion, so the rows come out without gaps. The formats have to exist before
 * the first node is written, since writeCell picks them by column index.
 */
#include "exchange/excel/TIDTreeExcelExportor.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndTypes.h"
#include "dataset/TndValue.h"
#include "exchange/excel/XlsxBook.h"
#include "platform/UserInteraction.h"

#include <algorithm>

namespace
{

const XlsxStyle kHeaderStyle { 1, 1, false, QStringLiteral("黑体"), 10, -1 };
constexpr int kRowHeight = 20;

// Alignments 1 to 3 become 0 to 2; any other, such as the 0 passed for the level code column,
// becomes -1.
XlsxStyle dataStyle(int alignment)
{
    return XlsxStyle { alignment >= 1 && alignment <= 3 ? alignment - 1 : -1, -1, false, QStringLiteral("TolvaSimSun"),
        9, -1 };
}

QString valueText(const TndDataRecord* record, const QString& field)
{
    // A missing record or field reads as empty text. Just the exact text "0" is blanked; "0.0"
    // would stay.
    const TndValue* value = record ? record->ValueByName(field) : nullptr;
    const QString text = value ? value->AsString() : QString();
    return text == QLatin1String("0") ? QString() : text;
}

// A field of any other type takes the text path in writeCell, where valueText blanks a plain 0.
bool isNumberType(TndFieldType type)
{
    return type == TndFieldType::Float || type == TndFieldType::Currency || type == TndFieldType::BCD
        || type == TndFieldType::FMTBcd;
}

// The digits a number field is shown with: unit prices, amounts, else
// quantities.
int digitsOfField(const RoundingDigits& digits, const QString& field)
{
    // The unit price is compared as a whole name, because "TotalPrice" ends with "Price" as well;
    // amounts are matched by suffix, so that prefixed field names count too.
    if (field == QLatin1String("Price"))
        return digits.price;
    if (field.endsWith(QLatin1String("TotalPrice")))
        return digits.totalPrice;
    return digits.quantity;
}

// Closes the progress window on every way out.
struct ProgressGuard {
    ~ProgressGuard() { CloseProgressHint(); }
};

} // namespace

QString TIDTreeExcelExportor::NextLevelCode(const QString& levelCode)
{
    // Without a dot lastIndexOf gives -1, so the whole code is the last segment and the prefix is
    // empty: "1" becomes "2". "1.9" becomes "1.10", and "1.x" becomes "1.2".
    const qsizetype dot = levelCode.lastIndexOf(u'.');
    const QString last = levelCode.mid(dot + 1);
    bool ok = false;
    const int n = last.toInt(&ok);
    return levelCode.left(dot + 1) + QString::number((ok ? n : 1) + 1);
}

void TIDTreeExcelExportor::ExportTree(const TndIDTree& tree, const QString& fileName)
{
    const int total = tree.GetCount();
    ShowProgressHint(QStringLiteral("导出0号台账Excel数据"), total, QString(), 0);
    const ProgressGuard progress;
    XlsxBook book(TempFile());
    book.RowHeight(0, kRowHeight);
    int c = 0;
    for (const TColInfo& col : m_cols) {
        book.Text(0, c, col.Caption, kHeaderStyle);
        book.ColumnWidth(c++, col.Width);
    }
    if (ExportLevelCode)
        book.Text(0, c, QStringLiteral("层次编号"), kHeaderStyle);
    // The format pointers come from this export's book, so those of an earlier export must not be
    // reused.
    m_formats.clear();
    m_numberFormats.clear();
    for (const TColInfo& col : m_cols) {
        m_formats.push_back(book.Format(dataStyle(col.Alignment)));
        XlsxStyle number = dataStyle(col.Alignment);
        number.decimals = std::max(0, digitsOfField(Digits, col.FieldName));
        m_numberFormats.push_back(book.Format(number));
    }
    // One entry more than there are columns: writeNode takes it with back() for the level code.
    m_formats.push_back(book.Format(dataStyle(0)));
    int row = 1;
    int done = 0;
    QString levelCode = QStringLiteral("1");
    // The root gets no row; its children are the nodes coded 1, 2, 3 and so on.
    for (const TndIDTreeNode* node = tree.Root()->GetFirstChild(); node; node = node->GetNextSibling()) {
        writeNode(book, *node, levelCode, row, done, total);
        levelCode = NextLevelCode(levelCode);
    }
    UpdateProgressPro(QStringLiteral("保存0号台账Excel数据"), 0, 2, 0);
    book.Close();
    Finish(fileName);
}

void TIDTreeExcelExportor::writeCell(XlsxBook& book, int row, int col, const TndDataRecord* record)
{
    const QString& field = m_cols[size_t(col)].FieldName;
    const TndValue* value = record ? record->ValueByName(field) : nullptr;
    if (value && isNumberType(value->DataType())) {
        // A null number counts as 0, and both give a blank cell that still carries the column's
        // number format.
        const double number = value->IsNull() ? 0.0 : value->AsFloat();
        if (number == 0.0)
            book.Blank(row, col, m_numberFormats[size_t(col)]);
        else
            book.Number(row, col, number, m_numberFormats[size_t(col)]);
        return;
    }
    book.Text(row, col, valueText(record, field), m_formats[size_t(col)]);
}

void TIDTreeExcelExportor::writeNode(
    XlsxBook& book, const TndIDTreeNode& node, const QString& levelCode, int& row, int& done, int total)
{
    const TndDataRecord* record = node.GetRecord();
    // The caption names every hundredth node: enough to show the work move.
    if (++done % 100 == 1 || done == total) {
        // The caption falls back from the work item code to the bill code and then to the name.
        QString what = valueText(record, QStringLiteral("Code"));
        if (what.isEmpty())
            what = valueText(record, QStringLiteral("B_Code"));
        if (what.isEmpty())
            what = valueText(record, QStringLiteral("Name"));
        UpdateProgressPro(QStringLiteral("正在导出清单 ") + what, done, 2, 2);
    }
    book.RowHeight(row, kRowHeight);
    const int count = static_cast<int>(m_cols.size());
    for (int c = 0; c < count; ++c)
        writeCell(book, row, c, record);
    if (ExportLevelCode)
        book.Text(row, count, levelCode, m_formats.back());
    // Advanced before the descent, so the children stand right below their parent and the next
    // sibling follows the whole sub-tree. Under a node coded 1.2 the children get 1.2.1, 1.2.2 and
    // so on.
    ++row;
    QString childCode = levelCode + QStringLiteral(".1");
    for (const TndIDTreeNode* child = node.GetFirstChild(); child; child = child->GetNextSibling()) {
        writeNode(book, *child, childCode, row, done, total);
        childCode = NextLevelCode(childCode);
    }
}
