#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Proposes a new name for a report that was sent for signing before.
class TRenameSignReportForm : public QDialog
{
public:
    explicit TRenameSignReportForm(const QString& name, QWidget* parent = nullptr);

    QLabel* lblNeedRename = nullptr;
    QLabel* lblAffect = nullptr;
    QLineEdit* edtName = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};

// Shows the proposal; true after "确认生成".
bool ExecuteRenameSignReport(const QString& name, QWidget* parent = nullptr);
