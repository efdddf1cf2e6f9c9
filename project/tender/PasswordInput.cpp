/*
 * Keeps the password dialog in SeamContext, where a missing dialog and a cancelled one give
 * callers the same empty answer.
 */
#include "project/tender/PasswordInput.h"

#include "platform/SeamContext.h"

PasswordInput installPasswordInput(PasswordInput input)
{
    return SeamContext::Install<PasswordInput>(std::move(input));
}

std::optional<QString> askUnlockPassword()
{
    const PasswordInput* input = SeamContext::Get<PasswordInput>();
    if (!input)
        return std::nullopt;
    return (*input)();
}
