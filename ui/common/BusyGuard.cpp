#include "ui/common/BusyGuard.h"

#include "controls/kit/GuardedCall.h"
#include "platform/UserInteraction.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <vector>

const char* const kBusyRefusalText = "正在执行其他操作，请稍候再试。";

namespace
{

// One entry per busy scope, innermost last: the modal window that was active
// when the scope began. A modal window other than that one was opened by the
// work of the scope, which waits in its loop until it closes.
std::vector<QPointer<QWidget>> g_scopes;

} // namespace

BusyGuard::BusyGuard()
{
    g_scopes.emplace_back(QApplication::activeModalWidget());
}

BusyGuard::~BusyGuard()
{
    g_scopes.pop_back();
}

bool BusyGuard::IsBusy()
{
    return !g_scopes.empty() || QApplication::activeModalWidget() != nullptr
        || QApplication::activePopupWidget() != nullptr;
}

bool MayRunCommand(const QWidget* origin)
{
    if (g_scopes.empty())
        return true;
    QWidget* modal = QApplication::activeModalWidget();
    return origin && modal && origin->window() == modal && g_scopes.back() != modal;
}

bool RunCommand(const QWidget* origin, const std::function<void()>& command)
{
    if (!MayRunCommand(origin)) {
        ShowInfo(QString::fromUtf8(kBusyRefusalText));
        return false;
    }
    BusyGuard busy;
    return runGuarded(command);
}

bool RunCommand(const std::function<void()>& command)
{
    return RunCommand(nullptr, command);
}
