#include "exchange/excel/XlsxReader.h"

#include "platform/ZipArchive.h"

#include <QLocale>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>

namespace
{

// A pull parser over one part that refuses a document type declaration and
// too deep a nesting, and counts the depth of the element it stands on. The
// part is unpacked as the parser goes, a block at a time: a large sheet is
// never held whole, neither packed nor as text.
class PartReader
{
public:
    PartReader(const ZipReader& zip, const ZipEntry& part, int maxDepth)
        : m_part(provedIntact(zip, part), part)
        , m_xml(&m_part)
        , m_maxDepth(maxDepth)
    {
    }

    // The next start or end element; false at the end of the part. Throws
    // the reason as text when the part is refused or malformed.
    bool next()
    {
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::DTD:
                throw QStringLiteral("内含文档类型声明(DTD)");
            case QXmlStreamReader::StartElement:
                if (++m_depth > m_maxDepth)
                    throw QStringLiteral("元素嵌套过深");
                return true;
            case QXmlStreamReader::EndElement:
                --m_depth;
                return true;
            default:
                break;
            }
        }
        throwIfFailed();
        return false;
    }
    // The unpacked bytes the parser has taken in so far.
    qint64 bytesRead() const { return m_part.BytesRead(); }
    bool isStart() const { return m_xml.isStartElement(); }
    bool isEnd() const { return m_xml.isEndElement(); }
    QStringView name() const { return m_xml.name(); }
    int depth() const { return m_depth; }
    QStringView attribute(QLatin1StringView name) const { return m_xml.attributes().value(name); }
    // The text up to the element's end; nested elements are refused by the
    // parser's own rule (text-only elements).
    QString text()
    {
        const QString t = m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
        --m_depth;
        throwIfFailed();
        return t;
    }
    // Skips to the end of the element it stands on.
    void skip()
    {
        m_xml.skipCurrentElement();
        --m_depth;
    }

private:
    // A damaged part is told as damaged, not by what its text looks like
    // where the damage begins: its size and checksum are proved first, by
    // unpacking it once without keeping it.
    static const ZipReader& provedIntact(const ZipReader& zip, const ZipEntry& part)
    {
        zip.verify(part);
        return zip;
    }
    void throwIfFailed()
    {
        if (!m_xml.hasError())
            return;
        m_part.ThrowIfFailed();
        throw QStringLiteral("XML格式错误：%1").arg(m_xml.errorString());
    }

    ZipEntryStream m_part;
    QXmlStreamReader m_xml;
    int m_maxDepth;
    int m_depth = 0;
};

// "B12" → row 11, column 1; false for anything else.
bool parseCellRef(QStringView ref, int& row, int& column)
{
    qsizetype i = 0;
    while (i < ref.size() && ref[i].isLetter())
        ++i;
    column = ExcelColumnIndex(ref.left(i));
    bool ok = false;
    row = ref.mid(i).toInt(&ok) - 1;
    return ok && column >= 0 && row >= 0;
}

// The path of a relationship's target seen from the folder "xl/".
QString resolveTarget(const QString& target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    QStringList parts = QStringLiteral("xl").split(u'/');
    for (const QString& segment : target.split(u'/')) {
        if (segment == QLatin1String(".."))
            parts.isEmpty() ? void() : parts.removeLast();
        else if (segment != QLatin1String(".") && !segment.isEmpty())
            parts.append(segment);
    }
    return parts.join(u'/');
}

bool isTrue(QStringView value)
{
    return value == QLatin1String("1") || value == QLatin1String("true");
}

} // namespace

XlsxReader::XlsxReader(const QString& path, const ExcelReadLimits& limits, const ExcelReadProgress& progress)
    : m_path(path)
    , m_limits(limits)
    , m_progress(progress)
{
    try {
        m_zip = std::make_unique<ZipReader>(path);
        const QString sheetPath = activeSheetPath();
        // The shared strings and the sheet are what takes the time.
        const ZipEntry& sheet = *part(sheetPath, true);
        const ZipEntry* strings = part(QStringLiteral("xl/sharedStrings.xml"), false);
        m_bytesToRead = sheet.size + (strings ? strings->size : 0);
        readSharedStrings();
        readStyles();
        readSheet(sheet);
    } catch (const EZipError& error) {
        throw EExcelFile(QStringLiteral("无法读取Excel文件“%1”，文件已损坏或不是Excel工作簿(.xlsx)。").arg(path),
            error.userMessage() + QLatin1Char(' ') + error.detail());
    } catch (const QString& why) {
        refuse(why);
    }
}

XlsxReader::~XlsxReader() = default;

