#include "exchange/cloud/TSignOnlineUpload.h"
#include "exchange/cloud/TSignReports.h"
#include "tests/exchange/cloud/CloudFixture.h"

#include "platform/ZipArchive.h"
#include "project/util/AppPaths.h"
#include "tests/support/QtPrinters.h"

#include <QFile>

namespace
{

// A report of n pages as the engine would hand it over: each page a small
// file standing for its JPEG, the PDF a small file.
class FakePages : public ISignReportPages
{
public:
    explicit FakePages(int pages)
        : m_pages(pages)
    {
    }
    int PageCount() const override { return m_pages; }
    // Fractions on purpose: 209.6 by 297.4 has to be sent as 210_297, which shows rounding to the
    // nearest millimetre; cutting off would give 209.
    QSizeF PageSizeMM() const override { return { 209.6, 297.4 }; }
    // Pages count from 1. The number goes into the file so that a test can tell which page was
    // sent, and into rendered, so that a test can see which pages were asked for at all.
    void RenderPageToJpeg(int page, const QString& fileName) override
    {
        QFile file(fileName);
        if (file.open(QIODevice::WriteOnly))
            file.write("page " + QByteArray::number(page));
        rendered << page;
    }
    void ExportAllPages(const QString& pdfFileName) override
    {
        QFile file(pdfFileName);
        if (file.open(QIODevice::WriteOnly))
            file.write("%PDF-1.4 stand-in");
    }
    QList<int> rendered;

private:
    int m_pages;
};

class SignUpload : public CloudFixture
{
protected:
    // Declared before the uploader that is built on it, so it is destroyed after it.
    TSignReports reports;
    std::unique_ptr<TSignOnlineUpload> uploader;
    QStringList asked;

    void SetUp() override
    {
        CloudFixture::SetUp();
        // The target's numbers come back in the requests as project 11, tender 22 and phaseno 2.
        uploader = std::make_unique<TSignOnlineUpload>(*web, reports, TSignTarget { 11, 22, 2 });
        // Stands in for the rename dialog: it notes the proposed name and answers with
        // renameAnswer as it is at the time of the call, so a test can change the answer after
        // SetUp.
        uploader->AskRename = [this](const QString& proposed) {
            asked << proposed;
            return renameAnswer;
        };
    }
    bool renameAnswer = true;

    QStringList requestPaths() const
    {
        QStringList paths;
        for (const WebStandIn::Request& request : standIn.requests())
            paths << request.path;
        return paths;
    }
};

} // namespace

TEST_F(SignUpload, ANameSentBeforeGetsTheNextNumber)
{
    // Each entry is period, name and owner. In period 2 both A and A(1) are taken, so A becomes
    // A(2); B is taken in period 1 only and stays free for the target's period 2.
    standIn.signs() = { { 2, "A", 7 }, { 2, "A(1)", 8 }, { 1, "B", 7 } };
    QString name = QStringLiteral("A");
    EXPECT_TRUE(uploader->CheckReportName(name));
    EXPECT_EQ(name, QStringLiteral("A(2)"));
    EXPECT_EQ(asked, QStringList { "A(2)" });

    renameAnswer = false;
    name = QStringLiteral("A");
    EXPECT_FALSE(uploader->CheckReportName(name)) << "cancel in the rename dialog";

    // The refused attempt was noted as well; without clearing, the check below that fresh names
    // open no dialog would fail.
    asked.clear();
    for (const QString& fresh : { QStringLiteral("B"), QStringLiteral("C") }) {
        name = fresh;
        EXPECT_TRUE(uploader->CheckReportName(name)) << "B was sent for another period only";
        EXPECT_EQ(name, fresh);
    }
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(standIn.requests().last().body, QByteArray("tender=22&phaseno=2"));
}

