/*
 * Runs the common course of a workbook import and supplies the cell parsing, checks and progress
 * that importers share. ImportFile loads the sheet between BeginImport and EndImport and leaves
 * the rest to the derived ReadData. While reading, ReadFloat and CheckFigures only collect
 * problems; CheckNumbers turns them into one error, so ReadData has to call it before its first
 * write. The progress methods share m_shownGauge, which keeps the gauge from being redrawn without
 * need.
 */
#include "exchange/excel/TDetailExcelImport.h"

#include "exchange/excel/ExcelLedgerWriter.h"
#include "platform/UserInteraction.h"
#include "project/util/UtilityLib.h"

#include <QStringList>
#include <algorithm>

namespace
{

// The progress gauge of an import: loading the workbook up to kRowsFrom,
// reading its rows up to kWritingFrom, writing the tender up to kDone.
// Loading a large workbook takes most of the time (unpacking and parsing
// its texts and cells), taking its rows in the least.
constexpr int kRowsFrom = 50;
constexpr int kWritingFrom = 60;
constexpr int kDone = 100;

// Full-width digits, point, hyphen and plus as the ASCII characters they
// show; the rest as it is.
QString halfWidth(const QString& text)
{
    QString plain = text;
    for (QChar& c : plain) {
        const char16_t u = c.unicode();
        // Full-width digits are consecutive in Unicode, so the distance from U+FF10 is the digit:
        // U+FF13 gives 3.
        if (u >= 0xFF10 && u <= 0xFF19)
            c = QChar(u'0' + (u - 0xFF10));
        else if (u == 0xFF0E)
            c = QLatin1Char('.');
        else if (u == 0xFF0D)
            c = QLatin1Char('-');
        else if (u == 0xFF0B)
            c = QLatin1Char('+');
    }
    return plain;
}

} // namespace

TDetailExcelImport::TDetailExcelImport(TProjectData& tender)
    : m_tender(tender)
{
}

TDetailExcelImport::~TDetailExcelImport() = default;