void XlsxReader::noteRead(qint64 partRead)
{
    if (!m_progress || m_bytesToRead <= 0)
        return;
    const int percent = int(std::min<qint64>(100, (m_bytesDone + partRead) * 100 / m_bytesToRead));
    if (percent > m_percentTold) {
        m_percentTold = percent;
        m_progress(percent);
    }
}

void XlsxReader::refuse(const QString& why) const
{
    throw EExcelFile(QStringLiteral("无法导入Excel文件“%1”：%2。").arg(m_path, why));
}

const ZipEntry* XlsxReader::part(const QString& name, bool required) const
{
    for (const ZipEntry& entry : m_zip->entries()) {
        if (entry.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const qint64 allowed = std::min(
            m_limits.maxPartBytes, std::max(m_limits.partFloorBytes, entry.compressedSize * m_limits.maxPartRatio));
        if (entry.size > allowed)
            throw QStringLiteral("“%1”解压后超过%2 MB").arg(name).arg(double(allowed) / (1 << 20), 0, 'f', 1);
        return &entry;
    }
    if (required)
        throw QStringLiteral("缺少工作簿的组成部分“%1”，不是Excel工作簿(.xlsx)").arg(name);
    return nullptr;
}

QString XlsxReader::activeSheetPath()
{
    // The workbook names its sheets in order and which tab is active.
    PartReader book(*m_zip, *part(QStringLiteral("xl/workbook.xml"), true), m_limits.maxDepth);
    int activeTab = 0;
    QStringList sheetIds;
    while (book.next()) {
        if (!book.isStart())
            continue;
        if (book.name() == QLatin1String("workbookView"))
            activeTab = std::max(0, book.attribute(QLatin1StringView("activeTab")).toInt());
        else if (book.name() == QLatin1String("workbookPr"))
            m_dates.SetSince1904(isTrue(book.attribute(QLatin1StringView("date1904"))));
        else if (book.name() == QLatin1String("sheet"))
            sheetIds.append(book.attribute(QLatin1StringView("r:id")).toString());
    }
    if (sheetIds.isEmpty())
        throw QStringLiteral("工作簿中没有工作表");
    const QString wanted = sheetIds.value(activeTab < sheetIds.size() ? activeTab : 0);
    PartReader rels(*m_zip, *part(QStringLiteral("xl/_rels/workbook.xml.rels"), true), m_limits.maxDepth);
    while (rels.next()) {
        if (rels.isStart() && rels.name() == QLatin1String("Relationship")
            && rels.attribute(QLatin1StringView("Id")) == wanted)
            return resolveTarget(rels.attribute(QLatin1StringView("Target")).toString());
    }
    throw QStringLiteral("找不到活动工作表");
}

void XlsxReader::readSharedStrings()
{
    const ZipEntry* strings = part(QStringLiteral("xl/sharedStrings.xml"), false);
    if (!strings || strings->size == 0)
        return;
    PartReader reader(*m_zip, *strings, m_limits.maxDepth);
    QString current;
    while (reader.next()) {
        if (reader.isStart() && reader.name() == QLatin1String("sst")) {
            // The count the part declares refuses it before its strings are read.
            if (reader.attribute(QLatin1StringView("uniqueCount")).toLongLong() > m_limits.maxSharedStrings)
                throw QStringLiteral("共享字符串超过%1个").arg(m_limits.maxSharedStrings);
        } else if (reader.isStart() && reader.name() == QLatin1String("si")) {
            current.clear();
        } else if (reader.isStart() && reader.name() == QLatin1String("rPh")) {
            reader.skip(); // phonetic hints are no part of the text
        } else if (reader.isStart() && reader.name() == QLatin1String("t")) {
            current += reader.text();
        } else if (reader.isEnd() && reader.name() == QLatin1String("si")) {
            if (m_sharedStrings.size() >= m_limits.maxSharedStrings)
                throw QStringLiteral("共享字符串超过%1个").arg(m_limits.maxSharedStrings);
            m_sharedStrings.append(current);
            noteRead(reader.bytesRead());
        }
    }
    m_bytesDone += strings->size;
    noteRead(0);
}

// The number formats and the cell styles, in order, that name them: what
// shows a date.
void XlsxReader::readStyles()
{
    const ZipEntry* styles = part(QStringLiteral("xl/styles.xml"), false);
    if (!styles || styles->size == 0)
        return;
    PartReader reader(*m_zip, *styles, m_limits.maxDepth);
    bool cellStyles = false;
    while (reader.next()) {
        const QStringView name = reader.name();
        if (name == QLatin1String("cellXfs"))
            cellStyles = reader.isStart();
        else if (reader.isStart() && name == QLatin1String("numFmt"))
            m_dates.AddFormat(reader.attribute(QLatin1StringView("numFmtId")).toInt(),
                reader.attribute(QLatin1StringView("formatCode")));
        else if (reader.isStart() && cellStyles && name == QLatin1String("xf"))
            m_dates.AddStyle(reader.attribute(QLatin1StringView("numFmtId")).toInt());
    }
}

void XlsxReader::readSheet(const ZipEntry& sheet)
{
    PartReader reader(*m_zip, sheet, m_limits.maxDepth);
    int row = -1;
    int column = -1;
    qint64 cells = 0;
    qint64 slots = 0;
    QStringView type;
    QString typeText;
    int style = 0;
    ExcelCell* cell = nullptr;
    std::vector<ExcelMergedArea> mergedAreas;
    const auto checkPlace = [&] {
        if (row >= m_limits.maxRows)
            throw QStringLiteral("行数超过%1行").arg(m_limits.maxRows);
        if (column >= m_limits.maxColumns)
            throw ExcelTooManyColumns(m_limits);
        if (++cells > m_limits.maxCells)
            throw ExcelTooManyCells(m_limits);
    };
    while (reader.next()) {
        const QStringView name = reader.name();
        if (!reader.isStart()) {
            if (name == QLatin1String("c"))
                cell = nullptr;
            continue;
        }
        if (name == QLatin1String("row")) {
            noteRead(reader.bytesRead());
            bool ok = false;
            const int r = reader.attribute(QLatin1StringView("r")).toInt(&ok);
            row = ok && r > 0 ? r - 1 : row + 1;
            column = -1;
            if (row >= m_limits.maxRows)
                throw QStringLiteral("行数超过%1行").arg(m_limits.maxRows);
        } else if (name == QLatin1String("c")) {
            int r = row;
            int c = column + 1;
            const QStringView ref = reader.attribute(QLatin1StringView("r"));
            if (!ref.isEmpty() && !parseCellRef(ref, r, c))
                throw QStringLiteral("单元格位置“%1”无效").arg(ref.toString());
            row = std::max(r, 0);
            column = c;
            checkPlace();
            // Cells left of a stored one are kept too: a sparse row far to
            // the right counts with its whole width.
            slots += std::max(0, column + 1 - m_sheet.Row(row).CellCount());
            if (slots > m_limits.maxCells)
                throw ExcelTooManyCells(m_limits);
            typeText = reader.attribute(QLatin1StringView("t")).toString();
            type = typeText;
            style = reader.attribute(QLatin1StringView("s")).toInt();
            cell = &m_sheet.CellAt(row, column);
        } else if (cell && name == QLatin1String("v")) {
            const QString value = reader.text();
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int index = value.toInt(&ok);
                if (!ok || index < 0 || index >= m_sharedStrings.size())
                    throw QStringLiteral("共享字符串序号“%1”无效").arg(value);
                cell->text = m_sharedStrings[index];
            } else if (type.isEmpty() || type == QLatin1String("n")) {
                bool ok = false;
                const double number = QLocale::c().toDouble(value, &ok);
                if (!ok || !std::isfinite(number))
                    cell->text = value;
                else if (std::optional<QString> date = m_dates.DateText(style, number))
                    cell->text = std::move(*date);
                else
                    cell->text = ExcelNumberText(number);
            } else if (type == QLatin1String("b")) {
                cell->text = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else {
                cell->text = value; // formula texts, errors, dates as stored
            }
        } else if (cell && name == QLatin1String("is")) {
            cell->text.clear();
        } else if (cell && name == QLatin1String("rPh")) {
            reader.skip();
        } else if (cell && name == QLatin1String("t")) {
            cell->text += reader.text();
        } else if (name == QLatin1String("mergeCell")) {
            const QStringList corners = reader.attribute(QLatin1StringView("ref")).toString().split(u':');
            int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
            if (corners.size() != 2 || !parseCellRef(corners[0], r1, c1) || !parseCellRef(corners[1], r2, c2) || r2 < r1
                || c2 < c1 || r2 >= m_limits.maxRows || c2 >= m_limits.maxColumns)
                continue; // a merge the reader cannot place leaves its cells plain
            mergedAreas.push_back({ r1, c1, r2 - r1 + 1, c2 - c1 + 1 });
            if (qint64(mergedAreas.size()) > m_limits.maxCells)
                throw ExcelTooManyCells(m_limits);
        }
    }
    // The merged areas' first cells count with the stored ones.
    if (!m_sheet.MarkMergedAreas(mergedAreas, m_limits.maxCells))
        throw ExcelTooManyCells(m_limits);
    m_bytesDone += sheet.size;
    noteRead(0);
}