// Pins the limit from both sides: 201 pages are refused, 200 still go. The refusal comes before
// any request or rendering, so it costs no work.
TEST_F(SignUpload, AReportOfMoreThanTwoHundredPagesIsRefused)
{
    FakePages tooLong(201);
    EXPECT_FALSE(uploader->UploadSign(tooLong, QStringLiteral("R")));
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Info), QStringList { QStringLiteral("该报表不支持在线签署功能。") });
    EXPECT_TRUE(standIn.requests().isEmpty());
    EXPECT_TRUE(tooLong.rendered.isEmpty());

    FakePages longest(200);
    EXPECT_TRUE(uploader->UploadSign(longest, QStringLiteral("R")));
    EXPECT_EQ(longest.rendered.size(), 200);
}

TEST_F(SignUpload, SigningSendsTheFieldsThePagesAndThePdf)
{
    // The name is already taken in this period, so the upload has to go out as 报表(1), while the
    // owner sent is 7 and not the 3 of the earlier entry.
    standIn.signs() = { { 2, "报表", 3 } };
    FakePages pages(3);
    EXPECT_TRUE(uploader->UploadSign(pages, QStringLiteral("报表")));
    EXPECT_EQ(requestPaths(), (QStringList { "sign/list", "sign/create" }));
    const WebStandIn::Request& sent = standIn.requests().last();
    EXPECT_EQ(partNames(sent),
        (QStringList { "project", "tender", "phaseno", "name", "ownuid", "widhei", "upfile(file)", "upspdf(file)" }));
    EXPECT_EQ(sent.field(QStringLiteral("project")), QStringLiteral("11"));
    EXPECT_EQ(sent.field(QStringLiteral("tender")), QStringLiteral("22"));
    EXPECT_EQ(sent.field(QStringLiteral("phaseno")), QStringLiteral("2"));
    EXPECT_EQ(sent.field(QStringLiteral("name")), QStringLiteral("报表(1)"));
    EXPECT_EQ(sent.field(QStringLiteral("ownuid")), QStringLiteral("7"));
    EXPECT_EQ(sent.field(QStringLiteral("widhei")), QStringLiteral("210_297"));
    EXPECT_TRUE(sent.parts[7].data.startsWith("%PDF"));

    // Part 6 is the archive with the pages. It is written to disk first because ZipReader is given
    // a file name.
    const QString zip = makeFile(QStringLiteral("sent.zip"), sent.parts[6].data);
    QStringList names;
    const ZipReader reader(zip);
    for (const ZipEntry& entry : reader.entries())
        names << entry.name;
    names.sort();
    EXPECT_EQ(names, (QStringList { "1.jpg", "2.jpg", "3.jpg" }));

    // The first entry is the one that was on the service before, the second is the new one. It
    // keeps the name 报表, without the (1) that was sent.
    ASSERT_EQ(reports.Count(), 2);
    EXPECT_EQ(reports.At(1).Name, QStringLiteral("报表")) << "listed under the template's own name";
    EXPECT_EQ(reports.At(1).OwnerUID, 7);
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Info), QStringList { QStringLiteral("上传完成。") });
    EXPECT_EQ(ui.progress().first().text, QStringLiteral("上传中，请等待..."));
    EXPECT_EQ(ui.progress().last().what, QStringLiteral("close"));
    EXPECT_TRUE(tempEntries().isEmpty()) << tempEntries().join(QLatin1Char(',')).toStdString();
}

TEST_F(SignUpload, ARefusedSigningSaysWhyAndLeavesNoFiles)
{
    // Status 200 with "false" in the body is a refusal: the service's msg is put in front of the
    // fixed text, and nothing is added to the list.
    standIn.queueReply(QStringLiteral("sign/create"), 200, R"({"status":"false","msg":"名额已满"})");
    FakePages pages(1);
    EXPECT_FALSE(uploader->UploadSign(pages, QStringLiteral("R")));
    EXPECT_EQ(
        ui.texts(IUserInteraction::Kind::Warning), QStringList { QStringLiteral("名额已满, 上传数据失败，请重试。") });
    EXPECT_EQ(reports.Count(), 0);
    EXPECT_EQ(ui.progress().last().what, QStringLiteral("close"));
    EXPECT_TRUE(tempEntries().isEmpty());

    // The body claims success, so only the HTTP status can make this attempt fail.
    standIn.queueReply(QStringLiteral("sign/create"), 404, R"({"status":"true"})");
    EXPECT_FALSE(uploader->UploadSign(pages, QStringLiteral("R"))) << "a 404 is a failure";
    EXPECT_EQ(reports.Count(), 0);
}

