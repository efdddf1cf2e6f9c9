/*
 * Turns exceptions from the work into a false result, reporting all but EAbort in a message box.
 */
#include "controls/kit/GuardedCall.h"

#include "platform/QmError.h"
#include "platform/UserInteraction.h"

#include <QString>
#include <exception>

bool runGuarded(const std::function<void()>& work)
{
    const QString title = QStringLiteral("错误");
    try {
        work();
        return true;
    } catch (const EAbort&) {
    } catch (const EQmError& error) {
        userInteraction().message(IUserInteraction::Kind::Error, title, error.userMessage());
    } catch (const std::exception& error) {
        // what() gives plain bytes, which are read here in the local 8-bit encoding.
        userInteraction().message(IUserInteraction::Kind::Error, title, QString::fromLocal8Bit(error.what()));
    }
    return false;
}
