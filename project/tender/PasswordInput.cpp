#include "project/tender/PasswordInput.h"

namespace
{

PasswordInput& installed()
{
    static PasswordInput input;
    return input;
}

} // namespace

PasswordInput installPasswordInput(PasswordInput input)
{
    return std::exchange(installed(), std::move(input));
}

std::optional<QString> askUnlockPassword()
{
    if (!installed())
        return std::nullopt;
    return installed()();
}