TEST_F(SignUpload, SketchesGoUpPageByPageUnderTheirRecord)
{
    FakePages pages(3);
    EXPECT_TRUE(uploader->UploadSketch(pages, QStringLiteral("草图")));
    EXPECT_EQ(requestPaths(),
        (QStringList {
            "sign/list", "intermediate/create", "intermediate/upload", "intermediate/upload", "intermediate/upload" }));
    // The form body has the name in GBK bytes (草 is B2 DD) and escapes the underscore as %5F,
    // whereas the multipart signing sends 210_297 as it is. totalnum announces how many page
    // uploads follow.
    EXPECT_EQ(standIn.requests()[1].body,
        QByteArray("project=11&tender=22&phaseno=2&name=%B2%DD%CD%BC&ownuid=7&widhei=210%5F297&totalnum=3"));
    for (int page = 1; page <= 3; ++page) {
        // Requests 0 and 1 are the list and the create call, so page 1 is request 2.
        const WebStandIn::Request& sent = standIn.requests()[1 + page];
        EXPECT_EQ(partNames(sent), (QStringList { "signid", "md5_sign", "imediate(file)" }));
        EXPECT_EQ(sent.field(QStringLiteral("signid")), QStringLiteral("1"));
        // 32 characters is the length of an MD5 written in hex; the value itself isn't checked.
        EXPECT_EQ(sent.field(QStringLiteral("md5_sign")).size(), 32);
        EXPECT_EQ(sent.parts[2].data, "page " + QByteArray::number(page));
    }
    EXPECT_EQ(reports.Count(), 1);
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Info), QStringList { QStringLiteral("上传完成。") });
    EXPECT_TRUE(tempEntries().isEmpty());
}

TEST_F(SignUpload, AFailedSketchPageEndsTheUploadButTheRecordStays)
{
    // Queued replies are used in order: page 1 is accepted and page 2 refused.
    standIn.queueReply(QStringLiteral("intermediate/upload"), 200, R"({"status":"true","msg":""})");
    standIn.queueReply(QStringLiteral("intermediate/upload"), 200, R"({"status":"false","msg":"页面损坏"})");
    FakePages pages(3);
    EXPECT_THROW(uploader->UploadSketch(pages, QStringLiteral("S")), EAbort);
    // Page 3 was never rendered, so each page is rendered just before it is sent and not all of
    // them up front.
    EXPECT_EQ(pages.rendered, (QList<int> { 1, 2 }));
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Warning), QStringList { QStringLiteral("页面损坏") });
    EXPECT_EQ(reports.Count(), 1) << "the record was made on the service";
    // The upload ends by an exception, and still the progress window is closed and the temporary
    // files are removed.
    EXPECT_EQ(ui.progress().last().what, QStringLiteral("close"));
    EXPECT_TRUE(tempEntries().isEmpty());

    // A refused record is reported by false and not by EAbort, unlike a refused page, and the list
    // keeps its one entry from before.
    standIn.queueReply(QStringLiteral("intermediate/create"), 200, R"({"status":"false","msg":"未审批"})");
    EXPECT_FALSE(uploader->UploadSketch(pages, QStringLiteral("T")));
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Warning).last(), QStringLiteral("网络错误：未审批"));
    EXPECT_EQ(reports.Count(), 1) << "no record, no entry";
}
