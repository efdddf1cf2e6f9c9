// The tender list's exports of a tender that is open in a tab with edits
// not yet saved: the user is asked whether to save it first, and the file
// carries what the window shows, the tender as last saved, or nothing; a
// tender never saved goes out only saved.

#include "controls/adapters/TndGridTreeDBA.h"
#include "controls/grid/TKXGrid.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "exchange/TProjectImport.h"
#include "exchange/TTenderImport.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TLedgerModules.h"
#include "project/manager/TProjectManagerData.h"
#include "project/records/TBillsIDTree.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tests/support/Shots.h"
#include "tests/ui/UiFixture.h"
#include "tools/TenderGenerator.h"
#include "ui/common/SaveOpenTenders.h"
#include "ui/common/TWindowInteraction.h"
#include "ui/ledger/TBillsCompileFrame.h"
#include "ui/main/TMainForm.h"
#include "ui/manager/TProjectManagerFrame.h"
#include "ui/manager/TTenderListBinding.h"
#include "ui/project/TProjectFrame.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using Kind = IUserInteraction::Kind;

namespace
{

// The ledger total: the sum of the top-level rows.
double ledgerTotal(const TndIDTree& tree)
{
    double total = 0;
    for (const TndIDTreeNode* top = tree.GetFirstNode(); top; top = top->GetNextSibling())
        total += top->GetRecord()->ValueByName(QStringLiteral("TotalPrice"))->AsFloat();
    return total;
}

double figure(const TndIDTreeNode* node, const char* field)
{
    return node->GetRecord()->ValueByName(QLatin1String(field))->AsFloat();
}

// What a tender file holds: its ledger total and one bill's quantity.
struct FileFigures {
    double total = 0;
    double quantity = 0;
};

FileFigures figuresOfFile(const QString& tenderFile, int billID)
{
    TProjectData tender;
    tender.OpenBillsCompile(tenderFile);
    const TndIDTree& tree = TLedgerModules::Of(tender)->CompileData().Tree();
    const TndIDTreeNode* bill = tree.FindNode(billID);
    return { ledgerTotal(tree), bill ? figure(bill, "OrgQuantity") : -1 };
}

class ExportOpenTender : public UiTest
{
protected:
    ExportOpenTender()
    {
        folder = addFolder(QStringLiteral("京港高速公路"));
        tenderNode = addTender(QStringLiteral("一标段"), folder);
        TenderSpec spec;
        spec.bills = 120;
        spec.seed = 5;
        writeTenderFile(GetProjectsPath() + recordOf(tenderNode).FileName, spec);
        window = std::make_unique<TMainForm>();
        window->resize(1200, 700);
        window->show();
        window->OpenProject(recordOf(tenderNode));
        ui.clear();
        QDir().mkpath(GetExePath() + QStringLiteral("out"));
    }
    ~ExportOpenTender() override { window.reset(); }

    TProjectFrame& frame() const { return *window->GetActiveProjectFrame(); }
    TndIDTree& ledger() const { return TLedgerModules::Of(frame().Tender())->CompileData().Tree(); }
    // Types a new quantity into the first leaf bill, as a user does in the
    // ledger grid; answers that bill's ID.
    int typeQuantity(const QString& quantity)
    {
        TBillsCompileFrame& compile = *frame().BillsCompileFrame();
        TndIDTree& tree = ledger();
        for (int i = 0; i < tree.GetCount(); ++i) {
            TndIDTreeNode* node = tree.GetItem(i);
            if (node->GetHasChildren()
                || node->GetRecord()->ValueByName(QStringLiteral("B_Code"))->AsString().isEmpty())
                continue;
            for (TndIDTreeNode* p = node->Parent(); p; p = p->Parent())
                p->SetExpanded(true);
            TKXGrid& grid = *compile.Grid();
            const int col = compile.Adapter()->VisibleIndexOfField(QStringLiteral("OrgQuantity")) + 1;
            grid.GetCell(col, node->FlatIndex() + grid.FixedRowCount())->SetText(quantity);
            return node->ID();
        }
        ADD_FAILURE() << "no leaf bill";
        return -1;
    }
    void exportSelected(TndIDTreeNode* node)
    {
        TProjectManagerFrame& list = *window->ManagerFrame();
        list.Binding().Locate(node);
        list.UpdateActions();
        list.Action(QStringLiteral("actnExport"))->trigger();
    }

