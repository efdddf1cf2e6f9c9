#include "tests/exchange/cloud/CloudFixture.h"

#include "platform/ProgramFolder.h"
#include "platform/ZipArchive.h"
#include "tests/support/QtPrinters.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace
{

// Gives lowercase hex text, the form in which the MD5_Zip field is compared.
QByteArray md5Hex(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
}

// A small zip archive holding one entry with that content.
QByteArray zipBytes(const QByteArray& content)
{
    const QString path = programFolder() + QStringLiteral("made.zip");
    {
        // The writer has its own block so that it is closed and destroyed before the file is read
        // back.
        ZipWriter zip(path);
        zip.addData(QStringLiteral("Info.xml"), content);
        zip.close();
    }
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.remove();
    return bytes;
}

// A missing file and an empty one both give an empty array, so a match with non-empty content also
// proves that the file exists.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The sixth argument and the eighth choose the endpoint: true for the sixth posts to
// period/…/creat, while false goes to user/audit/measure or, when the eighth is false too, to
// user/set/…/checkno.
TEST_F(CloudFixture, APeriodPackageGoesUpWithItsPartsInOrder)
{
    const QByteArray content = "package body";
    const QString package = makeFile(QStringLiteral("Web/ProjectFile.up"), content);
    QString msg;
    EXPECT_TRUE(web->UploadAuditPackage(7, 8, 2, package, QStringLiteral("jl"), true, msg, true, QString()));
    ASSERT_EQ(standIn.requests().size(), 1);
    const WebStandIn::Request& sent = standIn.requests().first();
    EXPECT_EQ(sent.path, QStringLiteral("period/7/8/2/creat"));
    // The file goes first, followed by a plain field of the same name that carries the file name.
    // On the audit path below, the ordinary fields come before the file instead.
    EXPECT_EQ(partNames(sent), (QStringList { "upfile(file)", "upfile", "MD5_JL", "MD5_Zip" }));
    EXPECT_EQ(sent.field(QStringLiteral("upfile")), QStringLiteral("ProjectFile.up"))
        << "the file's name only: its folder tells the user's name";
    EXPECT_EQ(sent.parts[0].data, content);
    EXPECT_EQ(sent.field(QStringLiteral("MD5_JL")), QStringLiteral("jl"));
    EXPECT_EQ(sent.field(QStringLiteral("MD5_Zip")).toUtf8(), md5Hex(content));
    EXPECT_FALSE(QFileInfo::exists(package));

    // The upload above deleted the package, so the same path is filled again; the variable still
    // names it.
    makeFile(QStringLiteral("Web/ProjectFile.up"), content);
    EXPECT_TRUE(
        web->UploadAuditPackage(7, 8, 2, package, QStringLiteral("jl"), false, msg, true, QStringLiteral("同意")));
    EXPECT_EQ(standIn.requests().last().path, QStringLiteral("user/audit/measure"));
    EXPECT_EQ(partNames(standIn.requests().last()),
        (QStringList {
            "userid", "tenderid", "phaseno", "CheckerMemo", "upfile(file)", "upfile", "MD5_JL", "MD5_Zip" }));
    EXPECT_EQ(standIn.requests().last().field(QStringLiteral("CheckerMemo")), QStringLiteral("同意"));

    makeFile(QStringLiteral("Web/ProjectFile.up"), content);
    EXPECT_TRUE(web->UploadAuditPackage(7, 8, 2, package, QString(), false, msg, false, QStringLiteral("退回")));
    EXPECT_EQ(standIn.requests().last().path, QStringLiteral("user/set/7/8/2/checkno"));
    EXPECT_EQ(partNames(standIn.requests().last()).first(), QStringLiteral("CheckerMemo"));
}

TEST_F(CloudFixture, ThePeriodPackageIsDeletedInEveryOutcome)
{
    const QString path = QStringLiteral("period/1/2/3/creat");
    const QString package = programFolder() + QStringLiteral("Web/P.up");
    // Creates the package anew for each call; without that, the checks that it is gone would pass
    // on the previous call's deletion.
    auto upload = [&](QString& msg) {
        makeFile(QStringLiteral("Web/P.up"), "zip");
        return web->UploadAuditPackage(1, 2, 3, package, QString(), true, msg, true, QString());
    };
    QString msg;
    // A refusal arrives with HTTP 200, so the status in the body decides, and the service's own
    // text ends up in msg.
    standIn.queueReply(path, 200, R"({"status":"false","msg":"期数不符"})");
    EXPECT_FALSE(upload(msg));
    EXPECT_EQ(msg, QStringLiteral("期数不符"));
    EXPECT_FALSE(QFileInfo::exists(package)) << "refused";

    // The body claims success here, yet the HTTP code outweighs it.
    standIn.queueReply(path, 500, R"({"status":"true"})");
    EXPECT_FALSE(upload(msg)) << "a 500 is a failure";
    EXPECT_FALSE(QFileInfo::exists(package)) << "server error";

    standIn.stop();
    // The package must be gone although the call ends in an exception, so the deletion cannot
    // depend on a normal return.
    EXPECT_THROW(upload(msg), EAbort) << "no connection ends the command";
    EXPECT_FALSE(QFileInfo::exists(package)) << "no connection";

    QFile::remove(programFolder() + QStringLiteral("Cloud.ini"));
    // The client is built again after Cloud.ini is removed, so that it starts without a server.
    web = std::make_unique<TPHPWeb>();
    EXPECT_THROW(upload(msg), EAbort);
    EXPECT_FALSE(QFileInfo::exists(package)) << "no server";
    // Counted once after four failed uploads, so the refusal and the 500 do not each add a warning
    // of their own.
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Warning).size(), 1);

    // Called directly, since the lambda would create the file. The same client threw just above,
    // so a missing package is noticed before the missing server.
    EXPECT_FALSE(web->UploadAuditPackage(1, 2, 3, package, QString(), true, msg, true, QString()))
        << "a missing package";
}

