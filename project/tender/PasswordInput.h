#pragma once

#include <QString>
#include <functional>
#include <optional>

// The unlock-password dialog ("输入密码") as the data side asks for it: the
// typed text on OK, nothing on Cancel. The window layer installs the dialog;
// tests install a scripted answer. Without one the question counts as
// cancelled.
using PasswordInput = std::function<std::optional<QString>()>;

// Installs the dialog and returns the one installed before.
PasswordInput installPasswordInput(PasswordInput input);
std::optional<QString> askUnlockPassword();

// Puts the previous dialog back when it leaves scope.
class PasswordInputScope
{
public:
    explicit PasswordInputScope(PasswordInput input)
        : m_previous(installPasswordInput(std::move(input)))
    {
    }
    ~PasswordInputScope() { installPasswordInput(std::move(m_previous)); }
    PasswordInputScope(const PasswordInputScope&) = delete;
    PasswordInputScope& operator=(const PasswordInputScope&) = delete;

private:
    PasswordInput m_previous;
};
