// The sub-contract gathers as the main window runs them: the command opens
// its windows modally and waits in them, and the commands of those windows'
// own menus run meanwhile.

#include "dataset/TndDataSet.h"
#include "gather/subcontract/TstgGclFailList.h"
#include "gather/subcontract/TstgSubGatherFileHelper.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tests/exchange/excel/XlsxFixture.h"
#include "tests/gather/subcontract/StgLedgers.h"
#include "tests/support/Shots.h"
#include "tests/support/WhenModal.h"
#include "ui/common/BusyGuard.h"
#include "ui/main/TSubGatherCommands.h"
#include "ui/subgather/SubGatherCommands.h"
#include "ui/subgather/TstgGclImportHintForm.h"
#include "ui/subgather/TstgGclResultForm.h"
#include "ui/subgather/TstgResultForm.h"
#include "ui/subgather/TstgSelectFileForm.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace
{

using Kind = IUserInteraction::Kind;

// The action of that name in the window's pop-up menu of that name.
QAction* menuAction(QWidget& window, const char* menu, const char* action)
{
    // The search covers all descendants and matches the object name, so a menu nested deeper in
    // the window is found too. A missing menu gives null, as a missing action does.
    auto* popup = window.findChild<QMenu*>(QLatin1String(menu));
    if (!popup)
        return nullptr;
    // Items are matched by object name rather than caption, so rewording a menu text leaves the
    // tests working. Actions inside submenus are not searched.
    for (QAction* item : popup->actions()) {
        if (item->objectName() == QLatin1String(action))
            return item;
    }
    return nullptr;
}

// Triggers a menu action; false when the window has no such action.
bool trigger(QWidget& window, const char* menu, const char* action)
{
    QAction* item = menuAction(window, menu, action);
    if (!item)
        return false;
    // The handlers run before this call returns, so a caller can look at the outcome on its next
    // line. The true that follows says only that the action was found; whether it did its work is
    // for the test to check.
    item->trigger();
    return true;
}

class SubGatherMenus : public StgGathered
{
};

// Gathers a sub-contract over an exported base, exports the result both ways from the pop-up menu,
// then imports the gather file into the main tender. The scripts for both windows are set up
// before the command starts, because the command waits in those windows and returns only after
// they close.
TEST_F(SubGatherMenus, TheResultWindowExportsFromItsMenuAndTheGatherFileImports)
{
    const QString base = ExportBase(baseID);
    const QString sgf = GetExePath() + QStringLiteral("分包汇总.sgf");
    const QString book = GetExePath() + QStringLiteral("分包汇总.xlsx");
    whenModal<TstgSelectFileForm>([&](TstgSelectFileForm& form) {
        form.leSumBaseFile()->setText(base);
        form.SetTicked(subID, true);
        form.btnOkClick();
    });
    // Each trigger adds 1 when its action exists, so 2 at the end means that the script ran and
    // found both menu items.
    int exports = 0;
    whenModal<TstgResultForm>([&](TstgResultForm& form) {
        // The file picker's answer is set before the action is triggered, since the action asks
        // for its file while it runs.
        ui.answerPicker(sgf);
        exports += trigger(form, "dxpmGatherTree", "actnExportStgResult");
        ui.answerPicker(book);
        exports += trigger(form, "dxpmGatherTree", "actnExportStgResultExcel");
        saveShot(form, QStringLiteral("stg-result-after-export"));
    });
    // As the main window's command runs it.
    EXPECT_TRUE(RunCommand([] { RunStgGather(); }));
    EXPECT_EQ(exports, 2);
    EXPECT_TRUE(ui.texts(Kind::Info).isEmpty()) << ui.texts(Kind::Info).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty()) << ui.texts(Kind::Error).join(QLatin1Char('\n')).toStdString();

    ASSERT_TRUE(QFile::exists(sgf));
    // The file is read back and must hold as many rows as the gather tree has records, so a
    // truncated export fails here.
    EXPECT_EQ(TstgSubGatherFileHelper::ReadRows(sgf).size(), size_t(data.nddGatherTree().RecordCount()));
    ASSERT_TRUE(QFile::exists(book));
    // The script prints three lines: the first sheet's name, its header row, and whether some row
    // has 203-1-a in its second column (r[1] counts from 0).
    const QString sheet = openpyxl(book,
        QStringLiteral("print(wb.sheetnames[0]); print([c.value for c in ws[1]]); "
                       "print(any(r[1] == '203-1-a' for r in ws.iter_rows(values_only=True)))"));
    EXPECT_EQ(sheet.trimmed(),
        QStringLiteral("分包数据汇总\n['项目节编号', '清单编号', '名称', '单位', '合同计量', '数量变更计量']\nTrue"))
        << sheet.toStdString();

    // The main tender takes the gather file into its current period.
    const auto tender = OpenListed(baseID);
    // Both answers are in place before the import starts: yes to its question, then the gather
    // file for its picker.
    ui.answerQuestions({ true });
    ui.answerPicker(sgf);
    EXPECT_TRUE(RunCommand([&] { ImportSubGatherData(*tender, TSubGatherFileKind::Sgf); }));
    // Comparing whole maps of bill id to quantity also catches a quantity that landed on a bill
    // other than 102 and 105.
    EXPECT_EQ(StgDealQuantities(*tender), (QMap<int, double>({ { 102, 10 }, { 105, 7 } })));
}

