/*
 * Checks a report template from loading to pagination and offers helpers that probe the figures of
 * a loaded report. CheckTemplate loads the document, runs the preparation its header text asks
 * for, compares the template's fields with the columns of its data sets or queries, and fetches
 * and paginates only if that comparison found nothing. Findings gather in one list of problems,
 * which the steps append to. The other functions work on the loaded report: some draw its pages
 * into a collecting sink and study the cells, others pick amount fields or overwrite field values,
 * after which the report must be paginated anew.
 */
#include "tests/reports/templates/TemplateCheck.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndField.h"
#include "platform/QmError.h"
#include "platform/SqlDatabase.h"
#include "printcom/draw/PrintComDraw.h"
#include "printcom/draw/ReportFonts.h"
#include "printcom/draw/TPageCellSink.h"
#include "printcom/template/TPrintComXML.h"
#include "project/tender/TProjectData.h"
#include "reports/TMemoryReportManager.h"
#include "reports/TReportPrepare.h"
#include "tests/support/ScriptedInteraction.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <algorithm>

namespace
{

constexpr int kQueries = 4;
constexpr int kDataSets = 5;

// The "数据准备" value of a header text ("name=value" lines).
int headerValue(const QString& headerText, const QString& key)
{
    // The key must start a line, so a longer name that merely ends in it does not match. The
    // digits are group 2, since group 1 is the line start: "数据准备=3" gives 3. A missing key, a
    // value not starting with a digit and a plain 0 all give 0, which CheckTemplate takes as "not
    // asked for".
    const QRegularExpression line(QStringLiteral("(^|\\n)%1=(\\d+)").arg(key));
    const QRegularExpressionMatch match = line.match(headerText);
    return match.hasMatch() ? match.captured(2).toInt() : 0;
}

// The template's fields of one level against the column names its sources
// hand over, position by position (the engine binds by position).
void compareFields(
    const QString& level, const QList<TFieldRec*>& fields, const QStringList& columns, QStringList& problems)
{
    if (fields.size() > columns.size())
        problems
            << QStringLiteral("%1: %2 fields, the data give only %3").arg(level).arg(fields.size()).arg(columns.size());
    // Only positions both sides have are compared. Surplus template fields were reported above,
    // and surplus data columns are allowed.
    for (int i = 0; i < std::min(int(fields.size()), int(columns.size())); ++i)
        if (fields.at(i)->Name.compare(columns.at(i), Qt::CaseInsensitive) != 0)
            problems << QStringLiteral("%1: field %2 \"%3\" stands where the data have \"%4\"")
                            .arg(level)
                            .arg(i + 1)
                            .arg(fields.at(i)->Name, columns.at(i));
}

// The summary of the payment-item build (type 51) is that of the last build
// (type 50): a user shows it after the build's own report, so it is checked so.
constexpr int kPaymentItemBuild = 50;
constexpr int kPaymentItemSummary = 51;

// The returned data set is dropped; the call is made for the build that the summary then reads
// from the manager.
void runBuildsTheBindingsSummarise(const QList<TDatasetInfoRec*>& bindings, TemplateCheckContext& context)
{
    for (const TDatasetInfoRec* binding : bindings)
        if (binding->DatasetType == kPaymentItemSummary)
            context.Manager.GetDataSet(kPaymentItemBuild, context.Tender);
}

// The columns of all bindings form one list in binding order, so positions run on across data
// sets: after a first set of 3 columns, template field 4 is compared with the first column of the
// second set. A type without data adds no columns, so the fields behind it may be reported as
// mismatches too.
QStringList dataSetColumns(
    const QList<TDatasetInfoRec*>& bindings, TemplateCheckContext& context, QStringList& problems)
{
    // Must come before the loop below, which asks for the summary itself.
    runBuildsTheBindingsSummarise(bindings, context);
    QStringList columns;
    for (const TDatasetInfoRec* binding : bindings) {
        TndDataSet* dataSet = context.Manager.GetDataSet(binding->DatasetType, context.Tender);
        if (!dataSet) {
            problems << QStringLiteral("data type %1 has no data").arg(binding->DatasetType);
            continue;
        }
        for (int i = 0; i < dataSet->FieldCount(); ++i)
            columns << dataSet->Fields().Items(i)->FieldName();
    }
    return columns;
}

QStringList queryColumns(const QList<TSQLRec*>& queries, SqlDatabase& db, QStringList& problems)
{
    QStringList columns;
    for (const TSQLRec* query : queries) {
        // A failure is caught per query, so one bad query does not hide the problems of the next.
        // No row is read here; the second statement serves only to give the column names.
        try {
            db.prepare(QStringLiteral("EXPLAIN ") + query->SQL);
            SqlStatement statement = db.prepare(query->SQL);
            for (int c = 0; c < statement.columnCount(); ++c)
                columns << statement.columnName(c);
        } catch (const std::exception& e) {
            problems << QStringLiteral("query does not prepare: %1").arg(QString::fromUtf8(e.what()));
        }
    }
    return columns;
}

// The list does not own its items; it is valid only while the report keeps its template lists.
template <class T> QList<T*> pointers(const std::vector<std::unique_ptr<T>>& owned)
{
    QList<T*> list;
    for (const auto& item : owned)
        list << item.get();
    return list;
}

void checkBindings(TPrintComXML& report, TemplateCheckContext& context, SqlDatabase& db, QStringList& problems)
{
    const TTemplateLists& lists = report.Lists();
    if (report.Settings.DbInfo.DataKind == kDataSets) {
        compareFields(QStringLiteral("bill"), lists.BillFields,
            dataSetColumns(pointers(lists.BillDatasets), context, problems), problems);
        compareFields(QStringLiteral("flow"), lists.FlowFields,
            dataSetColumns(pointers(lists.FlowDatasets), context, problems), problems);
    } else if (report.Settings.DbInfo.DataKind == kQueries) {
        compareFields(QStringLiteral("bill"), lists.BillFields, queryColumns(pointers(lists.BillQueries), db, problems),
            problems);
        compareFields(QStringLiteral("flow"), lists.FlowFields, queryColumns(pointers(lists.FlowQueries), db, problems),
            problems);
    } else {
        problems << QStringLiteral("data kind %1 is none the program serves").arg(report.Settings.DbInfo.DataKind);
    }
}

void fetchAndPaginate(TPrintComXML& report, TemplateCheckContext& context, SqlDatabase& db, QStringList& problems)
{
    // Both handlers stay on the report after this function returns and hold references to the
    // context and the connection, so these must outlive any later fetch through the same report.
    report.OnGetDatasetEvent = [&context](const TDatasetInfoRec& info, TndDataSet*& dataSet) {
        dataSet = context.Manager.GetDataSet(info.DatasetType, context.Tender);
    };
    report.OnGetDataConnection = [&db](SqlDatabase*& connection) { connection = &db; };
    try {
        report.FetchData();
        report.Paginate();
    } catch (const std::exception& e) {
        problems << QStringLiteral("fetch or pagination failed: %1").arg(QString::fromUtf8(e.what()));
        return;
    }
    if (report.GetPageCount() < 1)
        problems << QStringLiteral("no page");
}

} // namespace

