// A program folder of one's own (QUMETRA_HOME naming an empty folder) gets
// what the program ships from beside the program at start, and keeps what
// the user has there.
#include "project/util/ShippedFiles.h"
#include "dataset/TndDataSet.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPaymentModules.h"
#include "project/options/TStandardLibs.h"
#include "project/options/TSupportManager.h"
#include "project/tender/TProgramContext.h"
#include "project/util/AppPaths.h"
#include "project/util/DealPaymentText.h"
#include "reports/TTemplateManager.h"
#include "tests/ui/UiFixture.h"
#include "ui/main/TMainForm.h"
#include "ui/project/TProjectFrame.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace
{

// The folder the build puts the program and what it ships in.
QString shippedFolder()
{
    return QStringLiteral(QM_SHIPPED_DIR);
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    file.write(bytes);
}

// The program folder as a new user has it: nothing the program ships, made
// ready at start, then the program-wide objects over it.
class OwnProgramFolder : public UiTest
{
protected:
    OwnProgramFolder()
    {
        context.reset();
        QDir(GetDataPath()).removeRecursively();
        QFile::remove(dealPaymentTxtPath());
    }

    void start()
    {
        seeded = SeedProgramFolder(shippedFolder());
        context = std::make_unique<TProgramContext>();
    }

    SeedResult seeded;
};

} // namespace

TEST_F(OwnProgramFolder, AnEmptyFolderGetsWhatTheProgramShipsAndANewTenderHasItsPaymentItems)
{
    ASSERT_NE(QDir(shippedFolder()).absolutePath(), QDir(GetExePath()).absolutePath());
    ASSERT_FALSE(QFileInfo::exists(GetBaseDatPath()));
    start();
    EXPECT_TRUE(seeded.failed.isEmpty()) << qPrintable(seeded.failed.join(u'\n'));
    for (const QString& file : { GetBaseDatPath(), GetTemplateXlsPath(), dealPaymentTxtPath(),
             GetExePath() + QStringLiteral("ZazuveDor.ini"), GetExePath() + QStringLiteral("README.md") })
        EXPECT_TRUE(QFileInfo(file).isFile()) << qPrintable(file);

    // The standard libraries the options name open, and the budget-estimate
    // breakdown comes beside the default 项目节清单 for 标准库 to open.
    TStandardLibs& libs = GetSupportManager().StandardLibs();
    EXPECT_NE(libs.GetXmLib(), nullptr);
    EXPECT_NE(libs.GetGclLib(), nullptr);
    const QString budget = GetExePath() + QStringLiteral("标准清单/项目节清单/公路工程项目节（概预算）.dat");
    EXPECT_TRUE(seeded.copied.contains(QStringLiteral("标准清单/项目节清单/公路工程项目节（概预算）.dat")))
        << qPrintable(seeded.copied.join(u'\n'));
    EXPECT_NE(libs.OpenChecked(budget), nullptr);

    // A new tender, made and opened as the tender list does, gets the
    // default payment items.
    TMainForm window;
    TndIDTreeNode* tender = addTender(QStringLiteral("一标段"), addFolder(QStringLiteral("京港高速公路")));
    ASSERT_NE(tender, nullptr);
    window.OpenProject(recordOf(tender));
    ASSERT_NE(window.GetActiveProjectFrame(), nullptr);
    auto* payment = window.GetActiveProjectFrame()->Tender().FindModule<TDealPaymentModule>();
    ASSERT_NE(payment, nullptr);
    const size_t defaults = readDealPaymentFile(dealPaymentTxtPath()).size();
    ASSERT_GT(defaults, 5u);
    EXPECT_EQ(size_t(payment->Data().nddDealPayment().RecordCount()), defaults);

    // The report window lists the shipped templates.
    TTemplateManager templates(GetReportTemplatesPath());
    EXPECT_GT(templates.GetCount(), 10);
    EXPECT_TRUE(ui.texts(IUserInteraction::Kind::Error).isEmpty())
        << qPrintable(ui.texts(IUserInteraction::Kind::Error).join(u'\n'));
}

TEST_F(OwnProgramFolder, WhatTheUserHasIsNeverReplaced)
{
    const QByteArray options = "[StdFiles]\nXmLib=我的项目节.dat\n";
    const QByteArray payments = "\"开工预付款\" 1 0 0 0 \"\" \"\" \"\" 0\n";
    const QString ownTemplate = GetReportTemplatesPath() + QStringLiteral("中期支付证书.srt");
    // A 项目节清单 of the user's under the default library's name.
    const QString xmFolder = GetExePath() + QStringLiteral("标准清单/项目节清单/");
    const QString ownLibrary = xmFolder + QStringLiteral("公路工程项目节.dat");
    writeFile(GetExePath() + QStringLiteral("ZazuveDor.ini"), options);
    writeFile(dealPaymentTxtPath(), payments);
    writeFile(ownTemplate, "mine");
    writeFile(ownLibrary, "my library");
    start();
    EXPECT_EQ(contentsOf(GetExePath() + QStringLiteral("ZazuveDor.ini")), options);
    EXPECT_EQ(contentsOf(dealPaymentTxtPath()), payments);
    EXPECT_EQ(contentsOf(ownTemplate), QByteArray("mine"));
    EXPECT_EQ(contentsOf(ownLibrary), QByteArray("my library"));
    EXPECT_FALSE(seeded.copied.contains(QStringLiteral("ZazuveDor.ini")));
    // The rest came, and a second start copies nothing.
    EXPECT_TRUE(QFileInfo(GetBaseDatPath()).isFile());
    EXPECT_TRUE(QFileInfo(xmFolder + QStringLiteral("公路工程项目节（概预算）.dat")).isFile());
    EXPECT_TRUE(SeedProgramFolder(shippedFolder()).copied.isEmpty());
    // No side file is left behind.
    EXPECT_TRUE(QDir(GetDataPath()).entryList({ QStringLiteral("*.seed") }, QDir::Files).isEmpty());
}

TEST_F(OwnProgramFolder, TheProgramsOwnFolderIsLeftAsItIs)
{
    EXPECT_TRUE(SeedProgramFolder(GetExePath()).copied.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(GetBaseDatPath()));
}
