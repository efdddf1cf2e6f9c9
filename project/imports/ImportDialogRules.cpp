/*
 * Judges the texts typed into the two dialogs and keeps the function that asks for period and
 * role. An unreadable number travels as -1 from ReadImportNumber to AcceptPeriodRole, which turns
 * it into nullopt.
 */
#include "project/imports/ImportDialogRules.h"

#include "project/util/TextUtils.h"

namespace
{

PeriodRoleInput& installed()
{
    static PeriodRoleInput input;
    return input;
}

} // namespace

bool IsPasswordInputKey(QChar key)
{
    const char16_t u = key.unicode();
    return u == u'\b' || u == u'\r' || u == u'\n' || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z')
        || (u >= 'a' && u <= 'z');
}

TPasswordCheck CheckPasswordInput(const QString& text)
{
    const bool valid = IsValidPasswordText(text);
    return { !valid, valid };
}

int ReadImportNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // The flag is needed because toInt returns 0 on failure, which is also a proper period or
    // role.
    return ok ? value : -1;
}

std::optional<TPeriodRole> AcceptPeriodRole(const QString& periodText, const QString& roleText)
{
    const int period = ReadImportNumber(periodText);
    const int role = ReadImportNumber(roleText);
    // Typed negatives are refused as well: "3" and " 0 " give {3, 0}, "3" and "-2" give nothing.
    if (period < 0 || role < 0)
        return std::nullopt;
    return TPeriodRole { period, role };
}

PeriodRoleInput installPeriodRoleInput(PeriodRoleInput input)
{
    return std::exchange(installed(), std::move(input));
}

std::optional<TPeriodRole> askImportPeriodRole()
{
    if (!installed())
        return std::nullopt;
    return installed()();
}