TEST_F(CloudFixture, ADownloadTriesTwiceAndArrivesWhole)
{
    const QByteArray archive = zipBytes("new content");
    standIn.addFile(QStringLiteral("s.rmf"), archive);
    const QString target = makeFile(QStringLiteral("UserData/s.rmf"), "old");
    const QString url = QStringLiteral("http://%1/measure/files/s.rmf?key=t0ken").arg(standIn.server());

    // The queued 500 uses up the first attempt and the second one gets the real file, which makes
    // two requests.
    standIn.queueReply(QStringLiteral("files/s.rmf"), 500, "busy");
    EXPECT_TRUE(web->DownloadFile(url, target));
    EXPECT_EQ(standIn.requests().size(), 2);
    EXPECT_EQ(readFile(target), archive);
    EXPECT_TRUE(tempEntries().isEmpty()) << tempEntries().join(QLatin1Char(',')).toStdString();
    // The key in the address's query must not reach the log.
    EXPECT_FALSE(logText().contains(QStringLiteral("t0ken")));

    // Two queued failures cover the first attempt and its retry; a third request would find the
    // file and succeed.
    standIn.queueReply(QStringLiteral("files/s.rmf"), 404, "gone");
    standIn.queueReply(QStringLiteral("files/s.rmf"), 500, "busy");
    EXPECT_FALSE(web->DownloadFile(url, target));
    EXPECT_EQ(readFile(target), archive) << "a failed download leaves the old file as it was";
    EXPECT_EQ(standIn.requests().size(), 4) << "one retry only";
    EXPECT_TRUE(tempEntries().isEmpty());

    const QString other = makeFile(QStringLiteral("UserData/s.txt"), "kept");
    standIn.queueReply(QStringLiteral("files/s.rmf"), 404, "gone");
    standIn.queueReply(QStringLiteral("files/s.rmf"), 404, "gone");
    EXPECT_FALSE(web->DownloadFile(url, other));
    EXPECT_EQ(readFile(other), QByteArray("kept")) << "other targets stay when the download fails";

    // A blank address or target is refused before anything is sent: the total stays at 2 + 2 + 2 =
    // 6.
    EXPECT_FALSE(web->DownloadFile(QStringLiteral("  "), target));
    EXPECT_FALSE(web->DownloadFile(url, QStringLiteral(" ")));
    EXPECT_EQ(standIn.requests().size(), 6);
}

