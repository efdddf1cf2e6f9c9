#include "tests/exchange/cloud/CloudFixture.h"

#include "platform/ProgramFolder.h"
#include "platform/ZipArchive.h"
#include "tests/support/HangWatch.h"
#include "tests/support/QtPrinters.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTcpSocket>
#include <QThread>

// A server that answers against the rules: short bodies, redirects, replies
// that never end or never stop growing, texts that are no JSON.

namespace
{

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray rawReply(const QByteArray& statusLine, const QByteArray& headers, const QByteArray& body)
{
    // The body's length unless the case announces one of its own, so that the
    // reply is whole without depending on when the close arrives.
    const QByteArray length = headers.contains("Content-Length")
        ? QByteArray()
        : "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return "HTTP/1.1 " + statusLine + "\r\n" + headers + length + "Connection: close\r\n\r\n" + body;
}

// Sends bytes to the port and returns what comes back until the server
// closes the connection; the stand-in runs in this thread's event loop.
QByteArray sendRaw(quint16 port, const QByteArray& request)
{
    QTcpSocket socket;
    QByteArray answer;
    QEventLoop loop;
    QObject::connect(&socket, &QTcpSocket::connected, [&] { socket.write(request); });
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { answer += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    socket.connectToHost(QHostAddress::LocalHost, port);
    loop.exec();
    return answer + socket.readAll();
}

// Memory figures mean what they say only without the sanitizers, which keep
// freed memory in quarantine.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryMeasured = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMemoryMeasured = false;
#else
constexpr bool kMemoryMeasured = true;
#endif
#else
constexpr bool kMemoryMeasured = true;
#endif

// The process's peak resident memory in bytes (VmHWM); 0 when unknown.
qint64 peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

// Starts the peak over from the present use; the present use in bytes, or
// 0 when the system cannot start it over.
qint64 resetPeakResidentBytes()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return 0;
    clear.close();
    return peakResidentBytes();
}

QByteArray zipBytes()
{
    const QString path = programFolder() + QStringLiteral("made.zip");
    {
        ZipWriter zip(path);
        // Bytes that do not compress, so the archive is larger than a limit.
        QByteArray noise(2000, '\0');
        quint32 state = 1;
        for (char& byte : noise) {
            state = state * 1103515245u + 12345u;
            byte = char(state >> 24);
        }
        zip.addData(QStringLiteral("Info.xml"), noise);
        zip.close();
    }
    const QByteArray bytes = readFile(path);
    QFile::remove(path);
    return bytes;
}

} // namespace

TEST_F(CloudFixture, AFaultyDownloadNeverReplacesTheOldFile)
{
    const QString path = QStringLiteral("files/s.rmf");
    const QString url = QStringLiteral("http://%1/measure/%2").arg(standIn.server(), path);
    const QByteArray archive = zipBytes();
    const struct {
        const char* what;
        QByteArray raw;
    } cases[] = {
        { "closed after 13 bytes of 100", rawReply("200 OK", "Content-Length: 100\r\n", archive.left(13)) },
        { "no length, closed early: not an archive", rawReply("200 OK", "", archive.left(13)) },
        { "whole, but not an archive", rawReply("200 OK", "Content-Length: 5\r\n", "hello") },
        { "an archive of another length than announced",
            rawReply("200 OK", "Content-Length: " + QByteArray::number(archive.size() + 50) + "\r\n", archive) },
    };
    const QString target = makeFile(QStringLiteral("UserData/s.rmf"), "the old file");
    for (const auto& c : cases) {
        standIn.queueRawReply(path, c.raw);
        standIn.queueRawReply(path, c.raw);
        EXPECT_FALSE(web->DownloadFile(url, target)) << c.what;
        EXPECT_EQ(readFile(target), QByteArray("the old file")) << c.what;
        EXPECT_TRUE(tempEntries().isEmpty()) << c.what;
    }

    standIn.queueRawReply(path, rawReply("200 OK", "Content-Length: 13\r\n", archive.left(13)));
    standIn.queueRawReply(path, rawReply("200 OK", "", archive));
    EXPECT_TRUE(web->DownloadFile(url, target)) << "the second try came whole";
    EXPECT_EQ(readFile(target), archive);
}

