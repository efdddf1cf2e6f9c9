/*
 * Lays out the main window's status bar as the step text, two fixed product lines and a narrow
 * progress bar, and keeps the reported state in these widgets alone, so reading it back asks the
 * same widgets that show it.
 */
#include "ui/main/TMainStatusBar.h"

#include "ui/common/ProductInfo.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

namespace
{

QLabel* panel(const QString& text, int width, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFixedWidth(width);
    label->setContentsMargins(4, 0, 4, 0);
    return label;
}

} // namespace

TMainStatusBar::TMainStatusBar(QWidget* parent)
    : QStatusBar(parent)
    , m_step(panel(QStringLiteral("就绪"), 150, this))
    , m_progressBar(new QProgressBar(this))
{
    setObjectName(QStringLiteral("dxStatusBar"));
    addWidget(m_step);
    addWidget(panel(product::MakerLine(), 220, this));
    addWidget(panel(product::SupportLine(), 220, this));
    m_progressBar->setObjectName(QStringLiteral("ProgressBar"));
    m_progressBar->setRange(0, kProgressMaximum);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedWidth(50);
    addWidget(m_progressBar);
}

void TMainStatusBar::ShowStatusProgress(int position, const QString& text)
{
    // QProgressBar ignores a value outside its range, so a negative position is raised to 0 first.
    // 199 is shown as 199, while -5 and 200 both leave the bar empty.
    m_progressBar->setValue(position < kProgressMaximum ? qMax(0, position) : m_progressBar->minimum());
    m_step->setText(text);
    // Paint the change now; user input waits until the step is over.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString TMainStatusBar::StepText() const
{
    return m_step->text();
}

int TMainStatusBar::Position() const
{
    return m_progressBar->value();
}
