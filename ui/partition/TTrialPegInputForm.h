#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// "试算桩号范围": the range of a trial, typed as "K###+###~K###+###" (or a
// single station).
class TTrialPegInputForm : public QDialog
{
public:
    explicit TTrialPegInputForm(QWidget* parent = nullptr);

    QString PegText() const;
    void SetPegText(const QString& text);
    // "确  定": a text the chainage parser reads; else a word and the
    // dialog stays.
    bool Confirm();
    void done(int result) override;

    QLineEdit* PegEdit() const { return m_lePeg; }

private:
    QLineEdit* m_lePeg;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
};
