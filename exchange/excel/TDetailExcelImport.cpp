#include "exchange/excel/TDetailExcelImport.h"

#include <QLocale>
#include <cmath>

TDetailExcelImport::TDetailExcelImport(TProjectData& tender)
    : m_tender(tender)
{
}

TDetailExcelImport::~TDetailExcelImport() = default;

void TDetailExcelImport::ImportFile(const QString& fileName)
{
    BeginImport();
    try {
        m_sheet = LoadExcelSheet(fileName);
        ReadData();
    } catch (...) {
        EndImport();
        throw;
    }
    EndImport();
}

QString TDetailExcelImport::GetCellRawText(const ExcelRow& row, int col)
{
    if (col < 0 || col >= row.CellCount())
        return {};
    QString text = row.cells[size_t(col)].text;
    text.remove(QChar(0));
    return text;
}

QString TDetailExcelImport::GetCellText(const ExcelRow& row, int col)
{
    return GetCellRawText(row, col).trimmed();
}

double TDetailExcelImport::GetCellFloat(const ExcelRow& row, int col)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(GetCellText(row, col), &ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

bool TDetailExcelImport::IsValidBillItemCode(const QString& code)
{
    if (code.isEmpty() || code.back().unicode() >= 0x80)
        return false;
    for (qsizetype i = 0; i + 1 < code.size(); ++i) {
        const char16_t c = code[i].unicode();
        const bool plain
            = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-';
        if (!plain)
            return false;
    }
    return true;
}

void TDetailExcelImport::FailAtRow(int rowIndex, const QString& text, const QString& detail)
{
    throw EExcelFile(QStringLiteral("Excel表第%1行：%2").arg(rowIndex + 1).arg(text), detail);
}
