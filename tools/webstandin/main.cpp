// Starts the stand-in of the web service by hand, for trying the online
// commands: web_standin [port] [folder of the program]. It writes section
// [URL] of Cloud.ini in that folder (when given; the rest of the file
// stays) and serves until stopped with Ctrl+C. It listens on 127.0.0.1
// only. --never-answer PATH (below the service prefix, e.g. sign/switch;
// repeatable) reads every request to PATH and never answers it, for trying
// how the program waits and cancels.
#include "platform/QmError.h"
#include "tools/webstandin/WebStandIn.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption neverAnswer(QStringLiteral("never-answer"),
        QStringLiteral("Reads every request to PATH and never answers it."), QStringLiteral("PATH"));
    parser.addOption(neverAnswer);
    parser.addPositionalArgument(QStringLiteral("port"), QStringLiteral("The port (0 or none: any free one)."));
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("The program folder to write Cloud.ini in."));
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    const auto port = quint16(args.value(0, QStringLiteral("0")).toUInt());
    WebStandIn standIn;
    for (const QString& path : parser.values(neverAnswer))
        standIn.neverAnswer(path);
    QTextStream out(stdout);
    if (!standIn.start(port)) {
        out << "cannot listen on 127.0.0.1:" << port << Qt::endl;
        return 1;
    }
    out << "web service stand-in on http://" << standIn.server() << standIn.prefix() << Qt::endl;
    if (args.size() > 1) {
        const QString ini = QDir(args.at(1)).filePath(QStringLiteral("Cloud.ini"));
        try {
            standIn.writeCloudIni(ini);
        } catch (const EQmError& error) {
            out << "cannot write " << ini << ": " << error.userMessage() << Qt::endl;
            return 1;
        }
        out << "wrote [URL] of " << ini << Qt::endl;
    } else {
        out << "Cloud.ini:\n[URL]\nServer=" << standIn.server() << "\nMeasureURL=" << standIn.prefix() << Qt::endl;
    }
    return app.exec();
}
