/*
 * Joins two data sets into one sheet. The columns and data sets are set first; ExportToFile then
 * writes the header and, for each master record, its row and the rows of the detail records whose
 * link value equals its key. The master's column count rules the width of all rows. The book is
 * closed before Finish takes over the temporary file.
 */
#include "exchange/excel/TMasterExcelExportor.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndValue.h"
#include "exchange/excel/XlsxBook.h"

#include <QVariant>

namespace
{

const XlsxStyle kHeaderStyle { 1, 1, false, QStringLiteral("黑体"), 10, -1 };
const XlsxStyle kDataStyle { -1, -1, false, QStringLiteral("TolvaSimSun"), 9, -1 };

void writeRecord(XlsxBook& book, int row, const TndDataRecord& record, const TColInfoTable& cols, size_t count)
{
    for (size_t c = 0; c < count; ++c) {
        // Detail rows are fitted to the master's width: with 5 master and 3 detail columns,
        // columns 3 and 4 get empty cells, while detail columns beyond the fifth would be left
        // out.
        const TndValue* value = c < cols.size() ? record.ValueByName(cols[c].FieldName) : nullptr;
        const QVariant v = value ? value->AsVariant() : QVariant();
        // Types not listed here, such as a bool or a date, are written as their text; an absent
        // field gives an empty cell. A number 0 is written as 0.
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Short:
            book.Number(row, int(c), v.toDouble(), kDataStyle);
            break;
        default:
            book.Text(row, int(c), v.isValid() ? v.toString() : QString(), kDataStyle);
        }
    }
}

} // namespace

void TMasterExcelExportor::SetColumns(const TColInfoTable& masterCols, const TColInfoTable* detailCols)
{
    m_masterCols = masterCols;
    m_hasDetailCols = detailCols != nullptr;
    m_detailCols = detailCols ? *detailCols : TColInfoTable();
}

void TMasterExcelExportor::SetMasterDataSet(const TndDataSet& dataSet, const QString& keyField)
{
    // Just the address is kept, so the data set has to live until ExportToFile has run; the same
    // holds for the detail set.
    m_master = &dataSet;
    m_keyField = keyField;
}

void TMasterExcelExportor::SetDetailDataSet(const TndDataSet& dataSet, const QString& linkField)
{
    m_detail = &dataSet;
    m_linkField = linkField;
}

void TMasterExcelExportor::ExportToFile(const QString& fileName)
{
    if (!m_master)
        return;
    const size_t count = m_masterCols.size();
    XlsxBook book(TempFile());
    book.RowHeight(0, 20);
    for (size_t c = 0; c < count; ++c) {
        book.Text(0, int(c), m_masterCols[c].Caption, kHeaderStyle);
        book.ColumnWidth(int(c), m_masterCols[c].Width);
    }
    const TColInfoTable& detailCols = m_hasDetailCols ? m_detailCols : m_masterCols;
    int row = 1;
    for (int m = 0; m < m_master->RecordCount(); ++m) {
        const TndDataRecord& master = *m_master->Records(m);
        writeRecord(book, row++, master, m_masterCols, count);
        if (!m_detail)
            continue;
        const TndValue* key = master.ValueByName(m_keyField);
        const QVariant keyValue = key ? key->AsVariant() : QVariant();
        // The detail set is scanned in full for each master, so it needs no sorting by the link
        // field, and the details keep their own order below the master.
        for (int d = 0; d < m_detail->RecordCount(); ++d) {
            const TndDataRecord& detail = *m_detail->Records(d);
            const TndValue* link = detail.ValueByName(m_linkField);
            if (link && link->AsVariant() == keyValue)
                writeRecord(book, row++, detail, detailCols, count);
        }
    }
    book.Close();
    Finish(fileName);
}
