#include "ui/common/DesktopOpener.h"

#include "platform/UserInteraction.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace
{

QString& openProgram()
{
    static QString program;
    return program;
}

void reportFailure(const QString& path)
{
    // An opener still running when the program ends is stopped with it;
    // that is no failure to tell.
    if (!QCoreApplication::closingDown())
        ShowWarning(DesktopOpenFailedText(path));
}

} // namespace

void SetDesktopOpenProgram(const QString& program)
{
    openProgram() = program;
}

QString DesktopOpenFailedText(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    return QFileInfo(path).isDir() ? QStringLiteral("未能用系统程序打开文件夹“%1”，请在文件管理器中打开它。").arg(shown)
                                   : QStringLiteral("未能用系统程序打开文件“%1”，请用其他程序打开它。").arg(shown);
}

void OpenWithDesktop(const QString& path)
{
    // The process belongs to the application: it outlives the command that
    // started it and goes when it has ended.
    auto* opener = new QProcess(QCoreApplication::instance());
    opener->setProgram(openProgram().isEmpty() ? QStringLiteral("xdg-open") : openProgram());
    opener->setArguments({ path });
    // It reads nothing; what it says goes to the program's own output.
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(opener, &QProcess::finished, opener, [opener, path](int exitCode, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || exitCode != 0)
            reportFailure(path);
        opener->deleteLater();
    });
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, path](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return; // the end of a running opener comes through finished
        // Without the desktop's opener the toolkit may know another way.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            reportFailure(path);
        opener->deleteLater();
    });
    opener->start();
}
