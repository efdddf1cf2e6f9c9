/*
 * Keeps a single progress window alive while long work blocks the GUI thread. Open replaces any
 * earlier window and stores it in g_current, and the free functions at the end forward to that
 * window if there is one. An update first brings back a suspended window, then changes a gauge or
 * caption, and mostly ends in repaintNow, since the event loop is not running to paint it.
 * Cancelling is cooperative: the button sets a flag that the working code has to read.
 */
#include "ui/dialogs/TProgressHintForm.h"

#include "ui/common/WindowHelpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QWindow>

namespace
{

// A QPointer, because the window is a child of its owner and may be deleted along with it; the
// pointer then turns null instead of dangling.
QPointer<TProgressHintForm> g_current;

constexpr int kWidth = 540;
constexpr int kGaugeWidth = 513;
constexpr int kGaugeHeight = 11;
constexpr int kLeft = 13;
constexpr int kCancelWidth = 72;
const QColor kBackground(207, 223, 249);
// How long a window just shown waits for the window system to map it.
constexpr int kExposeWaitMs = 1000;

// The long work runs on this thread: the window system's messages (a window
// mapped and exposed, the main window uncovered) are handled now, so that
// they are painted; the user's input waits until the work is over.
void handleWindowMessages()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QProgressBar* makeGauge(QWidget* parent)
{
    auto* gauge = new QProgressBar(parent);
    gauge->setTextVisible(false);
    gauge->setRange(0, 100);
    // Set explicitly because a new progress bar has the value -1, and IncPos adds to the current
    // value.
    gauge->setValue(0);
    gauge->setFixedSize(kGaugeWidth, kGaugeHeight);
    gauge->setStyleSheet(QStringLiteral("QProgressBar { background: palette(base); border: 1px solid #8fa3c8; }"
                                        "QProgressBar::chunk { background: rgb(255, 180, 102); }"));
    return gauge;
}

} // namespace

TProgressHintForm* TProgressHintForm::Current()
{
    return g_current;
}

TProgressHintForm* TProgressHintForm::Open(
    const QString& caption, int mainMaximum, const QString& subCaption, int subMaximum)
{
    Close();
    g_current = new TProgressHintForm(caption, mainMaximum, subCaption, subMaximum, MainWindowWidget());
    // Showing handles window messages, and one of them may close the window. The return below
    // therefore reads g_current again and can give nullptr.
    g_current->showPainted();
    return g_current;
}

void TProgressHintForm::Close()
{
    delete g_current.data();
    g_current = nullptr;
}

