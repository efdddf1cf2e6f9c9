/*
 * Holds the decisions of the properties dialog as plain functions of their arguments: section from
 * scroll position, locks from tender state, and the outcome of the password fields. The dialog
 * asks DecidePasswordChange first and hands the result to PasswordRefusalText, where an empty text
 * means that nothing stands in the way.
 */
#include "ui/properties/PropertiesRules.h"

#include <QRegularExpression>
#include <array>

namespace
{

// Indexed by the enum's value, so the order must follow TPropertiesSection. SectionAtScroll
// repeats these bounds as numbers: Road starts at 528, hence its test for 527. Change both
// together.
constexpr std::array<int, kPropertiesSectionCount> kPositions = { 0, 528, 688, 816, 957, 1163 };

} // namespace

int SectionPosition(TPropertiesSection section)
{
    return kPositions[static_cast<std::size_t>(section)];
}

TPropertiesSection SectionAtScroll(int position)
{
    if (position <= 527)
        return TPropertiesSection::Contract;
    if (position <= 687)
        return TPropertiesSection::Road;
    if (position <= 815)
        return TPropertiesSection::Payment;
    if (position <= 956)
        return TPropertiesSection::Security;
    // Dates is tested before Digits, which takes what is left: 957 to 1162.
    if (position > 1162)
        return TPropertiesSection::Dates;
    return TPropertiesSection::Digits;
}

QString SectionCaption(TPropertiesSection section)
{
    switch (section) {
    case TPropertiesSection::Contract:
        return QStringLiteral("合同信息");
    case TPropertiesSection::Road:
        return QStringLiteral("技术参数");
    case TPropertiesSection::Payment:
        return QStringLiteral("合同支付");
    case TPropertiesSection::Security:
        return QStringLiteral("文件安全");
    case TPropertiesSection::Digits:
        return QStringLiteral("计算参数");
    case TPropertiesSection::Dates:
        return QStringLiteral("时间参数");
    }
    return {};
}

TPropertiesLocks PropertiesLocks(const TPropertiesState& state)
{
    TPropertiesLocks locks;
    const bool hasPhase = state.phaseCount > 0;
    // The first period leaves the money fields open while its audit status is 0; from the second
    // period on they stay locked whatever the status.
    locks.moneyReadOnly = state.phaseCount > 1 || (state.phaseCount == 1 && state.auditStatus != 0);
    locks.digitsEnabled = !hasPhase;
    locks.priceDigitEnabled = !(hasPhase && (state.phaseReadOnly || state.viewedStage != 0));
    locks.dealPayAloneEnabled = !hasPhase;
    locks.dealPayDigitReadOnly = hasPhase;
    locks.staffEnabled = state.viewedPeriod > 0;
    return locks;
}

bool IsValidUnlockPassword(const QString& text)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9]{6,16}$"));
    return valid.match(text).hasMatch();
}

QString UnlockPasswordPattern()
{
    return QStringLiteral("[A-Za-z0-9]*");
}

TPasswordChange DecidePasswordChange(
    bool currentMatches, const QString& current, const QString& newPassword, const QString& confirm)
{
    // A mismatch with nothing typed means the tender has a password the user left alone. The new
    // password fields are then not looked at.
    if (!currentMatches)
        return current.isEmpty() ? TPasswordChange::Keep : TPasswordChange::WrongCurrent;
    // An empty new password clears the password; any other must be valid,
    // whatever the confirmation holds.
    if (!newPassword.isEmpty() && !IsValidUnlockPassword(newPassword))
        return TPasswordChange::InvalidNew;
    if (newPassword != confirm)
        return TPasswordChange::Mismatch;
    // With a correct current password typed, two empty new fields get past this test and give
    // Change, which removes the password.
    if (current.isEmpty() && newPassword.isEmpty())
        return TPasswordChange::Keep; // no password before, none after
    return TPasswordChange::Change;
}

QString WrongCurrentPasswordText()
{
    return QStringLiteral("原密码输入错误，密码修改不成功！");
}

QString PasswordMismatchText()
{
    return QStringLiteral("两次密码输入不一致，密码修改不成功！");
}

QString PasswordRefusalText(TPasswordChange change)
{
    switch (change) {
    case TPasswordChange::WrongCurrent:
        return WrongCurrentPasswordText();
    case TPasswordChange::InvalidNew:
        return NewPasswordHint();
    case TPasswordChange::Mismatch:
        return PasswordMismatchText();
    case TPasswordChange::Keep:
    case TPasswordChange::Change:
        break;
    }
    return {};
}

QString CurrentPasswordHint()
{
    return QStringLiteral("当前密码由6-16位大小写英文字母或数字组成");
}

QString NewPasswordHint()
{
    return QStringLiteral("新密码必须由6-16位大小写英文字母或数字组成");
}

QString ConfirmPasswordHint()
{
    return QStringLiteral("两次输入的新密码必须相同");
}

QString DeadlineBeforeBaselineHint()
{
    return QStringLiteral("当前截止日期 ＜ 起始日期，请核查");
}
