/*
 * Shows the stored versions of one report as tabs and downloads the one selected. The caller has
 * to fill the report's HistoryVersions first, since the tabs are made once, in the constructor. A
 * change of tab looks up the notes and sets the button, which is disabled for the version in use.
 */
#include "ui/reports/TReportHistoryForm.h"

#include "reports/catalogue/TReport.h"
#include "ui/common/WaitCursor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

TReportHistoryForm::TReportHistoryForm(TReport& report, QWidget* parent)
    : QDialog(parent)
    , m_report(report)
{
    setWindowTitle(QStringLiteral("历史版本"));
    resize(450, 284);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("历史版本"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral("我们最多仅提供三个历史版本供你下载使用。")));
    layout->addWidget(new QLabel(report.Name));
    tcHistory = new QTabBar;
    // Entries without a version get no tab, so tab positions can differ from list positions; the
    // notes are therefore looked up by the tab's text.
    for (const auto& version : report.HistoryVersions) {
        if (!version.first.isEmpty())
            tcHistory->addTab(version.first);
    }
    layout->addWidget(tcHistory);
    mmoNotes = new QPlainTextEdit;
    mmoNotes->setReadOnly(true);
    layout->addWidget(mmoNotes, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnDown = new QPushButton(QStringLiteral("下载此版本"));
    buttons->addWidget(btnDown);
    layout->addLayout(buttons);
    // Connected only now, because the first addTab already changes the current tab, before the
    // notes box and button exist. The direct call below fills them instead.
    connect(tcHistory, &QTabBar::currentChanged, this, [this] { tcHistoryChange(); });
    connect(btnDown, &QPushButton::clicked, this, [this] { btnDownClick(); });
    tcHistoryChange();
}

// Empty when there is no tab.
QString TReportHistoryForm::currentVersion() const
{
    return tcHistory->currentIndex() < 0 ? QString() : tcHistory->tabText(tcHistory->currentIndex());
}

void TReportHistoryForm::tcHistoryChange()
{
    const QString version = currentVersion();
    QString notes;
    for (const auto& pair : m_report.HistoryVersions) {
        if (!version.isEmpty() && pair.first == version)
            notes = pair.second;
    }
    mmoNotes->setPlainText(notes);
    const bool inUse = !version.isEmpty() && version == m_report.LocalVer;
    btnDown->setEnabled(!version.isEmpty() && !inUse);
    btnDown->setText(inUse ? QStringLiteral("正在使用") : QStringLiteral("下载此版本"));
}

void TReportHistoryForm::btnDownClick()
{
    const QString version = currentVersion();
    if (version.isEmpty())
        return;
    bool done = false;
    {
        // The block ends the wait cursor before the button is updated.
        WaitCursor wait;
        done = m_report.Download(version);
    }
    // After a failure the button stays enabled for another try.
    btnDown->setText(done ? QStringLiteral("正在使用") : QStringLiteral("下载此版本"));
    btnDown->setEnabled(!done);
}
