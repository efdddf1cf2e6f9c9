/*
 * Joins message and detail into the UTF-8 text of what(), so "A" and "B" give "A (B)" and handlers
 * of std::exception see both.
 */
#include "platform/QmError.h"

namespace
{
std::string whatText(const QString& userMessage, const QString& detail)
{
    if (detail.isEmpty())
        return userMessage.toStdString();
    return (userMessage + QStringLiteral(" (") + detail + QStringLiteral(")")).toStdString();
}
} // namespace

EQmError::EQmError(const QString& userMessage, const QString& detail)
    : std::runtime_error(whatText(userMessage, detail))
    , m_userMessage(userMessage)
    , m_detail(detail)
{
}
