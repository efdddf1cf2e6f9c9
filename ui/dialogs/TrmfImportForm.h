#pragma once

#include "project/imports/ImportDialogRules.h"

#include <QDialog>
#include <optional>

class QLineEdit;

// The period-and-role dialog "请输入要导入的期数和角色": which period and which
// audit stage (0 the contractor's submission, 1 the first audit, ...) of
// another tender file to take over. OK closes only when both are whole
// numbers of 0 or more.
class TrmfImportForm : public QDialog
{
public:
    explicit TrmfImportForm(QWidget* parent = nullptr);

    QLineEdit* PhaseEdit() const { return m_lePhase; }
    QLineEdit* StageEdit() const { return m_leStage; }
    // The texts as numbers; -1 for a text that is no whole number.
    int Phase() const;
    int Stage() const;

    void done(int result) override;

    // Shows the dialog; true on OK with both numbers.
    static bool Execute(int& period, int& role);
    // The dialog as the tender's period import asks for it (installed by the
    // program's start): the numbers on OK, nothing on Cancel.
    static std::optional<TPeriodRole> Ask();

private:
    QLineEdit* m_lePhase;
    QLineEdit* m_leStage;
};
