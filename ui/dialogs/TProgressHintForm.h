#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The small borderless progress window of long operations: a caption line
// and gauge for the whole operation, a second caption and gauge for its
// current step, a percent label beside each, and "正在处理数据，请稍候..." at
// the bottom. One window at a time; it repaints itself on every update and
// handles the window system's paint messages then, never the user's input.
// While work that can stop waits, it shows a "取消" button and is the only
// window that takes input.
class TProgressHintForm : public QWidget
{
public:
    // The open window; nullptr when none is open.
    static TProgressHintForm* Current();
    // Opens the one window (closing one still open): the main gauge shows
    // when mainMaximum is not 0, the sub gauge when subMaximum is not 0.
    static TProgressHintForm* Open(const QString& caption, int mainMaximum, const QString& subCaption, int subMaximum);
    // Frees the window; nothing when none is open.
    static void Close();

    TProgressHintForm(
        const QString& caption, int mainMaximum, const QString& subCaption, int subMaximum, QWidget* owner = nullptr);
    ~TProgressHintForm() override;

    // Hides the window while a message box shows; the next update (or a
    // wait that offers the cancel) shows it again.
    void Suspend();
    bool Suspended() const { return m_suspended; }

    void SetPos(int mainPosition, int subPosition);
    void Step(bool sub);
    void IncPos(int delta, bool sub);
    void SetText(const QString& text, bool sub);
    // The seam's update of long commands: text mode 1 or 2 writes the main
    // caption; gauge mode 1 adds value to the main gauge, 2 sets it, and a
    // position past the maximum becomes the maximum - 2.
    void UpdateProgressPro(const QString& text, int value, int textMode, int gaugeMode);

    int Position(bool sub) const;
    int Maximum(bool sub) const;
    QString PercentText(bool sub) const;
    QString Caption(bool sub) const;
    bool GaugeShown(bool sub) const;

    // Shows or hides the cancel button; shown, the window is application
    // modal and the cancel request starts afresh.
    void SetCancellable(bool cancellable);
    bool Cancellable() const;
    // Whether the user pressed "取消" since the button was shown.
    bool Cancelled() const { return m_cancelled; }
    QPushButton* CancelButton() const { return m_btnCancel; }

    // "%3d%" of position relative to maximum, in whole percent.
    static QString FormatPercent(int position, int maximum);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setGauge(bool sub, int position);
    // Shows a suspended window again.
    void resume();
    // Shows the window and paints it once the window system has mapped it.
    void showPainted();
    // Paints the window at once and lets the window system's paint messages
    // through (never the user's input).
    void repaintNow();
    void placeControls();

    QLabel* m_lblProgressHint;
    QLabel* m_lblPrecent;
    QProgressBar* m_gProgress;
    QLabel* m_lblSubProgressHint;
    QLabel* m_lblSubPrecent;
    QProgressBar* m_gSubProgress;
    QLabel* m_lblMainHint;
    QPushButton* m_btnCancel;
    bool m_cancelled = false;
    bool m_suspended = false;
    bool m_showMain;
    bool m_showSub;
};

// The calls of long operations on the one open window; each does nothing when
// none is open. ShowProgressHint and CloseProgressHint reach it through the
// user-interaction seam.
void SetProgressHintPos(int mainPosition, int subPosition);
void StepProgressHint(bool sub);
void IncProgressHintPos(int delta, bool sub);
void SetProgressHintText(const QString& text, bool sub);
