#pragma once

#include "gather/partition/TtpPartTenderSet.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "标段划分-金额模式": the target amount of a tender, its minimum length and
// the step by which its end moves on.
class TtpPricePartSettingForm : public QDialog
{
public:
    explicit TtpPricePartSettingForm(const TPricePartInfo& info, QWidget* parent = nullptr);

    // "确 定": a target above 0 and a minimum length above 0 (else a word
    // and the dialog stays); then Info() holds the values.
    bool Confirm();
    const TPricePartInfo& Info() const { return m_info; }
    // The target as the label under the edit shows it; empty while hidden.
    QString FormattedTarget() const;

    void done(int result) override;

    QLineEdit* TargetEdit() const { return m_lePartTotalPrice; }
    QSpinBox* MinLengthEdit() const { return m_leMinLength; }
    QSpinBox* StepEdit() const { return m_leMinStep; }

private:
    void targetEdited();

    TPricePartInfo m_info;
    QLineEdit* m_lePartTotalPrice;
    QLabel* m_lblFormat;
    QSpinBox* m_leMinLength;
    QSpinBox* m_leMinStep;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
};
