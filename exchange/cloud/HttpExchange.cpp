#include "exchange/cloud/HttpExchange.h"

#include "platform/UserInteraction.h"

#include <QEventLoop>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace
{

// Reads a reply as it arrives, into memory or a sink, within the limits.
class BodyReader
{
public:
    BodyReader(QNetworkReply& reply, const HttpLimits& limits, HttpOutcome& outcome)
        : m_reply(reply)
        , m_limits(limits)
        , m_outcome(outcome)
    {
    }

    // The announced length is known before the body: a reply too large is
    // refused before it is read.
    void onHeaders()
    {
        boundQtBuffer();
        if (!isSuccess())
            return;
        const QVariant length = m_reply.header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit())
            fail(&HttpOutcome::tooLarge);
    }

    // A body of another status is read all the same (and dropped), so that
    // it is counted against the limit rather than left to pile up unread.
    void onData()
    {
        if (m_failed)
            return;
        const QByteArray chunk = m_reply.readAll();
        m_received += chunk.size();
        if (m_received > limit())
            return fail(&HttpOutcome::tooLarge);
        if (!isSuccess())
            return;
        if (!m_limits.sink) {
            m_outcome.body += chunk;
        } else if (m_limits.sink->write(chunk) != chunk.size()) {
            m_outcome.error = QStringLiteral("无法写入下载的文件：%1").arg(m_limits.sink->errorString());
            fail(nullptr);
        }
    }

    // Qt's network thread hears of the bound only once the request runs
    // there (a bound set before is lost, and the thread then reads the line
    // as fast as it gives): it is told again when the request has gone out
    // and when the headers came.
    void boundQtBuffer() { m_reply.setReadBufferSize(kReadBufferBytes); }
    void onUploadProgress(qint64 sent, qint64 total)
    {
        if (total > 0 && sent == total)
            m_outcome.sentWhole = true;
    }
    void onTimeout() { fail(&HttpOutcome::timedOut); }
    void onCancel() { fail(&HttpOutcome::cancelled); }

    qint64 received() const { return m_received; }
    bool failed() const { return m_failed; }

private:
    bool isSuccess() const { return m_reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200; }
    // A sink on disk may take more than memory should.
    qint64 limit() const { return m_limits.sink ? std::max<qint64>(m_limits.maxBody, 4LL << 30) : m_limits.maxBody; }

    void fail(bool HttpOutcome::*flag)
    {
        m_failed = true;
        if (flag)
            m_outcome.*flag = true;
        if (m_reply.isRunning())
            m_reply.abort();
    }

    QNetworkReply& m_reply;
    const HttpLimits& m_limits;
    HttpOutcome& m_outcome;
    qint64 m_received = 0;
    bool m_failed = false;
};

// Waits until the reply has finished, its total time has passed or the user
// cancelled it. Each of the three ends the wait whether the reply still runs
// or not, and a reply that finished before the wait began is not waited for.
void waitForEnd(QNetworkReply& reply, BodyReader& reader, const HttpLimits& limits)
{
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        reader.onTimeout();
        loop.quit();
    });
    QObject::connect(&reply, &QNetworkReply::socketStartedConnecting, &loop, [&] { reader.boundQtBuffer(); });
    QObject::connect(&reply, &QNetworkReply::requestSent, &loop, [&] { reader.boundQtBuffer(); });
    QObject::connect(&reply, &QNetworkReply::metaDataChanged, &loop, [&] { reader.onHeaders(); });
    QObject::connect(&reply, &QNetworkReply::readyRead, &loop, [&] { reader.onData(); });
    QObject::connect(&reply, &QNetworkReply::uploadProgress, &loop,
        [&](qint64 sent, qint64 total) { reader.onUploadProgress(sent, total); });
    QObject::connect(&reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer cancelPoll;
    QObject::connect(&cancelPoll, &QTimer::timeout, &loop, [&] {
        if (!reader.failed() && ProgressCancelled()) {
            reader.onCancel();
            loop.quit();
        }
    });
    deadline.start(limits.totalMs);
    cancelPoll.start(kCancelPollMs);
    // Nothing handles events between this check and the loop's start: a
    // finish cannot slip in between.
    if (!reply.isFinished())
        loop.exec();
}

} // namespace

HttpOutcome RunHttpExchange(QNetworkAccessManager& manager,
    const std::function<QNetworkReply*(QNetworkAccessManager&)>& start, const HttpLimits& limits)
{
    HttpOutcome outcome;
    // The progress window offers a cancel and takes the only input while the
    // call waits. It is shown before the request starts: showing it handles
    // events, and the reply's own must not come before the wait is set up.
    const CancellableWaitScope wait(QStringLiteral("正在与云端通信，请稍候..."));
    manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(start(manager));
    if (!reply)
        return outcome;
    BodyReader reader(*reply, limits, outcome);
    reader.boundQtBuffer();
    waitForEnd(*reply, reader, limits);
    reader.onData();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    outcome.reached = status.isValid();
    outcome.status = status.toInt();
    outcome.contentType = reply->rawHeader("Content-Type");
    if (outcome.error.isEmpty() && reply->error() != QNetworkReply::NoError)
        outcome.error = reply->errorString();
    // Qt ends a transfer that stays silent past its time by cancelling it;
    // this code cancels only through the reader.
    if (!reader.failed()
        && (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError))
        outcome.timedOut = true;
    if (outcome.error.isEmpty() && reader.failed())
        outcome.error = outcome.timedOut ? QStringLiteral("超时")
            : outcome.cancelled          ? QStringLiteral("已取消")
                                         : QStringLiteral("回复过大");
    // A body cut short is no answer, even when the connection closed cleanly.
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (outcome.error.isEmpty() && outcome.status == 200 && length.isValid()
        && length.toLongLong() != reader.received())
        outcome.error = QStringLiteral("回复不完整（%1 / %2 字节）").arg(reader.received()).arg(length.toLongLong());
    // Qt does not fail a 404 or a 500: any status but 200 is a failed
    // request, and its body is not kept.
    if (!outcome.ok())
        outcome.body.clear();
    return outcome;
}

QString HttpBodyText(const HttpOutcome& outcome)
{
    QByteArray charset;
    for (const QByteArray& parameter : outcome.contentType.split(';')) {
        const QByteArray trimmed = parameter.trimmed();
        if (trimmed.toLower().startsWith("charset="))
            charset = trimmed.mid(8).replace('"', QByteArray()).trimmed();
    }
    // GBK and GB2312 texts are read as GB18030, which holds them both.
    const QByteArray lower = charset.toLower();
    if (lower == "gbk" || lower == "gb2312")
        charset = "GB18030";
    QStringDecoder decoder(charset.isEmpty() ? QByteArray("UTF-8") : charset);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(outcome.body);
}

QString UrlForLog(const QString& url)
{
    const QUrl parsed(url);
    if (!parsed.isValid())
        return QStringLiteral("(invalid address)");
    return parsed.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}
