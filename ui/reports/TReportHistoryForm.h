#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QTabBar;
class TReport;

// "历史版本": the last three versions of one template, each with its notes,
// and the download of the chosen one.
class TReportHistoryForm : public QDialog
{
public:
    explicit TReportHistoryForm(TReport& report, QWidget* parent = nullptr);

    QTabBar* tcHistory = nullptr;
    QPlainTextEdit* mmoNotes = nullptr;
    QPushButton* btnDown = nullptr;

    void tcHistoryChange();
    void btnDownClick();

private:
    QString currentVersion() const;

    TReport& m_report;
};
