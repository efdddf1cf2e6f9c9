/*
 * Tests the attachment pane as CreateAttachmentPane connects it to a real ledger. The fixture
 * generates and opens a tender, and the tests move the ledger's current row and watch the pane.
 * Two callbacks tell the pane which view is shown and whether it is the active assistant page;
 * unless the ledger is shown and the pane is active, it keeps the item it had.
 */
#include "ui/cloud/AttachmentPane.h"
#include "ui/cloud/TUpFileManageView.h"

#include "dataset/TndDataView.h"
#include "dataset/TndValue.h"
#include "measure/TenderModules.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TLedgerModules.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TProjectData.h"
#include "project/tender/TUpFiles.h"
#include "project/util/AppPaths.h"
#include "tests/support/ListedTender.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/Shots.h"
#include "tools/TenderGenerator.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace
{

// A generated tender open in full, its ledger view and the pane over it; the
// test says which view the side bar shows and whether the pane is the
// active assistant page.
class AttachmentPaneWiring : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PrepareTenderFolders();
        // The modules have to be installed before the tender is opened, as the ledger view used
        // below comes from one of them.
        InstallTenderModules();
        TenderSpec spec;
        spec.bills = 120;
        spec.seed = 45;
        spec.periods = 1;
        spec.auditRounds = 1;
        writeTenderFile(GetProjectsPath() + QStringLiteral("三标段.tdr"), spec);
        tender = OpenListedTender(QStringLiteral("三标段.tdr"), QStringLiteral("三标段"));
        view = &TLedgerModules::Of(*tender)->CompileData().ndvBillsCompile();
    }
    void TearDown() override
    {
        // The pane listens to a view owned by the tender, so it goes first. A test that made no
        // pane leaves the pointer null, and deleting that does nothing.
        delete pane;
        tender.reset();
        UninstallTenderModules();
    }

    void makePane()
    {
        // Both callbacks read the fixture's members when they are called, so a test can change the
        // answers after the pane has been made.
        pane = CreateAttachmentPane(
            *tender, [this] { return shownView; }, [this] { return active; });
        pane->resize(395, 300);
        pane->show();
    }
    // The ID of the ledger row, made current in the view.
    int selectRow(int row)
    {
        view->SetCurrentIndex(row);
        return static_cast<TBillsRecord*>(view->Current())->ID()->AsInteger();
    }

    ScriptedInteraction ui;
    std::unique_ptr<TProjectData> tender;
    TndDataView* view = nullptr;
    TUpFileManageView* pane = nullptr;
    int shownView = 0;
    bool active = true;
};

TEST_F(AttachmentPaneWiring, ThePaneFollowsTheLedgersCurrentItemWhileItIsShown)
{
    makePane();
    const int second = selectRow(2);
    TUpFile& file = tender->UpFiles().Add(second);
    // Without the period that is open, the attachment would be left out of the pane.
    file.Phase = tender->PhaseIndex();
    file.FileName = QStringLiteral("现场照片.jpg");
    file.OwnerName = QStringLiteral("张工");

    // The file was added while row 2 was already current, so the test leaves that row and returns
    // to make the pane read the list again.
    selectRow(1);
    EXPECT_EQ(pane->ViewCount(), 0);
    const QString firstCaption = pane->lblBillName->text();
    EXPECT_FALSE(firstCaption.isEmpty());
    selectRow(2);
    EXPECT_EQ(pane->ViewCount(), 1) << "the item's attachment of the open period";
    saveShot(*pane, QStringLiteral("attachment_pane_ledger"));

    // Each case breaks one of the two conditions and leaves the other fulfilled.
    const struct {
        const char* what;
        int view;
        bool shown;
    } ignored[] = { { "the measurement view is shown", 1, true }, { "another assistant page is active", 0, false } };
    for (const auto& c : ignored) {
        SCOPED_TRACE(c.what);
        shownView = c.view;
        active = c.shown;
        selectRow(1);
        EXPECT_EQ(pane->ViewCount(), 1) << "still the item shown before";
        // Puts the ledger back on the row the pane still shows, so the next case starts from the
        // same place.
        selectRow(2);
    }
}

TEST_F(AttachmentPaneWiring, AFreedPaneNoLongerListensToTheLedger)
{
    makePane();
    // The tender and its view live on, so the connection to the ledger has to end with the pane;
    // otherwise the next change of row would call into freed memory.
    delete pane;
    pane = nullptr;
    selectRow(3); // nothing left to tell
    // A second pane on the same ledger must be connected afresh and get its caption from the next
    // change of row.
    makePane();
    selectRow(4);
    EXPECT_FALSE(pane->lblBillName->text().isEmpty());
}

} // namespace