TEST_F(CloudFixture, NoRedirectIsFollowedAndNoFormSentTwice)
{
    WebStandIn otherHost;
    ASSERT_TRUE(otherHost.start());
    const QString path = QStringLiteral("user/login");
    const QByteArray elsewhere = "http://" + otherHost.server().toUtf8() + "/measure/user/login";
    for (const QByteArray status : { "301 Moved", "302 Found", "307 Temporary Redirect", "308 Permanent Redirect" }) {
        standIn.queueRawReply(path, rawReply(status, "Location: " + elsewhere + "\r\nContent-Length: 0\r\n", {}));
        QStringList keys { QStringLiteral("id") };
        EXPECT_EQ(
            web->PostGetValues(web->BaseURL() + path, { QStringLiteral("password") }, { QStringLiteral("pw") }, keys),
            -1)
            << status.constData();
    }
    EXPECT_EQ(standIn.requests().size(), 4) << "each form went out once";
    EXPECT_TRUE(otherHost.requests().isEmpty()) << "nothing went to the other host";
}

TEST_F(CloudFixture, ACallEndsAtItsTotalTimeAndItsSizeLimit)
{
    const QString path = QStringLiteral("tender/list");
    web->SetCallLimits(300, 1024);
    QStringList keys { QStringLiteral("id") };

    // One byte every 20 ms never trips a time-out that measures silence.
    standIn.queueRawReply(path, rawReply("200 OK", "Content-Length: 100000\r\n", "{"), 20);
    EXPECT_EQ(web->PostGetValues(web->BaseURL() + path, {}, {}, keys), -1) << "a reply that never ends";

    standIn.queueRawReply(path, rawReply("200 OK", "Content-Length: 1610612736\r\n", "{"));
    EXPECT_EQ(web->PostGetValues(web->BaseURL() + path, {}, {}, keys), -1) << "announced beyond the limit";

    const QByteArray big = R"({"status":"true","id":")" + QByteArray(4000, '1') + R"("})";
    standIn.queueRawReply(path, rawReply("200 OK", "", big));
    EXPECT_EQ(web->PostGetValues(web->BaseURL() + path, {}, {}, keys), -1) << "unannounced, beyond the limit";

    // A download goes to disk: the memory limit does not bind it.
    const QByteArray archive = zipBytes();
    ASSERT_GT(archive.size(), 200);
    web->SetCallLimits(5000, 100);
    standIn.addFile(QStringLiteral("big.rmf"), archive);
    const QString target = programFolder() + QStringLiteral("UserData/big.rmf");
    EXPECT_TRUE(web->DownloadFile(web->BaseURL() + QStringLiteral("files/big.rmf"), target));
    EXPECT_EQ(readFile(target), archive);
}

// The program's wait window handles the window system's events while it is
// painted; whatever of the call comes in meanwhile (the answer, a refused
// connection) still ends the wait, and so do the time limit and a cancel.
TEST_F(CloudFixture, EveryCallEndsThoughTheWaitWindowHandlesEventsAsItShows)
{
    ui.onWaitShown([] {
        QDeadlineTimer painted(200);
        while (!painted.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            QThread::msleep(2);
        }
    });
    const QString url = web->BaseURL() + QStringLiteral("sign/switch");
    const HangWatch watch(std::chrono::seconds(60), "a call whose end came while the wait window showed");
    for (int run = 0; run < 3; ++run) {
        QString info;
        EXPECT_EQ(web->PostGetInfoJson(url, std::nullopt, info), 1) << "run " << run;
        EXPECT_EQ(info, QStringLiteral("1"));
    }
    QString info;
    standIn.neverAnswer(QStringLiteral("sign/switch"));
    // The call's own time, and Qt's for a transfer that stays silent.
    for (const auto& [callMs, silenceMs] : { std::pair { 1500, 60000 }, std::pair { 60000, 800 } }) {
        web->SetCallLimits(callMs, 1 << 20);
        web->SetTransferTimeout(silenceMs);
        try {
            web->PostGetInfoJson(url, std::nullopt, info);
            ADD_FAILURE() << "a service that never answers, " << callMs << " / " << silenceMs << " ms";
        } catch (const EWebError& error) {
            EXPECT_EQ(error.userMessage(), TPHPWeb::FormatNetworkError(QStringLiteral("云端在限定时间内没有回复")));
        }
    }
    standIn.stop();
    try {
        web->PostGetInfoJson(url, std::nullopt, info);
        ADD_FAILURE() << "a port where nothing listens";
    } catch (const EWebError& error) {
        EXPECT_EQ(error.userMessage(), TPHPWeb::FormatNetworkError(QStringLiteral("无法连接到云端")));
    }
    WebStandIn silent;
    silent.neverAnswer(QStringLiteral("sign/switch"));
    ASSERT_TRUE(silent.start());
    ui.cancelProgress();
    EXPECT_THROW(
        web->PostGetInfoJson(QStringLiteral("http://%1/measure/sign/switch").arg(silent.server()), std::nullopt, info),
        EAbort)
        << "cancelled while it waits";
}