// A section row: it has a code but no bill code, unit or price. A parent of -1 puts it at the top
// level.
StgBill xmj(int id, int parent, const char* code, const char* name)
{
    return { id, parent, QString::fromUtf8(code), {}, QString::fromUtf8(name), {}, 0 };
}

// A bill row, the reverse of xmj: the code stays empty, and the bill code, unit and unit price are
// filled.
StgBill gcl(int id, int parent, const char* bCode, const char* name, const char* units, double price)
{
    return { id, parent, {}, QString::fromUtf8(bCode), QString::fromUtf8(name), QString::fromUtf8(units), price };
}

// The hint handler is static and would outlive the test that set it, so it is cleared after each
// test.
class SubGatherGclMenus : public StgFixture
{
protected:
    ~SubGatherGclMenus() override { TstgGclFailList::SetHintHandler({}); }
};

// Two sub-contract tenders measure 203-1-a, 2 at price 10 and 3 at price 12, and the first also
// measures 6 of 204-2-a. The gather has to merge the former into one row of 5, and the import has
// to place that row and list the other as not imported.
TEST_F(SubGatherGclMenus, TheResultWindowExportsFromItsMenuAndTheFailListSaves)
{
    const int first = AddTender(QStringLiteral("分包甲"),
        { xmj(1, -1, "1", "第一部分"), gcl(100, 1, "203-1-a", "挖土方", "m3", 10),
            gcl(101, 1, "204-2-a", "厚10cm", "m2", 8) },
        { { 100, 2 }, { 101, 6 } });
    // Same bill code, name and unit as in the first tender; only the price differs, which is what
    // brings up the warning.
    const int second = AddTender(QStringLiteral("分包乙"),
        { xmj(1, -1, "1", "第一部分"), gcl(100, 1, "203-1-a", "挖土方", "m3", 12) }, { { 100, 3 } });
    // The main tender has no 204-2-a: that item is listed as not imported.
    const int main = AddTender(QStringLiteral("总包"),
        { xmj(1, -1, "1", "第一部分"), gcl(102, 1, "203-1-a", "挖土方", "m3", 11) }, { { 102, 9 } });
    const QString sgfg = GetExePath() + QStringLiteral("分包汇总.sgfg");
    const QString book = GetExePath() + QStringLiteral("分包汇总.xlsx");
    const QString fails = GetExePath() + QStringLiteral("未导入.xlsx");

    whenModal<TstgGclSelectFileForm>([&](TstgGclSelectFileForm& form) {
        form.SetTicked(first, true);
        form.SetTicked(second, true);
        form.btnOkClick();
    });
    int exports = 0;
    whenModal<TstgGclResultForm>([&](TstgGclResultForm& form) {
        ui.answerPicker(sgfg);
        exports += trigger(form, "dxpmGatherTree", "actnExportStgResult");
        ui.answerPicker(book);
        exports += trigger(form, "dxpmGatherTree", "actnExportStgResultExcel");
        saveShot(form, QStringLiteral("stg-gcl-result-after-export"));
    });
    EXPECT_TRUE(RunCommand([] { RunStgGclGather(); }));
    EXPECT_EQ(exports, 2);
    EXPECT_TRUE(ui.texts(Kind::Info).isEmpty()) << ui.texts(Kind::Info).join(QLatin1Char('\n')).toStdString();
    // 203-1-a is one row at 10, the first price: the warning names both.
    EXPECT_EQ(ui.texts(Kind::Warning),
        QStringList(
            { "以下清单的编号、名称、单位相同而单价不同，汇总结果合为一行，数量相加，单价取最先汇总的一个，请核对："
              "\r\n203-1-a 挖土方 m3：分包标段[分包甲] 第2行 单价 10；分包标段[分包乙] 第2行 单价 12" }));
    ASSERT_TRUE(QFile::exists(sgfg));
    ASSERT_TRUE(QFile::exists(book));
    // Each row is printed without its first column and without empty cells, so the expected text
    // holds only the filled values.
    const QString rows = openpyxl(
        book, QStringLiteral("for r in ws.iter_rows(values_only=True): print([v for v in r[1:] if v is not None])"));
    // The merged row keeps price 10, and its quantity is 2 + 3 = 5.
    EXPECT_TRUE(rows.contains(QStringLiteral("['203-1-a', '挖土方', 'm3', 10, 5]"))) << rows.toStdString();

    // The import runs as a command too; its list of what it could not place
    // saves from its own button.
    InstallSubGatherWindows();
    bool saved = false;
    whenModal<TstgGclImportHintForm>([&](TstgGclImportHintForm& form) {
        ui.answerPicker(fails);
        // The form's result is read right after the click, so saving has to finish and accept the
        // window within the click itself.
        form.findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
        saved = form.result() == QDialog::Accepted;
    });
    const auto tender = OpenListed(main);
    ui.answerQuestions({ true });
    ui.answerPicker(sgfg);
    EXPECT_TRUE(RunCommand([&] { ImportSubGatherData(*tender, TSubGatherFileKind::Sgfg); }));
    // Bill 102 held 9 before the import. It ends at 5, not 14: the gathered quantity replaces the
    // measured one instead of adding to it.
    EXPECT_EQ(StgDealQuantities(*tender), (QMap<int, double>({ { 102, 5 } })));
    EXPECT_TRUE(saved);
    ASSERT_TRUE(QFile::exists(fails));
    const QString listed = openpyxl(
        fails, QStringLiteral("for r in ws.iter_rows(values_only=True): print([v for v in r if v is not None])"));
    // The unplaced bill keeps its price 8 and quantity 6, so the saved list is enough to enter it
    // by hand.
    EXPECT_TRUE(listed.contains(QStringLiteral("['204-2-a', '厚10cm', 'm2', 8, 6]"))) << listed.toStdString();
}

