#pragma once

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;

// The unlock-password dialog "输入密码": letters and digits only; OK closes
// only with an empty text or 6 to 16 of them, otherwise the warning shows and
// the dialog stays.
class TPasswordInputForm : public QDialog
{
public:
    explicit TPasswordInputForm(QWidget* parent = nullptr);

    QString Password() const;
    QLineEdit* Edit() const { return m_lePassword; }
    bool WarningShown() const;

    // Shows or hides the warning by the text; whether the text is valid.
    bool CheckPassword();
    void done(int result) override;

    // Shows the dialog: the typed text on OK, nothing on Cancel.
    static std::optional<QString> Execute();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_lePassword;
    QLabel* m_imgError;
    QLabel* m_lblWarning;
};