    TndIDTreeNode* folder = nullptr;
    TndIDTreeNode* tenderNode = nullptr;
    std::unique_ptr<TMainForm> window;
};

} // namespace

TEST_F(ExportOpenTender, TheListAsksAndTheFileCarriesWhatTheChoiceSays)
{
    const QString tenderFile = GetProjectsPath() + recordOf(tenderNode).FileName;
    const int bill = typeQuantity(QStringLiteral("9000"));
    ASSERT_GE(bill, 0);
    const double shown = ledgerTotal(ledger());
    const FileFigures saved = figuresOfFile(tenderFile, bill);
    ASSERT_NE(saved.total, shown) << "the edit moves the total";
    ASSERT_NE(saved.quantity, 9000);

    const QString mtf = GetExePath() + QStringLiteral("out/一标段.mtf");
    // 取消: no file is asked for and none written; the tender stays unsaved.
    ui.answerSaveQuestions({ SaveAnswer::Cancel });
    exportSelected(tenderNode);
    ASSERT_EQ(ui.texts(Kind::Question).size(), 1);
    EXPECT_TRUE(ui.texts(Kind::Question).first().contains(QStringLiteral("“一标段”")))
        << ui.texts(Kind::Question).first().toStdString();
    EXPECT_TRUE(ui.pickerCalls().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(mtf));
    EXPECT_EQ(figuresOfFile(tenderFile, bill).total, saved.total);

    // 不保存: the tender as last saved goes out, and stays so in its file.
    // 保存: the tender is saved first and the file carries the window's
    // figures, also in the tender list's row of the imported copy.
    const struct {
        SaveAnswer answer;
        double total;
        double quantity;
    } cases[] = {
        { SaveAnswer::DontSave, saved.total, saved.quantity },
        { SaveAnswer::Save, shown, 9000 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.answer));
        QFile::remove(mtf);
        ui.clear();
        ui.answerSaveQuestions({ c.answer });
        ui.answerPicker(mtf);
        exportSelected(tenderNode);
        EXPECT_TRUE(ui.texts(Kind::Error).isEmpty()) << ui.texts(Kind::Error).join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(QFileInfo(mtf).isFile());
        TndIDTreeNode* copy = TTenderImport(folder, QStringLiteral("副本"), mtf).Execute();
        ASSERT_NE(copy, nullptr);
        const FileFigures imported = figuresOfFile(GetProjectsPath() + recordOf(copy).FileName, bill);
        EXPECT_DOUBLE_EQ(imported.total, c.total);
        EXPECT_DOUBLE_EQ(imported.quantity, c.quantity);
        if (c.answer == SaveAnswer::Save) // the list's figures of the saved tender go along
            EXPECT_DOUBLE_EQ(
                list().GetRow(copy->ID())->DealTotalPrice, list().GetRow(tenderNode->ID())->DealTotalPrice);
        EXPECT_DOUBLE_EQ(figuresOfFile(tenderFile, bill).total, c.total) << "the tender's own file";
    }
}

// A folder holding the open tender: one question names it, and the folder
// file carries its edit.
TEST_F(ExportOpenTender, AFolderWithAnOpenTenderCarriesItsEdits)
{
    const int bill = typeQuantity(QStringLiteral("9000"));
    const double shown = ledgerTotal(ledger());
    const QString mpf = GetExePath() + QStringLiteral("out/京港高速公路.mpf");
    ui.answerSaveQuestions({ SaveAnswer::Save });
    ui.answerPicker(mpf);
    exportSelected(folder);
    ASSERT_EQ(ui.texts(Kind::Question).size(), 1);
    ASSERT_TRUE(QFileInfo(mpf).isFile());
    TndIDTreeNode* copy = TProjectImport(nullptr, QStringLiteral("导入的项目"), mpf).Execute();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->Children().size(), 1u);
    const FileFigures imported = figuresOfFile(GetProjectsPath() + recordOf(copy->Children().front()).FileName, bill);
    EXPECT_DOUBLE_EQ(imported.total, shown);
    EXPECT_DOUBLE_EQ(imported.quantity, 9000);
}