// A bill without a unit price measured by an amount alone (602-1, 3,000
// typed in the period): the list, its workbook and the gather file carry
// quantities, so the warning names the tender, row, bill and amount before
// the result window shows.
TEST_F(SubGatherGclMenus, AnAmountWithoutAQuantityIsNamedBeforeTheResultShows)
{
    // The amount fits the quantity, 2 × 10 = 20, so this bill serves as the one that must not be
    // warned about.
    StgMeasure earth { 100, 2 };
    earth.dealAmount = 20;
    // Quantity 0 with an amount of 3000, on a bill whose price is 0: the amount cannot be derived
    // from the quantity.
    StgMeasure guardrail { 101, 0 };
    guardrail.dealAmount = 3000;
    const int sub = AddTender(QStringLiteral("分包甲"),
        { xmj(1, -1, "1", "第一部分"), gcl(100, 1, "203-1-a", "挖土方", "m3", 10),
            gcl(101, 1, "602-1", "波形梁护栏", "m", 0) },
        { earth, guardrail });
    const QString book = GetExePath() + QStringLiteral("分包汇总.xlsx");

    whenModal<TstgGclSelectFileForm>([&](TstgGclSelectFileForm& form) {
        form.SetTicked(sub, true);
        form.btnOkClick();
    });
    QStringList warnedBeforeResult;
    bool exported = false;
    whenModal<TstgGclResultForm>([&](TstgGclResultForm& form) {
        // The warnings are copied while the result window is open. Read after the command
        // returned, they would not show that the warning came first.
        warnedBeforeResult = ui.texts(Kind::Warning);
        ui.answerPicker(book);
        exported = trigger(form, "dxpmGatherTree", "actnExportStgResultExcel");
    });
    EXPECT_TRUE(RunCommand([] { RunStgGclGather(); }));
    ASSERT_EQ(warnedBeforeResult.size(), 1);
    // The guardrail is row 3, after the section and the earthwork bill.
    EXPECT_TRUE(warnedBeforeResult[0].contains(
        QStringLiteral("分包标段[分包甲] 第3行 602-1 波形梁护栏：合同计量 0 m，金额 3000")))
        << warnedBeforeResult[0].toStdString();
    EXPECT_FALSE(warnedBeforeResult[0].contains(QStringLiteral("203-1-a"))) << warnedBeforeResult[0].toStdString();
    // The workbook lists the bill, by the quantities the gather carries.
    ASSERT_TRUE(exported);
    const QString rows = openpyxl(
        book, QStringLiteral("for r in ws.iter_rows(values_only=True): print([v for v in r[1:] if v is not None])"));
    EXPECT_TRUE(rows.contains(QStringLiteral("['203-1-a', '挖土方', 'm3', 10, 2]"))) << rows.toStdString();
    // The match stops after the unit, so the test leaves open what the price and quantity cells
    // hold.
    EXPECT_TRUE(rows.contains(QStringLiteral("['602-1', '波形梁护栏', 'm'"))) << rows.toStdString();
}

} // namespace