TEST_F(CloudFixture, ACancelInTheProgressWindowStopsTheCallAndReplacesNothing)
{
    // Without the cancel each call would run to its total time and fail as
    // timed out; cancelled, it ends at the first ask, says so and ends the
    // command.
    web->SetCallLimits(3000, 1 << 20);
    ui.cancelProgress();
    const QString cancelled = QStringLiteral("已取消：与云端的通信已中止，未做任何更改。");

    const QString path = QStringLiteral("tender/list");
    standIn.queueRawReply(path, rawReply("200 OK", "Content-Length: 100000\r\n", "{"), 20);
    QStringList keys { QStringLiteral("id") };
    EXPECT_THROW(web->PostGetValues(web->BaseURL() + path, {}, {}, keys), EAbort);
    EXPECT_TRUE(web->LastCallCancelled()) << "a form call";
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Info), QStringList { cancelled });

    const QString file = QStringLiteral("files/s.rmf");
    const QByteArray archive = zipBytes();
    standIn.queueRawReply(file,
        rawReply("200 OK", "Content-Length: " + QByteArray::number(archive.size()) + "\r\n", archive.left(20)), 20);
    const QString target = makeFile(QStringLiteral("UserData/s.rmf"), "the old file");
    EXPECT_THROW(web->DownloadFile(web->BaseURL() + file, target), EAbort);
    EXPECT_TRUE(web->LastCallCancelled()) << "a download";
    EXPECT_EQ(standIn.requests().size(), 2) << "a cancelled download is not tried again";
    EXPECT_EQ(readFile(target), QByteArray("the old file"));
    EXPECT_TRUE(tempEntries().isEmpty());
}

TEST_F(CloudFixture, ACancelOnceTheWholePackageWentSaysTheServiceMayHaveIt)
{
    web->SetCallLimits(60000, 1 << 20);
    const QString path = QStringLiteral("period/7/8/2/creat");
    const QString mayHaveIt = QStringLiteral("已取消：请求已完整发送，云端可能已收到并处理，请在云端核对。");
    const QString nothingChanged = QStringLiteral("已取消：与云端的通信已中止，未做任何更改。");
    QString msg;

    // The service reads the whole package, then never answers; the user
    // cancels after that. The package stays: it is what the service may hold.
    const QByteArray archive = zipBytes();
    const QString sent = makeFile(QStringLiteral("Web/Users/7/ProjectFile.up"), archive);
    standIn.queueSilence(path);
    standIn.onRequestRead = [this](const WebStandIn::Request&) { ui.cancelProgress(); };
    EXPECT_THROW(web->UploadAuditPackage(7, 8, 2, sent, QStringLiteral("jl"), true, msg, true, {}), EAbort);
    ASSERT_EQ(standIn.requests().size(), 1);
    EXPECT_EQ(partNames(standIn.requests().first()).first(), QStringLiteral("upfile(file)"));
    EXPECT_TRUE(standIn.requests().first().parts.first().data == archive) << "the service had it whole";
    EXPECT_TRUE(web->LastCallCancelled());
    EXPECT_TRUE(web->LastCancelCameAfterSending());
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Info), QStringList { mayHaveIt });
    EXPECT_TRUE(readFile(sent) == archive) << "the package the service may hold is kept";

    // Cancelled while a large package is still going out (the service reads
    // no further than the head): nothing reached the service whole, and the
    // package goes as it always did.
    standIn.onRequestRead = nullptr;
    const QString big = makeFile(QStringLiteral("Web/Users/7/Big.up"), {});
    ASSERT_TRUE(QFile(big).resize(qint64(64) << 20));
    standIn.stallAfterHead(path);
    ui.clear();
    EXPECT_THROW(web->UploadAuditPackage(7, 8, 2, big, QStringLiteral("jl"), true, msg, true, {}), EAbort);
    EXPECT_EQ(standIn.requests().size(), 1) << "the service never had the second request whole";
    EXPECT_TRUE(web->LastCallCancelled());
    EXPECT_FALSE(web->LastCancelCameAfterSending());
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Info), QStringList { nothingChanged });
    EXPECT_FALSE(QFile::exists(big));
}

