#include "exchange/cloud/HttpExchange.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>
#include <memory>

HttpOutcome RunHttpExchange(
    QNetworkAccessManager& manager, const std::function<QNetworkReply*(QNetworkAccessManager&)>& start)
{
    HttpOutcome outcome;
    std::unique_ptr<QNetworkReply> reply(start(manager));
    if (!reply)
        return outcome;
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    outcome.reached = status.isValid();
    outcome.status = status.toInt();
    if (reply->error() != QNetworkReply::NoError)
        outcome.error = reply->errorString();
    // Qt does not fail a 404 or a 500: any status but 200 is a failed
    // request, and its body is not looked at.
    if (outcome.ok())
        outcome.body = reply->readAll();
    return outcome;
}

QString UrlForLog(const QString& url)
{
    const QUrl parsed(url);
    if (!parsed.isValid())
        return QStringLiteral("(invalid address)");
    return parsed.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}
