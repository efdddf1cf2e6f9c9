// The report template catalogue against the stand-in of the report service:
// the lists, downloads into "ReportTemplates", claim codes in "Cloud.ini".
#include "tests/exchange/cloud/CloudFixture.h"

#include "platform/ProgramFolder.h"
#include "project/options/TIniFile.h"
#include "project/util/AppPaths.h"
#include "reports/TReportArchiver.h"
#include "reports/catalogue/TReports.h"

#include <QDir>
#include <QFile>

namespace
{
using Kind = IUserInteraction::Kind;

// QString::arg(id) fills both %1 places at once and leaves %2 for the version, so id 12 gives 模板12
// as name and 12 as 报表ID.
QByteArray documentOf(int id, const QString& version)
{
    return QStringLiteral("<报表 名称=\"模板%1\" 报表ID=\"%1\" 版本=\"%2\"><页/></报表>").arg(id).arg(version).toUtf8();
}

// The order of versions matters: callers pass the newest first, and the tests rely on versions[0]
// being the newest. Each version gets a two-line note, so a test can see whether the line break
// survives the trip.
WebStandIn::ReportTemplate offered(int id, const QString& name, const QString& category, const QStringList& versions)
{
    WebStandIn::ReportTemplate entry;
    entry.id = id;
    entry.name = name;
    entry.category = category;
    for (const QString& version : versions)
        entry.versions.append({ version, QStringLiteral("修订 %1\n第二行").arg(version), documentOf(id, version) });
    return entry;
}

// A template file of the folder as a download leaves it.
void writeLocal(const QString& name, int id, const QString& version)
{
    QDir().mkpath(GetReportTemplatesPath());
    SrtFile::WriteTemplateFile(GetReportTemplatesPath() + name,
        QStringLiteral("名称=%1\r\n报表ID=%2\r\n版本=%3\r\n").arg(name).arg(id).arg(version), QStringLiteral("a.xml"),
        documentOf(id, version));
}

// Turns each row into "ID:State" in list order, so one comparison covers which rows are there,
// their order and their state.
QStringList states(const QList<TCatalogueRow>& rows)
{
    QStringList list;
    for (const TCatalogueRow& row : rows)
        list << QStringLiteral("%1:%2").arg(row.ID).arg(row.State);
    return list;
}

// Gives the whole header text, not the bare version, so callers look for "版本=..." in it or compare
// it as a whole. A file that can't be opened gives an empty string.
QString localVersionOf(const QString& name)
{
    QFile file(GetReportTemplatesPath() + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return SrtFile::HeaderTextOf(file.read(SrtFile::HeaderSize));
}

class ReportCatalogue : public CloudFixture
{
protected:
    void SetUp() override
    {
        CloudFixture::SetUp();
        QDir(GetReportTemplatesPath()).removeRecursively();
        auto& offer = standIn.reportTemplates();
        offer.append(
            offered(11, QStringLiteral("中期支付证书"), QStringLiteral("支付"), { "2016-08-01", "2016-05-01" }));
        offer.append(offered(12, QStringLiteral("清单汇总表.srt"), QStringLiteral("清单"), { "2017-01-01" }));
        offer.append(offered(13, QStringLiteral("变更台账"), QStringLiteral("变更"),
            { "2018-03-01", "2018-02-01", "2018-01-01", "2017-12-01" }));
        // Template 20 carries a claim code, which keeps it out of the public library: the tests
        // see three online rows although four templates are offered.
        auto custom = offered(20, QStringLiteral("定制表"), QStringLiteral("定制"), { "1.0" });
        custom.claimCode = QStringLiteral("ABC123");
        custom.project = QStringLiteral("某高速公路");
        offer.append(custom);
    }
    // Building the catalogue already sends its requests, so local files, queued replies and a
    // replaced web object have to be in place before this call. The catalogue gets a bare pointer,
    // so web must outlive it.
    std::unique_ptr<TReports> open() { return std::make_unique<TReports>(web.get()); }
};
} // namespace

// Covers the three outcomes of comparing versions: 11 has the newest one, 12 has 2016-12-01 while
// 2017-01-01 is offered, and 99 is unknown to the service.
TEST_F(ReportCatalogue, ListsLocalTemplatesAgainstTheServiceAndTheLibrary)
{
    writeLocal(QStringLiteral("中期支付证书.srt"), 11, QStringLiteral("2016-08-01"));
    writeLocal(QStringLiteral("清单汇总表.srt"), 12, QStringLiteral("2016-12-01"));
    writeLocal(QStringLiteral("自编表.srt"), 99, QStringLiteral("1")); // the service does not know it
    const auto catalogue = open();

    ASSERT_EQ(standIn.requests().first().path, QStringLiteral("api/report/update/get"));
    // The ids are sorted first because the test doesn't fix the order in which the folder's files
    // are sent.
    QStringList sent = standIn.requests().first().field(QStringLiteral("idlist")).split(',');
    sent.sort();
    EXPECT_EQ(sent, (QStringList { "11", "12", "99" }));
    // By category, then newest version first; 99 gets no row.
    EXPECT_EQ(states(catalogue->Local().Rows()), (QStringList { "11:已下载", "12:更新" }));
    EXPECT_TRUE(catalogue->HasUpdates());
    catalogue->ShowUpdatesOnly(true);
    EXPECT_EQ(states(catalogue->Local().Rows()), QStringList { "12:更新" });

    // ShowUpdatesOnly is still on here, yet 11 is listed: that filter narrows the local list and
    // leaves the online one alone. The online rows also don't follow the category order, as 13
    // comes last.
    EXPECT_EQ(states(catalogue->Online().Rows()), (QStringList { "11:已下载", "12:更新", "13:下载" }));
    EXPECT_EQ(catalogue->Online().Find(12)->Name, QStringLiteral("清单汇总表.srt")) << "no second extension";
    EXPECT_EQ(catalogue->Online().Find(13)->Name, QStringLiteral("变更台账.srt"));
    EXPECT_EQ(catalogue->FindReport(11)->UpdateNotes, QStringLiteral("修订 2016-08-01\n第二行"));
    // The first entry is the caption of the filter, not a category. 定制 is missing because its only
    // template needs a claim code.
    EXPECT_EQ(catalogue->GetCategories(), (QStringList { "按类别筛选", "变更", "支付", "清单" }));
    catalogue->FilterCategory(QStringLiteral("变更"));
    EXPECT_EQ(states(catalogue->Online().Rows()), QStringList { "13:下载" });
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(ReportCatalogue, AnEmptyFolderSendsNoUpdateCheckButStillAsksForTheLibrary)
{
    const auto catalogue = open();
    // The single request is the one for the library, known by its areacate field; with no ids to
    // send, the update check is skipped.
    ASSERT_EQ(standIn.requests().size(), 1);
    EXPECT_EQ(standIn.requests().first().field(QStringLiteral("areacate")), QStringLiteral("2"));
    EXPECT_FALSE(catalogue->HasLocal());
    EXPECT_EQ(catalogue->Online().Rows().size(), 3);
}

TEST_F(ReportCatalogue, AFailedUpdateCheckLeavesBothListsEmpty)
{
    // A local file is needed here, because with an empty folder the update check wouldn't be sent
    // and the queued reply would stay unused.
    writeLocal(QStringLiteral("中期支付证书.srt"), 11, QStringLiteral("2016-08-01"));
    standIn.queueReply(QStringLiteral("api/report/update/get"), 500, "down");
    const auto catalogue = open();
    EXPECT_FALSE(catalogue->HasLocal());
    EXPECT_TRUE(catalogue->Online().IsEmpty());
    // One message for the whole opening: the library list stays empty without a second complaint.
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages().first().title, QStringLiteral("提示"));
    EXPECT_EQ(ui.messages().first().text, QStringLiteral("报表更新检测失败，请检查网络！"));
}

TEST_F(ReportCatalogue, DownloadPacksTheTemplateIntoTheFolderAndUpdatesEveryList)
{
    const auto catalogue = open();
    TReport* entry = catalogue->FindReport(13);
    ASSERT_TRUE(entry);
    ASSERT_TRUE(entry->Download(entry->NewestVer));

    EXPECT_EQ(entry->LocalVer, QStringLiteral("2018-03-01"));
    EXPECT_TRUE(localVersionOf(QStringLiteral("变更台账.srt")).contains(QStringLiteral("版本=2018-03-01")));
    // The local list was empty when the catalogue was opened; the download itself adds the row,
    // with no need to open the catalogue again.
    EXPECT_EQ(states(catalogue->Local().Rows()), QStringList { "13:已下载" });
    EXPECT_EQ(catalogue->Online().Find(13)->State, QStringLiteral("已下载"));
    // The exact list also proves that no half-written or intermediate file stays in the folder.
    EXPECT_EQ(QDir(GetReportTemplatesPath()).entryList(QDir::Files), QStringList { "变更台账.srt" });
    EXPECT_TRUE(tempEntries().isEmpty()) << tempEntries().join(' ').toStdString();

    // An older version from the history: the state shows 更新 again.
    entry->LoadHistory();
    // Four versions are offered but three are kept, counted from the newest: 2018-03-01,
    // 2018-02-01, 2018-01-01. The oldest, 2017-12-01, drops out.
    ASSERT_EQ(entry->HistoryVersions.size(), 3);
    EXPECT_EQ(entry->HistoryVersions[2].first, QStringLiteral("2018-01-01"));
    ASSERT_TRUE(entry->Download(QStringLiteral("2018-01-01")));
    EXPECT_EQ(catalogue->Local().Find(13)->State, QStringLiteral("更新"));
    EXPECT_EQ(catalogue->Local().AllRows().size(), 1) << "its row is updated, not added again";
    EXPECT_TRUE(localVersionOf(QStringLiteral("变更台账.srt")).contains(QStringLiteral("版本=2018-01-01")));
    EXPECT_TRUE(ui.messages().isEmpty());
}

// Starts from an older local copy, so a failed download has something to lose: file, LocalVer and
// state must all be as before.
TEST_F(ReportCatalogue, AFailedDownloadLeavesNothingBehind)
{
    writeLocal(QStringLiteral("中期支付证书.srt"), 11, QStringLiteral("2016-05-01"));
    const QString before = localVersionOf(QStringLiteral("中期支付证书.srt"));
    const auto catalogue = open();
    TReport* entry = catalogue->FindReport(11);
    ASSERT_TRUE(entry);

    struct Case {
        const char* what;
        QByteArray document;
        int status;
        QString message;
    };
    const QList<Case> cases {
        { "the document is missing", {}, 404, QStringLiteral("报表文件下载失败，请重试！") },
        { "the document is no XML", "<broken", 200, QStringLiteral("报表文件损坏，加密失败无法使用，请重试！") },
    };
    for (const Case& failure : cases) {
        // Messages of the previous case are dropped, as each case expects exactly one.
        ui.clear();
        // Changed after the catalogue was opened, so the entry still knows 2016-08-01 as the
        // newest version and its state stays 更新.
        standIn.reportTemplates()[0].versions[0].document = failure.document;
        if (failure.status != 200)
            standIn.reportTemplates()[0].versions[0].version = QStringLiteral("gone");
        EXPECT_FALSE(entry->Download(QStringLiteral("2016-08-01"))) << failure.what;
        EXPECT_EQ(entry->LocalVer, QStringLiteral("2016-05-01")) << failure.what;
        EXPECT_EQ(catalogue->Local().Find(11)->State, QStringLiteral("更新")) << failure.what;
        EXPECT_EQ(localVersionOf(QStringLiteral("中期支付证书.srt")), before) << failure.what;
        EXPECT_EQ(QDir(GetReportTemplatesPath()).entryList(QDir::Files), QStringList { "中期支付证书.srt" });
        EXPECT_TRUE(tempEntries().isEmpty()) << failure.what;
        ASSERT_EQ(ui.messages().size(), 1) << failure.what;
        EXPECT_EQ(ui.messages().first().text, failure.message) << failure.what;
        // Puts the version name back for the next case. Otherwise the broken document would never
        // be served and that case would fail as missing, with the wrong message.
        standIn.reportTemplates()[0].versions[0].version = QStringLiteral("2016-08-01");
    }
}

TEST_F(ReportCatalogue, AClaimCodeListsItsTemplatesAndIsStoredOnce)
{
    auto catalogue = open();
    // An unknown code gives false and an information message, and the custom list stays empty.
    EXPECT_FALSE(catalogue->ClaimCustom(QStringLiteral("NOPE")));
    EXPECT_EQ(ui.texts(Kind::Info), QStringList { "没有找到该领取码的定制报表！" });
    EXPECT_TRUE(catalogue->Custom().IsEmpty());

    ASSERT_TRUE(catalogue->ClaimCustom(QStringLiteral("ABC123")));
    EXPECT_EQ(states(catalogue->Custom().Rows()), QStringList { "20:下载" });
    const QString ini = programFolder() + QStringLiteral("Cloud.ini");
    // A new TIniFile reads the file from disk, which shows that the code was really written, under
    // the project's name as key.
    EXPECT_EQ(
        TIniFile(ini).ReadString(QStringLiteral("Codes"), QStringLiteral("某高速公路")), QStringLiteral("ABC123"));

    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    // Closed before the next claim, so that the claim could write the file, and opened again
    // afterwards so that reading starts at the beginning.
    file.close();
    // The same code in small letters is accepted too, and must count as the stored one: the bytes
    // of the file stay the same.
    ASSERT_TRUE(catalogue->ClaimCustom(QStringLiteral("abc123")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), stored) << "a stored code is not written again";

    // A new catalogue has no memory of the claim, so its codes can only come from the file.
    catalogue = open();
    EXPECT_EQ(catalogue->Codes(), (QList<QPair<QString, QString>> { { "某高速公路", "ABC123" } }));

    // The stand-in started again points [URL] at itself and keeps the codes.
    standIn.writeCloudIni(ini);
    catalogue = open();
    EXPECT_EQ(catalogue->Codes(), (QList<QPair<QString, QString>> { { "某高速公路", "ABC123" } }));
}

TEST_F(ReportCatalogue, WithoutAServerNothingIsSent)
{
    // The file goes first and the web object is built after it, so that the new object finds no
    // server address. Opening the catalogue comes last, because it keeps to the web object it is
    // given.
    QFile::remove(programFolder() + QStringLiteral("Cloud.ini"));
    web = std::make_unique<TPHPWeb>();
    const auto catalogue = open();
    EXPECT_TRUE(standIn.requests().isEmpty());
    EXPECT_TRUE(catalogue->Online().IsEmpty());
    // The template folder is empty, so opening would only ask for the library, and that one
    // attempt gives one message.
    EXPECT_EQ(ui.messages().size(), 1);
}
