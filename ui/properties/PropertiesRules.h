#pragma once

#include <QString>

// The rules of the project properties dialog that need no window: where the
// sections of the basic page lie, which fields a tender's state leaves
// editable, and what the password fields decide.

// The sections of the basic page, top to bottom.
enum class TPropertiesSection { Contract, Road, Payment, Security, Digits, Dates };
constexpr int kPropertiesSectionCount = 6;

// The scroll position at which a section starts.
int SectionPosition(TPropertiesSection section);
// The section in view at a scroll position.
TPropertiesSection SectionAtScroll(int position);
// The caption of a section's button.
QString SectionCaption(TPropertiesSection section);

// What the dialog needs to know of the tender to enable its fields.
struct TPropertiesState {
    int phaseCount = 0;
    int auditStatus = -1; // 0 the contractor reports, n audit round n, -1 approved
    bool phaseReadOnly = false; // the open period may not be edited
    int viewedStage = 0;
    int viewedPeriod = 0; // 0 when no period is viewed
};

// The fields a tender's state leaves open.
struct TPropertiesLocks {
    bool moneyReadOnly = false; // contract price and the two advances
    bool digitsEnabled = true; // quantity and amount digits
    bool priceDigitEnabled = true;
    bool dealPayAloneEnabled = true; // "合同支付单独设置"
    bool dealPayDigitReadOnly = false; // the payment amount digits
    bool staffEnabled = false; // the page of the signers
};
TPropertiesLocks PropertiesLocks(const TPropertiesState& state);

// 6 to 16 characters, letters A-Z, a-z and digits only.
bool IsValidUnlockPassword(const QString& text);
// The characters a password field takes.
QString UnlockPasswordPattern();

// What OK does with the three password fields.
enum class TPasswordChange {
    Keep, // nothing typed that changes the password
    WrongCurrent, // a current password was typed and it is wrong
    InvalidNew, // the new password breaks the rule of letters and length
    Mismatch, // the two new passwords differ
    Change, // the new password (empty: none) replaces the old one
};
// currentMatches: the typed current password is the stored one (both empty
// for a tender without password).
TPasswordChange DecidePasswordChange(
    bool currentMatches, const QString& current, const QString& newPassword, const QString& confirm);

QString WrongCurrentPasswordText();
QString PasswordMismatchText();
// The message of a refused change; empty for Keep and Change.
QString PasswordRefusalText(TPasswordChange change);
QString CurrentPasswordHint();
QString NewPasswordHint();
QString ConfirmPasswordHint();
QString DeadlineBeforeBaselineHint();
