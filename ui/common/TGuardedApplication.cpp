#include "ui/common/TGuardedApplication.h"

#include "platform/QmError.h"
#include "platform/UserInteraction.h"
#include "project/util/TLogUtils.h"

TGuardedApplication::TGuardedApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportEscapedException(std::current_exception());
        return false;
    }
}

void ReportEscapedException(const std::exception_ptr& error)
{
    QString shown;
    QString logged;
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        return;
    } catch (const EQmError& e) {
        shown = e.userMessage();
        logged = e.detail().isEmpty() ? shown : shown + QStringLiteral(" (") + e.detail() + QLatin1Char(')');
    } catch (const std::exception& e) {
        shown = QString::fromLocal8Bit(e.what());
        logged = shown;
    } catch (...) {
        shown = QStringLiteral("发生未知错误。");
        logged = QStringLiteral("unknown exception");
    }
    // An error box runs an event loop: a handler that fails again while it
    // shows (a paint, a timer) is only logged, so boxes never pile up.
    static bool showing = false;
    try {
        WriteLog(QStringLiteral("Event handler --> Error: ") + logged);
        if (showing)
            return;
        showing = true;
        userInteraction().message(IUserInteraction::Kind::Error, QStringLiteral("错误"),
            shown + QStringLiteral("\r\n当前操作未完成，程序将继续运行。"));
    } catch (...) {
        // The guard itself never throws: the program goes on.
    }
    showing = false;
}
