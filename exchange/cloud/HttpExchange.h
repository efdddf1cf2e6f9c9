#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// One HTTP exchange run to its end on the calling thread: the request is
// started by the given function and an event loop runs until the reply has
// finished or the transfer time-out has passed. The web client blocks its
// caller this way, as the service's protocol expects.
struct HttpOutcome {
    bool reached = false; // a status line came back (no connection error)
    int status = 0; // the HTTP status code; 0 when none came
    QByteArray body; // read only when the status is 200
    QString error; // the network error's text, for the log

    bool ok() const { return reached && status == 200; }
};

HttpOutcome RunHttpExchange(
    QNetworkAccessManager& manager, const std::function<QNetworkReply*(QNetworkAccessManager&)>& start);

// The address as it may go to the log: no user, password, query or fragment,
// which is where secrets of an address travel.
QString UrlForLog(const QString& url);