QStringList CheckTemplate(
    const QByteArray& document, const QString& headerText, TemplateCheckContext& context, TPrintComXML& report)
{
    QStringList problems;
    // Boxes left from an earlier template would otherwise be counted against this one.
    context.Ui.clear();
    if (!report.LoadFromStream(document))
        return { QStringLiteral("does not load into the report engine") };
    // Preparation precedes checkBindings because the queries are prepared against the database and
    // the data sets are built there.
    if (headerValue(headerText, QStringLiteral("数据准备")) != 0)
        context.Prepare.Prepare(headerValue(headerText, QStringLiteral("数据准备")));
    SqlDatabase* db = &context.Tender.GetConnection();
    if (headerValue(headerText, QStringLiteral("数据库")) != 0)
        db = context.Gather;
    if (!db)
        return { QStringLiteral("a gather template needs a gather database") };
    checkBindings(report, context, *db, problems);
    // With a wrong binding the fetch is skipped, so the list names the cause and not its
    // consequences.
    if (problems.isEmpty())
        fetchAndPaginate(report, context, *db, problems);
    // A box shown at any step since the clear counts as a problem, even when nothing was thrown.
    for (const ScriptedInteraction::Message& message : context.Ui.messages())
        problems << QStringLiteral("box \"%1\": %2").arg(message.title, message.text);
    return problems;
}

