#pragma once

#include <QDialog>

class QLineEdit;

// A three-piece code 前缀-期号-流水号 edited piece by piece.
class TMergeTextForm : public QDialog
{
public:
    TMergeTextForm(const QString& title, const QString& text, QWidget* parent = nullptr);

    QLineEdit& lePreText() const { return *m_preText; }
    QLineEdit& lePhaseIndex() const { return *m_phaseIndex; }
    QLineEdit& leNumber() const { return *m_number; }
    // The three pieces joined with "-", also when some are empty.
    QString MergedText() const;

private:
    QLineEdit* m_preText = nullptr;
    QLineEdit* m_phaseIndex = nullptr;
    QLineEdit* m_number = nullptr;
};

// True on OK with text replaced by the joined pieces; false with text as it
// was. The text splits at "-" (and blanks outside double quotes); pieces it
// lacks start empty.
bool EditMergeText(const QString& title, QString& text);
