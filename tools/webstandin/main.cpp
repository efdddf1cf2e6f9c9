// Starts the stand-in of the web service by hand, for trying the online
// commands: web_standin [port] [folder of the program]. It writes section
// [URL] of Cloud.ini in that folder (when given) and serves until stopped
// with Ctrl+C. It listens on 127.0.0.1 only.
#include "tools/webstandin/WebStandIn.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto port = quint16(args.value(1, QStringLiteral("0")).toUInt());
    WebStandIn standIn;
    QTextStream out(stdout);
    if (!standIn.start(port)) {
        out << "cannot listen on 127.0.0.1:" << port << Qt::endl;
        return 1;
    }
    out << "web service stand-in on http://" << standIn.server() << standIn.prefix() << Qt::endl;
    if (args.size() > 2) {
        const QString ini = QDir(args.at(2)).filePath(QStringLiteral("Cloud.ini"));
        standIn.writeCloudIni(ini);
        out << "wrote " << ini << Qt::endl;
    } else {
        out << "Cloud.ini:\n[URL]\nServer=" << standIn.server() << "\nMeasureURL=" << standIn.prefix() << Qt::endl;
    }
    return app.exec();
}
