#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;

// "导入Excel": the warning before the ledger import replaces the whole
// ledger, and its two options. "只导项目节" can be chosen only together with
// "分项清单格式".
class TImportExcelHintForm : public QDialog
{
public:
    explicit TImportExcelHintForm(QWidget* parent = nullptr);

    QCheckBox* cbWithoutLevelCode() const { return m_withoutLevelCode; }
    QCheckBox* cbWithoutGclBills() const { return m_withoutGclBills; }

private:
    void cbWithoutLevelCodeClick();

    QLabel* m_hint;
    QCheckBox* m_withoutLevelCode;
    QCheckBox* m_withoutGclBills;
};

// Shows the dialog; after OK withLevelCode is the negation of "分项清单格式"
// and onlyXmj "只导项目节", and the result is true. After Cancel both stay.
bool ExecuteImportExcelHint(bool& withLevelCode, bool& onlyXmj);
