#pragma once

#include "platform/SqlDatabase.h"
#include "project/tender/TProjectData.h"
#include "reports/TMemoryReportManager.h"
#include "reports/TReportConfig.h"
#include "reports/TTemplateManager.h"
#include "tests/support/ScriptedInteraction.h"
#include "ui/reports/TReportsForm.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class QPrinter;
class QToolButton;
class QWidget;
class TExTreeNode;
class TExTreeView;

// A report window over small templates of its own: a flow list of change
// orders read by query from the table BGL (No, Code, Amount) of the
// database the template's "数据库" picks, the tender's own by default.
class ReportWindowTest : public testing::Test
{
protected:
    ReportWindowTest();

    // Writes a template file into the templates folder; extraHeader adds
    // header lines ("数据库=1\r\n").
    QString writeTemplate(const QString& file, const QString& name, const QString& extraHeader = {},
        const QString& category = QStringLiteral("02"), const QString& categoryName = QStringLiteral("计量支付"));
    // The list read from a data set of type 0 (the query text of the
    // template's interaction information on the tender's main database);
    // sql replaces the query text (its first three columns are shown).
    QString writeQuerySetTemplate(const QString& file, const QString& name, const QString& sql = kChangeOrderQuery);
    static inline const QString kChangeOrderQuery = QStringLiteral("select No, Code, Amount from BGL order by No");
    // A template whose document is empty.
    QString writeEmptyTemplate(const QString& file, const QString& name);
    // Replaces the rows of BGL in the database, their codes starting with
    // the prefix.
    static void fillRows(SqlDatabase& db, int rows, const QString& prefix = QStringLiteral("BG"));
    // Rows that make exactly that many pages (after a first showing).
    int rowsForPages(int pages) const;

    TReportsForm& open();

    QTemporaryDir dir;
    ScriptedInteraction user;
    TProjectData tender;
    SqlDatabase main;
    std::unique_ptr<TTemplateManager> templates;
    std::unique_ptr<TReportConfig> config;
    std::unique_ptr<TMemoryReportManager> manager;
    std::unique_ptr<TReportsForm> form;
};

// The tree's leaf of the template of that name; nullptr when none.
TExTreeNode* templateLeaf(TExTreeView& tree, const QString& name);

// The window's tool button with that caption; nullptr when it has none.
QToolButton* commandButton(QWidget& window, const QString& caption);

// The texts of every cell of every sheet of a workbook, and its sheet count
// first.
QString workbookTexts(const QString& path);

// Answers the print dialog for a scope, counting its calls.
struct PrintDialogAnswer {
    explicit PrintDialogAnswer(bool print);
    ~PrintDialogAnswer();
    PrintDialogAnswer(const PrintDialogAnswer&) = delete;
    PrintDialogAnswer& operator=(const PrintDialogAnswer&) = delete;
    std::function<bool(QPrinter&, int, int)> previous;
    int calls = 0;
};

// The report printer writes a PDF file for a scope.
struct PrinterToFile {
    explicit PrinterToFile(const QString& file);
    ~PrinterToFile();
    PrinterToFile(const PrinterToFile&) = delete;
    PrinterToFile& operator=(const PrinterToFile&) = delete;
};
