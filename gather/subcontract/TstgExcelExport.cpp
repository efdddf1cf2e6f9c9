/*
 * Turns the gather's result tables into Excel workbooks. Each export hands a fill function to
 * writeWorkbook, which creates the book in a temporary file, lets the function add and fill
 * sheets, closes the book and passes the finished file on to the target. Error sheets pick out one
 * tender's rows, while the gather sheet first rebuilds the tree order from the ID links. Rows are
 * read from the data sets and not from the views, so the filters of the result window do not limit
 * what is exported.
 */
#include "gather/subcontract/TstgExcelExport.h"

#include "dataset/TndDataSet.h"
#include "exchange/excel/ExcelSheet.h"
#include "exchange/excel/XlsxBook.h"
#include "gather/subcontract/StgFields.h"
#include "gather/subcontract/TstgErrorChecker.h"
#include "gather/subcontract/TstgGatherData.h"
#include "project/storage/StorageFiles.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <functional>
#include <xlsxwriter.h>

using namespace stg;

namespace
{

constexpr int kMaxSheetName = 31;
constexpr lxw_color_t kSubTenderColor = 0xD5D5D5; // red, green and blue 213

// The Excel column width of a width in pixels of the grids.
double widthOf(int pixels)
{
    // Both formulas give 1 at 12 pixels, so the width does not jump there. Above that, 5 pixels
    // count as padding and 7 as one character: 75 pixels give a width of 10.
    return pixels <= 12 ? pixels / 12.0 : (pixels - 5) / 7.0;
}

// One workbook with several sheets, written into a temporary file.
class Workbook
{
public:
    explicit Workbook(const QString& path)
        : m_book(workbook_new(QFile::encodeName(path).constData()))
    {
        if (!m_book)
            throw EExcelFile(QStringLiteral("无法创建Excel文件。"), path);
        // The formats belong to the book and are freed with it by workbook_close, so they must not
        // be used after Close.
        m_header = workbook_add_format(m_book);
        format_set_align(m_header, LXW_ALIGN_CENTER);
        format_set_align(m_header, LXW_ALIGN_VERTICAL_CENTER);
        format_set_font_name(m_header, "黑体");
        format_set_font_size(m_header, 10);
        m_centred = workbook_add_format(m_book);
        format_set_align(m_centred, LXW_ALIGN_CENTER);
        // The bool serves as the array index, 0 for plain and 1 for grey, which lets callers index
        // with a row's IsSubTender flag directly.
        for (bool grey : { false, true }) {
            m_text[grey] = workbook_add_format(m_book);
            m_number[grey] = workbook_add_format(m_book);
            format_set_num_format(m_number[grey], "0.00");
            if (grey) {
                format_set_font_color(m_text[grey], kSubTenderColor);
                format_set_font_color(m_number[grey], kSubTenderColor);
            }
        }
    }
    // Reached with an open book only when filling threw before Close; the result of closing is
    // then ignored, because a destructor must not throw.
    ~Workbook()
    {
        if (m_book)
            workbook_close(m_book); // an unfinished book still frees its memory
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_worksheet* AddSheet(const QString& name)
    {
        const QByteArray utf8 = name.toUtf8();
        // libxlsxwriter returns null for a name that is invalid, too long or already used in the
        // book, so names should come through MakeSheetNames first.
        lxw_worksheet* sheet = workbook_add_worksheet(m_book, utf8.constData());
        if (!sheet)
            throw EExcelFile(QStringLiteral("无法在Excel文件中添加工作表[%1]。").arg(name));
        return sheet;
    }
    void Close()
    {
        // The member is cleared before closing because workbook_close frees the book even when it
        // reports an error; the destructor would otherwise close it a second time.
        lxw_workbook* book = std::exchange(m_book, nullptr);
        const lxw_error error = workbook_close(book);
        if (error != LXW_NO_ERROR)
            throw EExcelFile(QStringLiteral("无法写入Excel文件。"), QString::fromUtf8(lxw_strerror(error)));
    }

    lxw_format* m_header = nullptr;
    lxw_format* m_centred = nullptr;
    lxw_format* m_text[2] = {};
    lxw_format* m_number[2] = {};

private:
    lxw_workbook* m_book;
};

void text(lxw_worksheet* sheet, int row, int col, const QString& value, lxw_format* format)
{
    worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(col), value.toUtf8().constData(), format);
}

// The width applies to the whole column, so the last header written into a column decides it.
void header(lxw_worksheet* sheet, int row, int col, const QString& value, int width, Workbook& book)
{
    text(sheet, row, col, value, book.m_header);
    worksheet_set_column(sheet, lxw_col_t(col), lxw_col_t(col), widthOf(width), nullptr);
}

// The range must span at least two cells, since libxlsxwriter rejects a merge of a single one.
void mergeHeader(lxw_worksheet* sheet, int r1, int c1, int r2, int c2, const QString& value, Workbook& book)
{
    worksheet_merge_range(
        sheet, lxw_row_t(r1), lxw_col_t(c1), lxw_row_t(r2), lxw_col_t(c2), value.toUtf8().constData(), book.m_header);
}

void writeErrorSheet(lxw_worksheet* sheet, const TstgGatherData& data, int tenderID, Workbook& book)
{
    mergeHeader(sheet, 0, 0, 0, 1, QStringLiteral("出错源"), book);
    mergeHeader(sheet, 0, 2, 0, 3, QStringLiteral("可计量清单"), book);
    mergeHeader(sheet, 0, 4, 1, 4, QStringLiteral("错误原因"), book);
    header(sheet, 1, 0, QStringLiteral("编号"), 120, book);
    header(sheet, 1, 1, QStringLiteral("行号"), 50, book);
    header(sheet, 1, 2, QStringLiteral("编号"), 80, book);
    header(sheet, 1, 3, QStringLiteral("行号"), 50, book);
    // The reason's title is a merged cell over both header rows and never passes through header,
    // so its column width is set here.
    worksheet_set_column(sheet, 4, 4, widthOf(200), nullptr);
    const TndDataSet& errors = data.nddErrorDetail();
    // Rows 0 and 1 hold the two-level header. The counter moves only for rows of this tender,
    // which leaves no gaps where others are skipped.
    int row = 2;
    for (int i = 0; i < errors.RecordCount(); ++i) {
        const TndDataRecord* record = errors.Records(i);
        if (intOf(record, "TenderID") != tenderID)
            continue;
        text(sheet, row, 0, textOf(record, "RelaCode"), nullptr);
        text(sheet, row, 1, QString::number(intOf(record, "RelaSerialNo")), book.m_centred);
        text(sheet, row, 2, textOf(record, "DetailCode"), nullptr);
        text(sheet, row, 3, QString::number(intOf(record, "DetailSerialNo")), book.m_centred);
        text(sheet, row, 4, ErrorTypeText(intOf(record, "ErrorType")), nullptr);
        ++row;
    }
}

// The rows of the gather tree in tree order: a node, its children in their
// sibling order, then its next sibling.
std::vector<const TndDataRecord*> treeOrder(const TndDataSet& rows)
{
    // Siblings are linked by NextSiblingID, not by record order. For records 8, 7, 9 with links 7
    // to 9, 9 to 8 and 8 to -1, the followers are 9 and 8, so the chain starts at 7 and comes out
    // as 7, 9, 8.
    QHash<int, std::vector<const TndDataRecord*>> children;
    QSet<int> followers;
    for (int i = 0; i < rows.RecordCount(); ++i) {
        const TndDataRecord* record = rows.Records(i);
        children[intOf(record, "ParentID")].push_back(record);
        if (intOf(record, "NextSiblingID") != -1)
            followers.insert(intOf(record, "NextSiblingID"));
    }
    QHash<int, const TndDataRecord*> byID;
    for (int i = 0; i < rows.RecordCount(); ++i)
        byID.insert(intOf(rows.Records(i), "ID"), rows.Records(i));
    std::vector<const TndDataRecord*> ordered;
    std::function<void(int)> walk = [&](int parentID) {
        for (const TndDataRecord* first : children.value(parentID)) {
            // Only the head of a chain starts a walk; an item that follows another is reached
            // through its link and would otherwise be written twice.
            if (followers.contains(intOf(first, "ID")))
                continue;
            for (const TndDataRecord* node = first; node;) {
                ordered.push_back(node);
                walk(intOf(node, "ID"));
                const int next = intOf(node, "NextSiblingID");
                // A link to an ID that is not in the table yields null and ends the chain, just as
                // -1 does.
                node = next == -1 ? nullptr : byID.value(next);
            }
        }
    };
    walk(-1);
    return ordered;
}

void writeGatherSheet(lxw_worksheet* sheet, const TstgGatherData& data, Workbook& book)
{
    // The titles must stay in step with the two field lists below, four text fields and then two
    // numbers, because both sides count columns by position.
    const struct {
        const char* title;
        int width;
    } columns[] = { { "项目节编号", 180 }, { "清单编号", 80 }, { "名称", 240 }, { "单位", 50 }, { "合同计量", 100 },
        { "数量变更计量", 100 } };
    for (int c = 0; c < int(std::size(columns)); ++c)
        header(sheet, 0, c, QString::fromUtf8(columns[c].title), columns[c].width, book);
    int row = 1;
    for (const TndDataRecord* record : treeOrder(data.nddGatherTree())) {
        const bool grey = boolOf(record, "IsSubTender");
        int col = 0;
        for (const char* field : { "Code", "B_Code", "Name", "Units" })
            text(sheet, row, col++, textOf(record, field), book.m_text[grey]);
        for (const char* field : { "DealQuantity", "QcQuantity" }) {
            const double value = floatOf(record, field);
            // A zero becomes an empty cell that keeps its number format, so the sheet does not
            // fill up with "0.00".
            if (value == 0)
                worksheet_write_blank(sheet, lxw_row_t(row), lxw_col_t(col++), book.m_number[grey]);
            else
                worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(col++), value, book.m_number[grey]);
        }
        ++row;
    }
}