namespace
{

// Unit prices ("Price", "BasePrice", not "TotalPrice") and percentages
// share the amounts' two decimals; they are not amounts.
bool namesARatio(const QString& fieldName)
{
    const QString name = fieldName.toLower();
    for (const char* ratio : { "percent", "precent", "rate", "riskrange", "ecoindex" })
        if (name.contains(QLatin1String(ratio)))
            return true;
    return false;
}

bool namesAnAmount(const QString& fieldName)
{
    const QString name = fieldName.toLower();
    // "BasePrice" ends in "price" and is refused; "EndTotalPrice" does too but contains
    // "totalprice" and is accepted. "TotalPrice1" does not end in "price" and passes, as does any
    // other name that is not a ratio.
    return !namesARatio(name) && (!name.endsWith(QLatin1String("price")) || name.contains(QLatin1String("totalprice")));
}

bool showsAnAmount(const TContentRec& object)
{
    return object.Field && object.ShowInfo.Precision == 2 && object.ShowInfo.ThousandSep == QLatin1String(",")
        && namesAnAmount(object.Field->Name);
}

// The cells of every page in the output-data mode.
class AmountCellSink : public TPageCellSink
{
public:
    // Cells of successive DrawPage calls pile up in drawing order, with no mark where a page ends.
    void AddCell(const TPageCell& cell) override { cells.push_back(cell); }
    std::vector<TPageCell> cells;
};

} // namespace

QList<TFieldRec*> AmountFields(const TPrintCom& report)
{
    const TTemplateLists& lists = report.Lists();
    QList<TFieldRec*> fields;
    auto add = [&fields](const TContentRec& object) {
        // A field shown by several objects is listed once, at its first place in the order flow,
        // bill, cross-tab.
        if (showsAnAmount(object) && !fields.contains(object.Field))
            fields << object.Field;
    };
    for (const auto& object : lists.FlowObjects)
        add(*object);
    for (const auto& object : lists.BillObjects)
        add(*object);
    for (const auto& object : lists.CrossTabs)
        add(object->Content);
    return fields;
}

AmountFit FitOfAmounts(TPrintCom& report, const QString& figure)
{
    AmountCellSink sink;
    for (int page = 1; page <= report.GetPageCount(); ++page)
        report.DrawPage(page, TDrawMode::OutputData, sink);
    AmountFit fit;
    QList<int> shownAt; // the left edges of the cells that show the figure
    for (const TPageCell& cell : sink.cells) {
        if (!cell.Text.contains(figure))
            continue;
        ++fit.Shown;
        shownAt << cell.Rect.Left;
        const QFontMetricsF metrics(ReportFont(cell.Font, cell.Font.Size));
        // Wrapping is measured in the cell's own font size, before any shrinking; anything but
        // exactly one line counts as overflowing.
        if (WrapLines(cell.Rect, report.Settings.CellPadding, false, metrics, cell.Text).size() != 1)
            fit.Overflowing << QStringLiteral("\"%1\" in a cell %2 px wide at %3 px")
                                   .arg(cell.Text)
                                   .arg(cell.Rect.width())
                                   .arg(cell.Font.Size);
    }
    // A column counts as shown when some cell with the figure shares its left edge, so a total
    // printed under the column counts as well. Bill and cross-tab objects are not looked at here.
    for (const auto& object : report.Lists().FlowObjects)
        if (showsAnAmount(*object) && !shownAt.contains(object->Rect.Left))
            fit.ColumnsNotShown << object->Field->Name;
    return fit;
}

