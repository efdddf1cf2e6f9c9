#pragma once

#include <QStatusBar>

class QLabel;
class QProgressBar;

// The main window's status bar: the current step's text ("就绪" at rest),
// the maker's two lines, and the progress bar (0 .. 200) that long steps
// drive.
class TMainStatusBar : public QStatusBar
{
public:
    static constexpr int kProgressMaximum = 200;

    explicit TMainStatusBar(QWidget* parent = nullptr);

    // Shows a position below the maximum; a position at or past it puts the
    // bar back to 0. The text goes into the first panel. The window repaints
    // at once without taking user input.
    void ShowStatusProgress(int position, const QString& text);

    QString StepText() const;
    int Position() const;
    QProgressBar* ProgressBar() const { return m_progressBar; }

private:
    QLabel* m_step;
    QProgressBar* m_progressBar;
};
