#pragma once

#include <QChar>
#include <QString>
#include <functional>
#include <optional>

// The rules of the two small dialogs of the tender's imports and locks, kept
// apart from the windows that show them: the unlock-password dialog
// ("输入密码") and the period-and-role dialog ("请输入要导入的期数和角色").

// ---- the unlock-password dialog

// The keys the password edit takes: backspace, Enter, the digits 0-9 and the
// letters A-Z and a-z; every other key is dropped.
bool IsPasswordInputKey(QChar key);

// What the dialog does when "确定" is pressed (or the edit is left): the
// warning picture and label show exactly when the text is no valid password
// (IsValidPasswordText: empty, or 6 to 16 ASCII letters and digits), and the
// dialog closes with OK only for a valid one.
struct TPasswordCheck {
    bool showWarning = false;
    bool accept = true;
};
TPasswordCheck CheckPasswordInput(const QString& text);

// ---- the period-and-role dialog

// A text read as a whole number; -1 when it is none (blanks around it are
// allowed).
int ReadImportNumber(const QString& text);

// The period and the stage (role: 0 the contractor's report, n the n-th
// audit round) the dialog returns.
struct TPeriodRole {
    int period = 0;
    int role = 0;
};

// "确定" closes the dialog only when both texts read as numbers of 0 or
// more; nullopt keeps it open.
std::optional<TPeriodRole> AcceptPeriodRole(const QString& periodText, const QString& roleText);

// The dialog as the data side asks for it: the numbers on OK, nothing on
// Cancel. The window layer installs the dialog; tests install a scripted
// answer. Without one the question counts as cancelled.
using PeriodRoleInput = std::function<std::optional<TPeriodRole>()>;
PeriodRoleInput installPeriodRoleInput(PeriodRoleInput input);
std::optional<TPeriodRole> askImportPeriodRole();

// Puts the previous dialog back when it leaves scope.
class PeriodRoleInputScope
{
public:
    explicit PeriodRoleInputScope(PeriodRoleInput input)
        : m_previous(installPeriodRoleInput(std::move(input)))
    {
    }
    ~PeriodRoleInputScope() { installPeriodRoleInput(std::move(m_previous)); }
    PeriodRoleInputScope(const PeriodRoleInputScope&) = delete;
    PeriodRoleInputScope& operator=(const PeriodRoleInputScope&) = delete;

private:
    PeriodRoleInput m_previous;
};