// A reply sent in chunks without end (no length announced) is refused at the
// size limit of a call, an error page as well as an answer, and the client
// stops taking it there instead of piling it up: the service sees the
// connection closed before it sent twice the limit, and, where memory is
// measured as it is (no sanitizers), the client's peak stays near the limit.
TEST_F(CloudFixture, AnEndlessChunkedReplyIsRefusedAtTheLimitAndNotHoarded)
{
    const qint64 limit = 32 << 20;
    web->SetCallLimits(60000, limit);
    const QString path = QStringLiteral("tender/list");
    const QByteArray piece(64 * 1024, '1');
    for (const QByteArray status : { "200 OK", "500 Internal Server Error" }) {
        SCOPED_TRACE(status.constData());
        standIn.queueRepeatingReply(path,
            "HTTP/1.1 " + status
                + "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"
                  "b\r\n{\"status\":\"\r\n",
            QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
        const qint64 before = resetPeakResidentBytes();
        QStringList keys { QStringLiteral("id") };
        EXPECT_EQ(web->PostGetValues(web->BaseURL() + path, {}, {}, keys), -1);
        const qint64 peak = peakResidentBytes();
        QDeadlineTimer deadline(20000);
        while (!standIn.repeatingClosed() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_TRUE(standIn.repeatingClosed());
        EXPECT_GT(standIn.repeatedBytes(), limit);
        EXPECT_LT(standIn.repeatedBytes(), 2 * limit);
        // The body up to the limit and Qt's bounded buffer.
        if (kMemoryMeasured && before > 0 && peak > 0)
            EXPECT_LT(peak - before, 2 * limit) << "peak grew by " << (peak - before) / (1 << 20) << " MiB";
    }
}

TEST_F(CloudFixture, RepliesAreReadByTheirCharsetAndMustBeJson)
{
    const QString path = QStringLiteral("tender/get");
    QStringEncoder toGbk("GB18030");
    const QByteArray gbkRefusal = toGbk.encode(QStringLiteral(R"({"status":"false","msg":"密码错误"})"));
    const struct {
        const char* what;
        QByteArray raw;
        int result;
        QString first;
    } cases[] = {
        { "a GBK message", rawReply("200 OK", "Content-Type: application/json; charset=GBK\r\n", gbkRefusal), 0,
            QStringLiteral("密码错误") },
        { "GB2312 declared in quotes",
            rawReply("200 OK", "Content-Type: text/html; charset=\"gb2312\"\r\n", gbkRefusal), 0,
            QStringLiteral("密码错误") },
        { "UTF-8 when none is declared",
            rawReply("200 OK", "", QStringLiteral(R"({"status":"false","msg":"密码错误"})").toUtf8()), 0,
            QStringLiteral("密码错误") },
        { "not JSON, though it holds the status", rawReply("200 OK", "", R"(<html>"status":"true","id":"5"</html>)"),
            -1, QStringLiteral("id") },
        { "JSON cut short", rawReply("200 OK", "", R"({"status":"true","id":"5")"), -1, QStringLiteral("id") },
        { "valid", rawReply("200 OK", "", R"({"status":"true","id":"5"})"), 1, QStringLiteral("5") },
    };
    for (const auto& c : cases) {
        standIn.queueRawReply(path, c.raw);
        QStringList keys { QStringLiteral("id") };
        EXPECT_EQ(web->PostGetValues(web->BaseURL() + path, {}, {}, keys), c.result) << c.what;
        EXPECT_EQ(keys.value(0), c.first) << c.what;
    }

    standIn.queueRawReply(QStringLiteral("sign/create"), rawReply("200 OK", "", R"(x "status":"true")"));
    QString msg;
    const QString file = makeFile(QStringLiteral("a.jpg"), "x");
    EXPECT_FALSE(web->PostMultipartFile(QStringLiteral("sign/create"), {}, {}, { "upfile" }, { file }, msg));
}

TEST(WebStandInBounds, HugeLengthsAndEndlessHeadersAreRefused)
{
    WebStandIn standIn;
    ASSERT_TRUE(standIn.start());
    const struct {
        const char* what;
        QByteArray request;
        QByteArray status;
    } cases[] = {
        { "Content-Length 2^62", "POST /measure/x HTTP/1.1\r\nContent-Length: 4611686018427387904\r\n\r\n", "413" },
        { "a negative length", "POST /measure/x HTTP/1.1\r\nContent-Length: -5\r\n\r\n", "413" },
        { "a length that is no number", "POST /measure/x HTTP/1.1\r\nContent-Length: lots\r\n\r\n", "413" },
        { "a head that never ends",
            "POST /measure/x HTTP/1.1\r\nX-Filler: " + QByteArray(WebStandIn::kMaxHeader + 10, 'a'), "431" },
    };
    for (const auto& c : cases) {
        const QByteArray answer = sendRaw(standIn.port(), c.request);
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 " + c.status)) << c.what << ": " << answer.left(40).constData();
    }
    EXPECT_TRUE(standIn.requests().isEmpty());
}
