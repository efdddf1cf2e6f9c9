#include "ui/common/BusyGuard.h"

#include "controls/kit/GuardedCall.h"

#include <QApplication>

namespace
{

int g_busy = 0;

} // namespace

BusyGuard::BusyGuard()
{
    ++g_busy;
}

BusyGuard::~BusyGuard()
{
    --g_busy;
}

bool BusyGuard::IsBusy()
{
    return g_busy > 0 || QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr;
}

bool RunCommand(const std::function<void()>& command)
{
    if (g_busy > 0)
        return false;
    BusyGuard busy;
    return runGuarded(command);
}
