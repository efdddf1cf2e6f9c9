// web.upload: a 50 MB period package sent to the stand-in of the web service
// on 127.0.0.1 through the client (multipart form with its digest fields),
// against the same bytes posted through a bare QNetworkAccessManager request
// to the same stand-in. Goal: at most 1.5.
#include "bench/BenchReport.h"
#include "exchange/cloud/TPHPWeb.h"
#include "tools/webstandin/WebStandIn.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <memory>

namespace
{

constexpr qint64 kPackageBytes = 50LL * 1024 * 1024;

void writePackage(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

// The bare request: the file's bytes as the body of one POST.
void barePost(const QString& url, const QString& path)
{
    QNetworkAccessManager manager;
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QNetworkRequest request { QUrl(url) };
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    std::unique_ptr<QNetworkReply> reply(manager.post(request, &file));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->readAll();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("QUMETRA_HOME", home.path().toUtf8());
    WebStandIn standIn;
    standIn.setKeepBodies(false);
    if (!standIn.start())
        return 1;
    standIn.writeCloudIni(home.filePath(QStringLiteral("Cloud.ini")));
    TPHPWeb web;

    QByteArray content(kPackageBytes, Qt::Uninitialized);
    QRandomGenerator random(20261215);
    random.fillRange(reinterpret_cast<quint32*>(content.data()), content.size() / 4);
    const QString package = home.filePath(QStringLiteral("ProjectFile.up"));
    const QString bare = home.filePath(QStringLiteral("bare.up"));
    writePackage(bare, content);
    const QString bareUrl = web.BaseURL() + QStringLiteral("bare/upload");

    bool allSent = true;
    const BenchTimes times = bestAlternating(
        { [&] {
             QString msg;
             allSent = web.UploadAuditPackage(7, 8, 2, package, QStringLiteral("jl"), true, msg, true, QString())
                 && allSent;
         },
            [&] { writePackage(package, content); } },
        { [&] { barePost(bareUrl, bare); } }, 7);
    reportBench("web.upload", times.ours, times.base);
    noteBench("web.upload",
        std::string("50 MB package, goal ratio <= 1.5; every upload accepted: ") + (allSent ? "yes" : "no"));
    return 0;
}
