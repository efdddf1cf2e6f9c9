/*
 * Generates a tender file, opens it and lets pane tests drive a grid and read records. open() has
 * to run before firstLeafBill() or a pane is made, since it sets the tender they work on. The
 * static helpers address cells by grid column and row, headings included; colOf() turns a field
 * name into such a column for the ones that click, type or read text.
 */
#include "tests/ui/panes/PaneFixture.h"
#include "tests/support/ListedTender.h"

#include "controls/adapters/TndGridDBA.h"
#include "controls/grid/TKXGrid.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TLedgerModules.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/util/AppPaths.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

TProjectData& PaneTest::open(int periods, int rounds)
{
    // The fields set here replace whatever a test put in them. Others, such as materials and
    // materialRows, keep the values set before the call.
    spec.bills = 300;
    spec.seed = 25;
    spec.periods = periods;
    // Audit rounds belong to a period, so with no periods the count is forced to 0, whatever
    // rounds says.
    spec.auditRounds = periods > 0 ? rounds : 0;
    spec.measuredShare = 0.4;
    spec.paymentItems = 6;
    spec.contractPrice = 12345678.5;
    generated = writeTenderFile(GetProjectsPath() + QStringLiteral("{PANES}"), spec);
    tender = OpenListedTender(QStringLiteral("{PANES}"), QStringLiteral("面板标段"));
    return *tender;
}

void PaneTest::showPane(QWidget& pane, int width, int height)
{
    pane.resize(width, height);
    pane.show();
    QApplication::setActiveWindow(&pane);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&pane));
}

int PaneTest::colOf(const TndCustomGridDBA& adapter, const char* field)
{
    // The visible index starts at the first data column, so the grid's leading columns are added:
    // index 2 with the first data column at 1 gives grid column 3.
    return adapter.VisibleIndexOfField(QLatin1String(field)) + adapter.FirstGridCol();
}

QString PaneTest::text(TKXGrid& grid, int col, int row)
{
    return grid.GetDisplayTextAt(col, row);
}

QPoint PaneTest::cellCenter(const TKXGrid& grid, int col, int row)
{
    int x = 0;
    int y = 0;
    // The extra 1 is the grid line after a cell. With columns of 30 and 50 before one of 80, x is
    // 31 + 51 + 40 = 122.
    for (int i = 0; i < col; ++i)
        x += grid.GetColWidths(i) + 1;
    for (int i = 0; i < row; ++i)
        y += grid.GetRowHeights(i) + 1;
    return { x + grid.GetColWidths(col) / 2, y + grid.GetRowHeights(row) / 2 };
}

void PaneTest::doubleClick(TKXGrid& grid, int col, int row)
{
    QWidget* viewport = grid.viewport();
    const QPointF at = cellCenter(grid, col, row);
    const QPointF global = viewport->mapToGlobal(at);
    // Qt reports a double click as press, release, double click, release; the second press arrives
    // as the double click event itself.
    for (const QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
             QEvent::MouseButtonRelease }) {
        // For a release, Qt's set of held buttons no longer contains the button that was let go.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
}

void PaneTest::typeInto(TKXGrid& grid, int col, int row, const QString& text)
{
    grid.setFocus();
    grid.SetCurCol(col);
    grid.SetCurRow(row);
    for (const QChar ch : text) {
        // Asked again for each character, because the first key can open a cell editor that takes
        // the focus and must receive the rest.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &grid;
        // Qt's key codes for ASCII letters are those of the capitals, so "a" is sent as Key_A.
        // Other characters have no such code here and travel in the event's text.
        const auto key = ch.unicode() < 128 ? Qt::Key(ch.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, target, key, QString(ch), Qt::NoModifier);
    }
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &grid;
    QTest::keyClick(target, Qt::Key_Return);
}

bool PaneTest::canEdit(TKXGrid& grid, int col, int row)
{
    return grid.DoCellCanEdit(QPoint(col, row));
}

QString PaneTest::field(const TndDataRecord* record, const char* name)
{
    // A missing record, a missing field and an empty value all read as an empty string. setField()
    // has no such allowance: there both the record and the field must exist.
    const TndValue* value = record ? record->ValueByName(QLatin1String(name)) : nullptr;
    return value ? value->AsString() : QString();
}

void PaneTest::setField(TndDataRecord* record, const char* name, const QString& value)
{
    record->ValueByName(QLatin1String(name))->SetAsString(value);
}

TndIDTreeNode* PaneTest::firstLeafBill() const
{
    TLedgerModules* ledger = TLedgerModules::Of(*tender);
    for (TndIDTreeNode* node = ledger->CompileData().Tree().GetFirstNode(); node; node = node->GetNext()) {
        const auto* bill = static_cast<const TBillsRecord*>(node->GetRecord());
        // A leaf without a bill code is passed over. The result is null when no leaf qualifies, so
        // callers have to check it.
        if (node->GetChildCount() == 0 && bill && !bill->B_Code()->AsString().isEmpty())
            return node;
    }
    return nullptr;
}