void TDetailExcelImport::ImportFile(const QString& fileName)
{
    const ProgressHintScope progress(ProgressCaption(), kDone);
    BeginImport();
    try {
        m_shownGauge = 0;
        UpdateProgressPro(QStringLiteral("读取Excel文件"), 0, 2, 2);
        // The gauge follows the file as it is read.
        m_sheet = LoadExcelSheet(fileName, {}, [this](int percent) {
            // Maps the loader's percentage to the first half of the gauge: 37 percent gives 18.
            // Steps that do not raise the whole number are not passed on.
            const int gauge = kRowsFrom * percent / 100;
            if (gauge > m_shownGauge) {
                m_shownGauge = gauge;
                UpdateProgressPro(QString(), gauge, 0, 2);
            }
        });
        m_shownGauge = kRowsFrom;
        UpdateProgressPro(QStringLiteral("读取Excel数据"), kRowsFrom, 2, 2);
        ReadData();
        UpdateProgressPro(QString(), kDone, 0, 2);
    } catch (...) {
        // Lets the importer release what it holds before the error reaches the caller.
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
    return ParseCellNumber(GetCellText(row, col)).value_or(0.0);
}

std::optional<double> TDetailExcelImport::ParseCellNumber(const QString& text)
{
    return ParseNumberText(halfWidth(text.trimmed()));
}

QString TDetailExcelImport::ItemCodeOfCell(const QString& text)
{
    QString code = halfWidth(text.trimmed());
    // "01-002." loses its point here and becomes "1-2" below.
    while (code.endsWith(QLatin1Char('.')))
        code.chop(1);
    QStringList parts = code.split(QLatin1Char('-'));
    for (QString& part : parts) {
        const bool digits = !part.isEmpty() && std::all_of(part.cbegin(), part.cend(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
        // A part with anything but ASCII digits, or an empty one, stays as it is, so "0a" keeps
        // its zero.
        if (!digits)
            continue;
        qsizetype zeros = 0;
        // Stops before the last digit, so "000" becomes "0" and not an empty part.
        while (zeros + 1 < part.size() && part[zeros] == QLatin1Char('0'))
            ++zeros;
        part.remove(0, zeros);
    }
    return parts.join(QLatin1Char('-'));
}

double TDetailExcelImport::ReadFloat(int rowIndex, int col)
{
    const QString text = GetCellText(Sheet().Row(rowIndex), col);
    // An empty cell is a legitimate 0 and must not be noted as a bad number.
    if (text.isEmpty())
        return 0.0;
    if (const std::optional<double> value = ParseCellNumber(text))
        return *value;
    // Reading goes on after a bad cell, so that the user gets all of them in one message.
    m_badNumbers.push_back({ rowIndex, col, text });
    return 0.0;
}

void TDetailExcelImport::CheckFigures(int rowIndex, std::initializer_list<TenderFigureValue> figures)
{
    // The digits are fetched at the first check and kept for the remaining rows.
    if (!m_digits)
        m_digits = LedgerDigits(m_tender);
    if (QString error = FigureRangeError(*m_digits, figures); !error.isEmpty())
        m_outOfRange.push_back({ rowIndex, std::move(error) });
}

void TDetailExcelImport::CheckNumbers() const
{
    constexpr size_t kShown = 20;
    // Unreadable cells are reported first. They were read as 0, so the range checks on their rows
    // say nothing about the real figures.
    if (m_badNumbers.empty() && !m_outOfRange.empty()) {
        QStringList rows;
        for (size_t i = 0; i < m_outOfRange.size() && i < kShown; ++i)
            rows << QStringLiteral("第%1行：%2").arg(m_outOfRange[i].row + 1).arg(m_outOfRange[i].message);
        // With 23 rows, 20 are listed and a last line gives the total of 23.
        if (m_outOfRange.size() > kShown)
            rows << QStringLiteral("……共%1行").arg(m_outOfRange.size());
        throw EExcelFile(
            QStringLiteral("Excel表中以下行的数值超出允许范围，未能导入，原数据未作改变：\n%1").arg(rows.join(u'\n')),
            QStringLiteral("%1 rows out of range").arg(m_outOfRange.size()));
    }
    if (m_badNumbers.empty())
        return;
    QStringList cells;
    for (size_t i = 0; i < m_badNumbers.size() && i < kShown; ++i) {
        const BadNumber& bad = m_badNumbers[i];
        cells << QStringLiteral("第%1行%2列“%3”").arg(bad.row + 1).arg(ExcelColumnName(bad.col), bad.text);
    }
    if (m_badNumbers.size() > kShown)
        cells << QStringLiteral("……共%1处").arg(m_badNumbers.size());
    throw EExcelFile(
        QStringLiteral("Excel表中以下单元格应为数字，未能导入，原数据未作改变：\n%1").arg(cells.join(u'\n')),
        QStringLiteral("%1 cells are no numbers").arg(m_badNumbers.size()));
}

bool TDetailExcelImport::IsValidBillItemCode(const QString& code)
{
    // The last character is tested here only for being single-byte; the loop below stops before
    // it. So "101-1." passes, while "101.1" fails at its inner point.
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

void TDetailExcelImport::NoteRowRead(int rowIndex)
{
    // At least 1, so an empty sheet does not divide by zero. Row 100 of 200 gives 50 + 10 × 100 /
    // 200 = 55.
    const int rows = std::max(1, m_sheet.RowCount());
    const int gauge = kRowsFrom + int(qint64(kWritingFrom - kRowsFrom) * std::min(rowIndex, rows) / rows);
    if (gauge > m_shownGauge) {
        m_shownGauge = gauge;
        UpdateProgressPro(QString(), gauge, 0, 2);
    }
}

void TDetailExcelImport::NoteWriting()
{
    // Set outright, because the rows read may have left the gauge below this mark, for instance
    // when the last ones were not noted.
    m_shownGauge = kWritingFrom;
    UpdateProgressPro(QStringLiteral("写入读取的Excel数据"), kWritingFrom, 2, 2);
}

void TDetailExcelImport::NoteWritten(size_t index, size_t count, const QString& what)
{
    // The index counts from 0, so one is added: index 4 of 10 gives 60 + 40 × 5 / 10 = 80. A count
    // of 0 gives 60 and shows nothing new after NoteWriting.
    const qint64 done = qint64(std::min(index + 1, count));
    const int gauge = kWritingFrom + int(qint64(kDone - kWritingFrom) * done / qint64(std::max<size_t>(count, 1)));
    if (gauge <= m_shownGauge)
        return;
    m_shownGauge = gauge;
    if (what.isEmpty())
        UpdateProgressPro(QString(), gauge, 0, 2);
    else
        UpdateProgressPro(QStringLiteral("写入读取的Excel数据 ") + what, gauge, 2, 2);
}

void TDetailExcelImport::FailAtRow(int rowIndex, const QString& text, const QString& detail)
{
    throw EExcelFile(QStringLiteral("Excel表第%1行：%2").arg(rowIndex + 1).arg(text), detail);
}
