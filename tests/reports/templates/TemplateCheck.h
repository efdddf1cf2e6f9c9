#pragma once

// The check every shipped report template passes: it loads into the report
// engine, binds only data types that exist and no more fields than their
// data sets have (named as the data set names them), every query it carries
// prepares against the tender's report tables, and it is fetched and
// paginated without a warning or an error box.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class SqlDatabase;
class TMemoryReportManager;
class TPrintComXML;
class TProjectData;
class TReportPrepare;
class ScriptedInteraction;

struct TemplateCheckContext {
    TProjectData& Tender;
    TMemoryReportManager& Manager;
    TReportPrepare& Prepare;
    ScriptedInteraction& Ui;
    // The gather database that templates on a project or zone gather read.
    SqlDatabase* Gather = nullptr;
};

// The problems of one template document, empty when it passes; the header
// text is the packed file's. The loaded, paginated report is left in
// `report` for a caller who wants to draw it.
QStringList CheckTemplate(
    const QByteArray& document, const QString& headerText, TemplateCheckContext& context, TPrintComXML& report);

class TPrintCom;
struct TFieldRec;

// The amount fields of a loaded report: fields shown by its flow, bill or
// cross-tab objects as numbers with two decimals and thousands grouped,
// other than unit prices and percentages.
QList<TFieldRec*> AmountFields(const TPrintCom& report);

// The amount cells of every page of a paginated report whose values were
// set to one figure: how many show it, the amount columns of the flow that
// show it nowhere, and the texts of the cells that do not fit their cell on
// one line in their font (the engine would shrink them).
struct AmountFit {
    int Shown = 0;
    QStringList ColumnsNotShown;
    QStringList Overflowing;
};
AmountFit FitOfAmounts(TPrintCom& report, const QString& figure);

// The texts of the cells of pages fromPage to toPage of a paginated report,
// as the engine hands them to the workbook writers (output-data mode); a
// text drawn twice at one place counts once, as it prints.
QStringList PageCellTexts(TPrintCom& report, int fromPage, int toPage);

// Sets the values of every flow, bill and cross-tab field that shows a
// figure to the figures at the tender's limits, in its first row (the
// others 0): quantities (3 decimals) 9,999,999.999, unit prices
// 99,999,999.99 and amounts 999,999,999,999.99, negative in the fields of
// differences; fields held as text take the figure's text. Ratios keep
// their values. Returns the number of fields set.
int SetFiguresAtTheirLimits(TPrintCom& report);

// Whether a form over several tenders reads the tender open in the program
// at the period and round it shows (the chapter gathers, with the payments
// of the period), rather than the ledger's accumulated figures of its last
// period.
bool ReadsTheOpenTendersPeriod(const QByteArray& document);