// Writes the workbook through fill into a temporary file, then to target.
QString writeWorkbook(const QString& target, const std::function<void(Workbook&)>& fill)
{
    // Declared outside the inner block so that it is destroyed after the book, which still writes
    // to this path when it is closed during an exception.
    TempFileGuard temp(makePrivateTempFileName() + QStringLiteral(".xlsx"));
    {
        Workbook book(temp.path());
        fill(book);
        // libxlsxwriter assembles the file only on closing, so this has to succeed before the file
        // is handed to the target. A failure throws and leaves the target alone.
        book.Close();
    }
    return FinishExcelExport(temp.path(), target);
}

QString validSheetName(QString name)
{
    // Control characters are replaced as well as the reserved ones: "A/B:1" becomes "A_B_1".
    for (QChar& c : name) {
        if (QStringLiteral("[]:*?/\\").contains(c) || c.unicode() < 0x20)
            c = u'_';
    }
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    while (name.endsWith(u'\''))
        name.chop(1);
    // Tested after the apostrophes are gone, since a name made only of them ends up empty here.
    if (name.isEmpty())
        name = QStringLiteral("Sheet");
    if (name.compare(QStringLiteral("History"), Qt::CaseInsensitive) == 0)
        name += QStringLiteral("_");
    return name.left(kMaxSheetName);
}

} // namespace