QStringList PageCellTexts(TPrintCom& report, int fromPage, int toPage)
{
    AmountCellSink sink;
    for (int page = fromPage; page <= toPage; ++page)
        report.DrawPage(page, TDrawMode::OutputData, sink);
    // A cell drawn twice over itself (two objects in one place) prints once.
    QStringList texts;
    std::vector<std::pair<TPixelRect, QString>> seen;
    for (const TPageCell& cell : sink.cells) {
        // Both rectangle and text must agree; different texts in one place are all kept.
        if (std::find(seen.begin(), seen.end(), std::pair(cell.Rect, cell.Text)) != seen.end())
            continue;
        seen.emplace_back(cell.Rect, cell.Text);
        texts << cell.Text;
    }
    return texts;
}

namespace
{

// The figure at its limit a field shown by the object takes; 0 for none.
double limitFigure(const TContentRec& object)
{
    const TFieldRec* field = object.Field;
    if (!field)
        return 0;
    const int type = field->DataType;
    // Type 8 is the one SetFiguresAtTheirLimits fills with text, so it counts as a number only if
    // the object sets a precision.
    const bool number = type == 4 || type == 5 || type == 15 || (type == 8 && object.ShowInfo.PrecisionSet);
    const QString name = field->Name.toLower();
    if (!number || namesARatio(name))
        return 0;
    const double sign = name.contains(QLatin1String("differ")) ? -1 : 1;
    if (object.ShowInfo.Precision == 3)
        return sign * 9999999.999;
    if (object.ShowInfo.Precision != 2)
        return 0;
    const bool unitPrice = name.endsWith(QLatin1String("price")) && !name.contains(QLatin1String("totalprice"));
    // With two decimals "BasePrice" gets 99999999.99 and "TotalPrice" 999999999999.99; a name
    // containing "differ" turns the sign, so "DifferTotalPrice" gets -999999999999.99.
    return sign * (unitPrice ? 99999999.99 : 999999999999.99);
}

} // namespace

int SetFiguresAtTheirLimits(TPrintCom& report)
{
    const TTemplateLists& lists = report.Lists();
    QList<const TContentRec*> objects;
    for (const auto& object : lists.FlowObjects)
        objects << object.get();
    for (const auto& object : lists.BillObjects)
        objects << object.get();
    for (const auto& object : lists.CrossTabs)
        objects << &object->Content;
    QList<TFieldRec*> done;
    for (const TContentRec* object : objects) {
        const double figure = limitFigure(*object);
        // The first object that yields a figure decides for its field. A field skipped for a 0 is
        // not marked done, so a later object showing it with another precision can still set it.
        if (figure == 0 || done.contains(object->Field))
            continue;
        done << object->Field;
        for (int row = 0; row < object->Field->ValueCount; ++row) {
            // With one row filled and the rest 0, a sum over the rows equals the limit figure and
            // does not exceed it.
            const double value = row == 0 ? figure : 0.0;
            // Fixed notation keeps large values out of exponent form: 999999999999.99 is stored as
            // "999999999999.990".
            object->Field->Values[row]
                = object->Field->DataType == 8 ? QVariant(QString::number(value, 'f', 3)) : QVariant(value);
        }
    }
    return int(done.size());
}

bool ReadsTheOpenTendersPeriod(const QByteArray& document)
{
    static const QRegularExpression dataType(QStringLiteral("DATASET类型=\"(\\d+)\""));
    static const QStringList modules { QStringLiteral("TrmFenwyCustomizedData"), QStringLiteral("TrmLormacData"),
        QStringLiteral("TrmCustomized2Data") };
    // The document is searched as text and need not be loaded into a report. One matching data
    // type is enough; types without a dispatch are passed over.
    for (const QRegularExpressionMatch& match : dataType.globalMatch(QString::fromUtf8(document))) {
        const std::optional<TMemoryReportDispatch> dispatch
            = TMemoryReportManager::DispatchOf(match.captured(1).toInt());
        if (dispatch && dispatch->Kind == TMemoryReportDispatch::Call::MultiTender
            && modules.contains(dispatch->Module))
            return true;
    }
    return false;
}