TEST_F(CloudFixture, PackagesHoldTheFilesByNameAndProveTheirCount)
{
    const QString rmf = makeFile(QStringLiteral("Web/ProjectFile.rmf"), "rmf");
    const QString bills = makeFile(QStringLiteral("Web/sub/JsonFile_Bills.json"), "{}");
    const QString common = makeFile(QStringLiteral("Web/JsonFile_Common.json"), "[]");
    const QString missing = programFolder() + QStringLiteral("Web/none.json");

    // The package takes its folder and base name from the first path in the list, so
    // ProjectFile.rmf gives ProjectFile.up beside it. A path without a file is skipped.
    const QString package = web->PackUploadFiles({ rmf, bills, missing, common });
    EXPECT_EQ(package, programFolder() + QStringLiteral("Web/ProjectFile.up"));
    QStringList names;
    const ZipReader reader(package);
    for (const ZipEntry& entry : reader.entries())
        names << entry.name;
    // Entries keep the order of the list and drop their folders: Web/sub/JsonFile_Bills.json is
    // stored under its bare name.
    EXPECT_EQ(names, (QStringList { "ProjectFile.rmf", "JsonFile_Bills.json", "JsonFile_Common.json" }));
    EXPECT_FALSE(QFileInfo::exists(rmf) || QFileInfo::exists(bills) || QFileInfo::exists(common));
    EXPECT_TRUE(readFile(package).endsWith("pfqfnb")) << "the zip comment closes the file";

    // The second argument is the number of entries expected, and it must match exactly: the
    // package holds 3, so 2 fails.
    EXPECT_TRUE(web->UnpackDownload(package, 3));
    EXPECT_FALSE(web->UnpackDownload(package, 2));
    const QString damaged = makeFile(QStringLiteral("Web/damaged.up"), "PK not a zip");
    // An unreadable archive does not pass as one with zero entries.
    EXPECT_FALSE(web->UnpackDownload(damaged, 0));
    EXPECT_TRUE(tempEntries().isEmpty()) << tempEntries().join(QLatin1Char(',')).toStdString();

    // Even a missing first file names the package, here none.up, while the file that does exist is
    // packed and deleted.
    const QString missingFirst = web->PackUploadFiles({ missing, makeFile(QStringLiteral("Web/x.txt"), "x") });
    EXPECT_EQ(missingFirst, programFolder() + QStringLiteral("Web/none.up"));
    EXPECT_FALSE(QFileInfo::exists(programFolder() + QStringLiteral("Web/x.txt")));
}

TEST_F(CloudFixture, AttachmentsAndTendersUseTheirEndpoints)
{
    EXPECT_TRUE(web->TenderExists(12));
    EXPECT_EQ(standIn.requests().last().path, QStringLiteral("tender/get/12/exist"));
    // A post without fields still carries a lone "=", unlike the attachment deletion below, whose
    // body is empty.
    EXPECT_EQ(standIn.requests().last().body, QByteArray("="));
    EXPECT_EQ(web->DeleteAttachment(31), 1);
    EXPECT_EQ(standIn.requests().last().path, QStringLiteral("tender/attachment/31/del"));
    EXPECT_TRUE(standIn.requests().last().body.isEmpty());
    EXPECT_EQ(web->GetUserFolder(), programFolder() + QStringLiteral("Web/Users/7/"));
    EXPECT_TRUE(QFileInfo(web->GetUserFolder()).isDir());
}