QStringList MakeSheetNames(const QStringList& names)
{
    QStringList result;
    QSet<QString> used;
    for (const QString& raw : names) {
        const QString base = validSheetName(raw);
        QString name = base;
        for (int n = 2; used.contains(name.toLower()); ++n) {
            const QString suffix = QStringLiteral("(%1)").arg(n);
            // The suffix is put on the base each time, so suffixes do not pile up. A base of 31
            // characters is cut to 28 to make room for "(2)".
            name = base.left(kMaxSheetName - suffix.size()) + suffix;
        }
        used.insert(name.toLower());
        result << name;
    }
    return result;
}

TstgExcelExport::TstgExcelExport(const TstgGatherData& data)
    : m_data(data)
{
}

QString TstgExcelExport::ExportAllErrors(const QString& target)
{
    const TndDataSet& tenders = m_data.nddSubTenders();
    QStringList names;
    for (int i = 0; i < tenders.RecordCount(); ++i)
        names << textOf(tenders.Records(i), "Name");
    // The names are made in one call so that they are unique across the whole book, and sheets[i]
    // belongs to tender record i. A tender without errors still gets a sheet with its headers.
    const QStringList sheets = MakeSheetNames(names);
    return writeWorkbook(target, [&](Workbook& book) {
        for (int i = 0; i < tenders.RecordCount(); ++i)
            writeErrorSheet(book.AddSheet(sheets[i]), m_data, intOf(tenders.Records(i), "ID"), book);
    });
}

QString TstgExcelExport::ExportTenderErrors(int tenderID, const QString& tenderName, const QString& target)
{
    // The name goes through MakeSheetNames even for a single sheet, because a tender name may hold
    // characters a sheet name cannot.
    return writeWorkbook(target, [&](Workbook& book) {
        writeErrorSheet(book.AddSheet(MakeSheetNames({ tenderName }).constFirst()), m_data, tenderID, book);
    });
}

QString TstgExcelExport::ExportGather(const QString& target)
{
    return writeWorkbook(
        target, [&](Workbook& book) { writeGatherSheet(book.AddSheet(QStringLiteral("分包数据汇总")), m_data, book); });
}
