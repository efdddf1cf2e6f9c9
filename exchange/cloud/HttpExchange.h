#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

// One HTTP exchange run to its end on the calling thread: the request is
// started by the given function and an event loop runs until the reply has
// finished, its total time has passed, its body grew beyond the limit or the
// user cancelled it in the progress window (asked every kCancelPollMs). The
// web client blocks its caller this way, as the service's protocol expects;
// meanwhile the progress window, which offers the cancel, is the only window
// that takes input.
// The body is taken as it arrives, whatever the status, and Qt holds no more
// than kReadBufferBytes of it unread: a reply without end costs no more
// memory than the limit.
// No redirect is followed: a form never goes to an address its sender did
// not choose.
struct HttpOutcome {
    bool reached = false; // a status line came back (no connection error)
    int status = 0; // the HTTP status code; 0 when none came
    QByteArray body; // read only when the status is 200 and no sink was given
    QByteArray contentType; // the reply's Content-Type header
    QString error; // the network error's text, for the log; empty when none
    bool tooLarge = false; // the reply announced or sent more than allowed
    bool timedOut = false; // the call ran out of its total time, or stayed silent past its transfer time
    bool cancelled = false; // the user cancelled it in the progress window
    // The request's body had gone out whole: the service may have it and
    // may have acted on it, whatever became of the answer.
    bool sentWhole = false;

    // A status 200 whose body came whole, as long as it said it was.
    bool ok() const { return reached && status == 200 && error.isEmpty(); }
};

// The bounds of one call.
struct HttpLimits {
    int totalMs = 5 * 60 * 1000; // the whole call, however busy the line
    qint64 maxBody = 32 * 1024 * 1024; // bytes of a reply body kept in memory
    QIODevice* sink = nullptr; // when set, the body is written here instead
};

inline constexpr int kCancelPollMs = 50;
inline constexpr qint64 kReadBufferBytes = 256 * 1024;

HttpOutcome RunHttpExchange(QNetworkAccessManager& manager,
    const std::function<QNetworkReply*(QNetworkAccessManager&)>& start, const HttpLimits& limits = {});

// The reply's body as text by the charset its Content-Type declares (UTF-8
// when none or an unknown one is declared).
QString HttpBodyText(const HttpOutcome& outcome);

// The address as it may go to the log: no user, password, query or fragment,
// which is where secrets of an address travel.
QString UrlForLog(const QString& url);