// Any maximum other than 0 shows its gauge, a negative one too, while the gauge range itself is
// cut off at 0. The widgets of both gauges exist in either case, so the getters work for a hidden
// gauge.
TProgressHintForm::TProgressHintForm(
    const QString& caption, int mainMaximum, const QString& subCaption, int subMaximum, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_lblProgressHint(new QLabel(caption, this))
    , m_lblPrecent(new QLabel(FormatPercent(0, 0), this))
    , m_gProgress(makeGauge(this))
    , m_lblSubProgressHint(new QLabel(subCaption, this))
    , m_lblSubPrecent(new QLabel(FormatPercent(0, 0), this))
    , m_gSubProgress(makeGauge(this))
    , m_lblMainHint(new QLabel(QStringLiteral("正在处理数据，请稍候..."), this))
    , m_btnCancel(new QPushButton(QStringLiteral("取消"), this))
    , m_showMain(mainMaximum != 0)
    , m_showSub(subMaximum != 0)
{
    // Keeps the progress window from taking the focus when it appears.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kBackground);
    setPalette(colours);
    m_gProgress->setMaximum(qMax(0, mainMaximum));
    m_gSubProgress->setMaximum(qMax(0, subMaximum));
    m_btnCancel->hide();
    // Only records the request; the work goes on until its code reads Cancelled. The click cannot
    // arrive through handleWindowMessages, which holds back user input, so the waiting code must
    // process events in some other way.
    connect(m_btnCancel, &QPushButton::clicked, this, [this] {
        m_cancelled = true;
        m_btnCancel->setEnabled(false);
        m_lblMainHint->setText(QStringLiteral("正在取消，请稍候..."));
    });
    // Must come before the move: it fixes the window size, and rect().center() below depends on
    // that.
    placeControls();
    // Centred over the main window, else on the screen.
    const QRect area = owner ? owner->frameGeometry() : screen()->availableGeometry();
    move(area.center() - rect().center());
}

TProgressHintForm::~TProgressHintForm() = default;

void TProgressHintForm::placeControls()
{
    // Two rows need 106 pixels even if the main gauge is hidden, because the sub row keeps its
    // place. The main caption stays visible in all three layouts.
    const int height = m_showSub ? 106 : (m_showMain ? 66 : 48);
    setFixedSize(kWidth, height);
    // The caption and percent widths add up to 471 + 42 = 513, the gauge width, so the percent
    // label ends flush with the gauge.
    m_lblProgressHint->setGeometry(kLeft, 6, 471, 16);
    m_lblPrecent->setGeometry(kLeft + 471, 6, 42, 16);
    m_gProgress->move(kLeft, 24);
    m_lblSubProgressHint->setGeometry(kLeft, 42, 471, 16);
    m_lblSubPrecent->setGeometry(kLeft + 471, 42, 42, 16);
    m_gSubProgress->move(kLeft, 60);
    // Placed from the bottom edge, so it fits all three heights. It ends at 13 + 399 = 412, clear
    // of the cancel button, which starts at 540 - 13 - 72 = 455.
    m_lblMainHint->setGeometry(kLeft, height - 22, 471 - kCancelWidth, 16);
    m_btnCancel->setGeometry(kWidth - kLeft - kCancelWidth, height - 26, kCancelWidth, 22);
    m_lblPrecent->setVisible(m_showMain);
    m_gProgress->setVisible(m_showMain);
    m_lblSubProgressHint->setVisible(m_showSub);
    m_lblSubPrecent->setVisible(m_showSub);
    m_gSubProgress->setVisible(m_showSub);
}

void TProgressHintForm::paintEvent(QPaintEvent*)
{
    // The frame around the window.
    QPainter painter(this);
    painter.setPen(QColor(143, 163, 200));
    // An outline drawn with a one-pixel pen reaches one pixel beyond the rectangle at the right
    // and bottom, so it is shrunk to stay inside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

QString TProgressHintForm::FormatPercent(int position, int maximum)
{
    // The product is formed in 64 bits: position 30000000 times 100 would overflow an int. The
    // division cuts off, so 1 of 3 gives 33, and a maximum of 0 gives 0 instead of dividing by
    // zero.
    const int percent = maximum > 0 ? int(qint64(position) * 100 / maximum) : 0;
    return QString::asprintf("%3d%%", percent);
}

// The label is computed from the gauge's value after bounding, so the two agree: position 12 with
// maximum 10 shows a full gauge and "100%".
void TProgressHintForm::setGauge(bool sub, int position)
{
    QProgressBar* gauge = sub ? m_gSubProgress : m_gProgress;
    gauge->setValue(qBound(0, position, gauge->maximum()));
    (sub ? m_lblSubPrecent : m_lblPrecent)->setText(FormatPercent(gauge->value(), gauge->maximum()));
}

// A window that is already hidden is not marked, so resume shows only what this method has hidden.
void TProgressHintForm::Suspend()
{
    if (isHidden())
        return;
    m_suspended = true;
    hide();
}

void TProgressHintForm::resume()
{
    if (!m_suspended)
        return;
    // Cleared before showing, because showPainted handles messages and an update made from there
    // would otherwise start to show the window again.
    m_suspended = false;
    showPainted();
}

void TProgressHintForm::showPainted()
{
    show();
    // Until the window system has mapped the window, a repaint draws nothing
    // on the screen, and the work that follows may not update it at all.
    // A message handled meanwhile may close the window.
    const QPointer<TProgressHintForm> alive(this);
    QElapsedTimer waited;
    waited.start();
    // The window handle exists once show has run. The loop polls about every 2 ms and gives up
    // after kExposeWaitMs, so a window that is never exposed delays the work but does not block
    // it.
    while (!windowHandle()->isExposed() && waited.elapsed() < kExposeWaitMs) {
        handleWindowMessages();
        if (!alive)
            return;
        if (!windowHandle()->isExposed())
            QThread::msleep(2);
    }
    repaintNow();
}

void TProgressHintForm::repaintNow()
{
    // repaint draws at once, while update would only queue a paint for an event loop that the long
    // work is not returning to.
    repaint();
    handleWindowMessages();
}

void TProgressHintForm::SetPos(int mainPosition, int subPosition)
{
    resume();
    setGauge(true, subPosition);
    setGauge(false, mainPosition);
    repaintNow();
}

void TProgressHintForm::Step(bool sub)
{
    resume();
    IncPos(1, sub);
    repaintNow();
}

// Does not call repaintNow, so a caller making many small steps avoids handling messages on each
// one; Step is the variant that does. A negative delta moves the gauge back, down to 0 at the
// lowest.
void TProgressHintForm::IncPos(int delta, bool sub)
{
    resume();
    setGauge(sub, Position(sub) + delta);
}

void TProgressHintForm::SetText(const QString& text, bool sub)
{
    resume();
    (sub ? m_lblSubProgressHint : m_lblProgressHint)->setText(text);
    repaintNow();
}

void TProgressHintForm::UpdateProgressPro(const QString& text, int value, int textMode, int gaugeMode)
{
    resume();
    if (textMode == 1 || textMode == 2)
        m_lblProgressHint->setText(text);
    // Gauge modes other than 1 and 2 keep the current position, so a call can change the caption
    // alone.
    int position = Position(false);
    if (gaugeMode == 1)
        position += value;
    else if (gaugeMode == 2)
        position = value;
    // Overshooting work should not look finished: with maximum 100, position 98 plus 5 gives 103
    // and falls back to 98. Reaching exactly 100 is kept, and qMax covers maxima below 2.
    if (position > Maximum(false))
        position = qMax(0, Maximum(false) - 2);
    setGauge(false, position);
    repaintNow();
}

int TProgressHintForm::Position(bool sub) const
{
    return (sub ? m_gSubProgress : m_gProgress)->value();
}

int TProgressHintForm::Maximum(bool sub) const
{
    return (sub ? m_gSubProgress : m_gProgress)->maximum();
}

QString TProgressHintForm::PercentText(bool sub) const
{
    return (sub ? m_lblSubPrecent : m_lblPrecent)->text();
}

QString TProgressHintForm::Caption(bool sub) const
{
    return (sub ? m_lblSubProgressHint : m_lblProgressHint)->text();
}

// Tells what the constructor decided, not what is on the screen, so suspending the window does not
// change it.
bool TProgressHintForm::GaugeShown(bool sub) const
{
    return sub ? m_showSub : m_showMain;
}

void TProgressHintForm::SetCancellable(bool cancellable)
{
    // Cleared when the button is taken away too, so the caller must read Cancelled before calling
    // this with false.
    m_cancelled = false;
    m_btnCancel->setEnabled(true);
    m_btnCancel->setVisible(cancellable);
    m_lblMainHint->setText(QStringLiteral("正在处理数据，请稍候..."));
    // A wait that offers the cancel shows a suspended window again.
    if (cancellable)
        resume();
    // The modality of a shown window changes when it is shown again.
    const bool shown = isVisible();
    if (shown)
        hide();
    // A window still suspended here stays hidden and takes on the new modality when resume shows
    // it.
    setWindowModality(cancellable ? Qt::ApplicationModal : Qt::NonModal);
    if (shown)
        showPainted();
}

// Reads the button's own state, so it stays true while the whole window is suspended.
bool TProgressHintForm::Cancellable() const
{
    return !m_btnCancel->isHidden();
}

// Like the three functions below, looks the window up on every call, so callers need not keep a
// pointer that Close would invalidate.
void SetProgressHintPos(int mainPosition, int subPosition)
{
    if (TProgressHintForm* form = TProgressHintForm::Current())
        form->SetPos(mainPosition, subPosition);
}

void StepProgressHint(bool sub)
{
    if (TProgressHintForm* form = TProgressHintForm::Current())
        form->Step(sub);
}

void IncProgressHintPos(int delta, bool sub)
{
    if (TProgressHintForm* form = TProgressHintForm::Current())
        form->IncPos(delta, sub);
}

void SetProgressHintText(const QString& text, bool sub)
{
    if (TProgressHintForm* form = TProgressHintForm::Current())
        form->SetText(text, sub);
}
