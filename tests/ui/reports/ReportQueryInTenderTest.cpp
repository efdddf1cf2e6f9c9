// A report window over a real tender whose template query is stopped at
// its bounds: the tender's edits save and come back on reopening.
#include "dataset/TndDataView.h"
#include "dataset/TndViewColumn.h"
#include "measure/TenderModules.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "platform/QmError.h"
#include "platform/SqlDatabase.h"
#include "project/properties/TProjProperties.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tests/support/ListedTender.h"
#include "tests/support/Shots.h"
#include "tests/ui/reports/ReportWindowFixture.h"
#include "tools/TenderGenerator.h"
#include "ui/reports/TReportAdjustForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QTimer>
#include <QToolButton>

namespace
{

using Kind = IUserInteraction::Kind;

class QueryReportInTender : public ReportWindowTest
{
protected:
    QueryReportInTender()
    {
        InstallTenderModules();
        PrepareTenderFolders();
        TenderSpec spec;
        spec.bills = 400;
        spec.periods = 1;
        spec.auditRounds = 1;
        writeTenderFile(GetProjectsPath() + kFile, spec);
        owned = OpenListedTender(kFile, QStringLiteral("查询标段"));
        // Bounds scaled down so that the query stops within a moment.
        manager->SetQueryBounds({ .maxRows = 2000 });
    }
    ~QueryReportInTender() override
    {
        form.reset();
        owned.reset();
        UninstallTenderModules();
    }

    TReportsForm& openOnTender()
    {
        templates = std::make_unique<TTemplateManager>(GetReportTemplatesPath());
        const TReportWindowServices services { templates.get(), config.get(), manager.get(), &owned->GetConnection(),
            true };
        form = std::make_unique<TReportsForm>(*owned, services);
        form->resize(1180, 760);
        return *form;
    }

    // A bill of quantities (a leaf with a code) of the ledger.
    int leafBill()
    {
        return owned->GetConnection()
            .scalar(QStringLiteral("SELECT ID FROM Bills WHERE B_Code <> '' AND IsLeaf <> 0 ORDER BY ID LIMIT 1"))
            ->toInt();
    }

    // Types into the price cell of the bill in the ledger's compile view.
    static void typePrice(TProjectData& tender, int bill, const QString& text)
    {
        TLedgerModules* ledger = TLedgerModules::Of(tender);
        TndDataView& view = ledger->CompileData().ndvBillsCompile();
        const int row = view.IndexOfRecord(ledger->BillsData().FindRecord(bill));
        view.SetCellText(row, view.FindColumn(QStringLiteral("Price"))->Index(), text);
    }

    static double price(TProjectData& tender, int bill)
    {
        return TLedgerModules::Of(tender)
            ->BillsData()
            .FindRecord(bill)
            ->ValueByName(QStringLiteral("Price"))
            ->AsFloat();
    }

    static inline const QString kFile = QStringLiteral("{QUERY}");
    std::unique_ptr<TProjectData> owned;
};

// A query that stops at its row bound, as the report window reads it, lets
// go of the tender's database: the price typed after it is saved.
TEST_F(QueryReportInTender, APriceTypedAfterAStoppedQueryIsSaved)
{
    const int bill = leafBill();
    ASSERT_GT(bill, 0);
    writeQuerySetTemplate(QStringLiteral("cross.srt"), QStringLiteral("三表连接"),
        QStringLiteral("SELECT a.ID FROM Bills a, Bills b, Bills c"));
    TReportsForm& window = openOnTender();
    ASSERT_TRUE(window.SelectTemplate(QStringLiteral("三表连接")));
    const QStringList errors = user.texts(Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().contains(QStringLiteral("报表[三表连接]的查询返回的数据超过 2000 行")))
        << errors.front().toStdString();
    saveShot(window, QStringLiteral("report_query_stopped"));

    user.clear();
    typePrice(*owned, bill, QStringLiteral("123.45"));
    ASSERT_EQ(price(*owned, bill), 123.45);
    EXPECT_NO_THROW(owned->SaveProject());
    EXPECT_TRUE(user.texts(Kind::Error).isEmpty()) << user.texts(Kind::Error).join(u'\n').toStdString();

    const std::unique_ptr<TProjectData> again = OpenListedTender(kFile, QStringLiteral("查询标段"));
    EXPECT_EQ(price(*again, bill), 123.45);
}

// A query left after its first row, by a reader that went no further, is
// let go when the report window closes.
TEST_F(QueryReportInTender, AQueryLeftAfterItsFirstRowIsLetGoWhenTheWindowCloses)
{
    const int bill = leafBill();
    writeQuerySetTemplate(QStringLiteral("bills.srt"), QStringLiteral("清单编号"),
        QStringLiteral("SELECT ID, B_Code, Price FROM Bills ORDER BY ID"));
    TReportsForm& window = openOnTender();
    ASSERT_TRUE(window.SelectTemplate(QStringLiteral("清单编号")));
    EXPECT_TRUE(user.texts(Kind::Error).isEmpty());
    EXPECT_GT(window.PageCount(), 1);
    SqlStatement* left = manager->OpenQuery(QString(), owned->GetConnection().path());
    ASSERT_NE(left, nullptr);
    ASSERT_TRUE(left->step());

    form.reset();
    typePrice(*owned, bill, QStringLiteral("66.5"));
    EXPECT_NO_THROW(owned->SaveProject());
    EXPECT_TRUE(user.texts(Kind::Error).isEmpty()) << user.texts(Kind::Error).join(u'\n').toStdString();
    const std::unique_ptr<TProjectData> again = OpenListedTender(kFile, QStringLiteral("查询标段"));
    EXPECT_EQ(price(*again, bill), 66.5);
}

// The format page of the report settings shows the open tender's
// unit-price-change and change-order switches; OK stores what the user
// ticked into the tender's properties at once.
TEST_F(QueryReportInTender, TheSettingsSwitchTheOpenTendersColumns)
{
    TProjProperties& properties = owned->Properties();
    ASSERT_FALSE(properties.ShowPriceChange());
    ASSERT_TRUE(properties.ShowBGLCode());
    TReportsForm& window = openOnTender();
    bool shown = false;
    QTimer::singleShot(0, [&shown] {
        auto* settings = dynamic_cast<TReportAdjustForm*>(QApplication::activeModalWidget());
        ASSERT_NE(settings, nullptr);
        shown = true;
        EXPECT_TRUE(settings->cbShowPriceChange->isEnabled());
        EXPECT_TRUE(settings->cbShowBGLCode->isEnabled());
        EXPECT_FALSE(settings->cbShowPriceChange->isChecked());
        EXPECT_TRUE(settings->cbShowBGLCode->isChecked()) << "the tender shows the change-order codes";
        settings->cbShowPriceChange->setChecked(true);
        settings->cbShowBGLCode->setChecked(false);
        settings->accept();
    });
    commandButton(window, QStringLiteral("设置"))->click();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(properties.ShowPriceChange());
    EXPECT_FALSE(properties.ShowBGLCode());
    properties.Reload();
    EXPECT_TRUE(properties.ShowPriceChange()) << "written at once";
    EXPECT_FALSE(properties.ShowBGLCode());
}

} // namespace