// A new tender never saved has no file to go out as last saved: the list
// offers only to save it first or not to export, and the file carries the
// ledger the window shows.
TEST_F(ExportOpenTender, ANewTenderNeverSavedGoesOutOnlyAsTheWindowShowsIt)
{
    TndIDTreeNode* fresh = addTender(QStringLiteral("新标段"), folder);
    window->OpenProject(recordOf(fresh));
    ASSERT_EQ(frame().Tender().ID(), fresh->ID());
    ASSERT_TRUE(frame().Tender().IsNewFile());
    const int shownRows = ledger().GetCount();
    ASSERT_GT(shownRows, 0);
    ui.clear();
    const QString mtf = GetExePath() + QStringLiteral("out/新标段.mtf");
    const QString question = NeverSavedQuestion({ QStringLiteral("新标段") }, QStringLiteral("导出"));

    // 取消: no file is asked for and none written.
    ui.answerQuestions({ false });
    exportSelected(fresh);
    EXPECT_EQ(ui.texts(Kind::Question), QStringList({ question }));
    EXPECT_TRUE(ui.pickerCalls().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(mtf));
    EXPECT_FALSE(frame().Tender().HasSavedFile());

    // 确定: saved first; the file holds the tender of the window.
    ui.clear();
    ui.answerQuestions({ true });
    ui.answerPicker(mtf);
    exportSelected(fresh);
    EXPECT_EQ(ui.texts(Kind::Question), QStringList({ question }));
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty()) << ui.texts(Kind::Error).join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(QFileInfo(mtf).isFile());
    TndIDTreeNode* copy = TTenderImport(folder, QStringLiteral("副本"), mtf).Execute();
    ASSERT_NE(copy, nullptr);
    TProjectData imported;
    imported.OpenBillsCompile(GetProjectsPath() + recordOf(copy).FileName);
    EXPECT_FALSE(imported.IsNewFile());
    EXPECT_EQ(TLedgerModules::Of(imported)->CompileData().Tree().GetCount(), shownRows);

    // Saved once, the tender has a file to go out as last saved.
    ui.clear();
    ui.answerSaveQuestions({ SaveAnswer::Cancel });
    exportSelected(fresh);
    EXPECT_EQ(ui.texts(Kind::Question),
        QStringList({ SaveFirstQuestion({ QStringLiteral("新标段") }, QStringLiteral("导出")) }));
}

// The question as the window shows it: its three answers, Escape cancels,
// and a cancelled export writes nothing. A picture of it for a person.
TEST_F(ExportOpenTender, TheWindowsQuestionOffersSaveDontSaveAndCancel)
{
    typeQuantity(QStringLiteral("9000"));
    TWindowInteraction windows;
    const UserInteractionScope scope(windows);
    QStringList buttons;
    QString text;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            // Another window (the file picker) came first: closed, so the
            // test ends.
            ADD_FAILURE() << "no question before the export";
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            return;
        }
        text = box->text();
        for (QAbstractButton* button : box->buttons())
            buttons << button->text();
        EXPECT_FALSE(saveShot(*box, QStringLiteral("tender-list-export-save-question")).isEmpty());
        QTest::keyClick(box, Qt::Key_Escape);
    });
    exportSelected(tenderNode);
    EXPECT_EQ(text, SaveFirstQuestion({ QStringLiteral("一标段") }, QStringLiteral("导出")));
    buttons.sort();
    QStringList expected { QStringLiteral("保存"), QStringLiteral("不保存"), QStringLiteral("取消") };
    expected.sort();
    EXPECT_EQ(buttons, expected);
    EXPECT_TRUE(QDir(GetExePath() + QStringLiteral("out")).isEmpty()) << "nothing written";
}
