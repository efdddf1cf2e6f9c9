/*
 * Shows one range at a time on three stacked pages, with a row of buttons that picks the page and
 * a result line above them. SetPartTender hands the range's three tables to the page frames and
 * then has RefreshResult rebuild the line from the same range. The frame keeps a plain pointer to
 * the range and to its tables, so it has to be given another range or null before that range is
 * destroyed.
 */
#include "ui/partition/TtpPartTenderFrame.h"

#include "controls/kit/GuardedCall.h"
#include "gather/partition/TtpPartTender.h"
#include "ui/partition/TtpPegFrames.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

// The stack is declared before the three page frames in the class, so it already exists when it
// becomes their parent here.
TtpPartTenderFrame::TtpPartTenderFrame(QWidget* parent)
    : QWidget(parent)
    , m_labResult(new QLabel(this))
    , m_pages(new QStackedWidget(this))
    , m_inside(new TtpPeg_GclFrame(m_pages))
    , m_merged(new TtpPegGclGatherFrame(m_pages))
    , m_cross(new TtpPeg_GclFrame(m_pages))
{
    setObjectName(QStringLiteral("TtpPartTenderFrame"));
    m_labResult->setObjectName(QStringLiteral("labResult"));
    m_labResult->setVisible(false);
    // The order of these calls gives the page indexes, so it has to match enum Page and the
    // captions below.
    m_pages->addWidget(m_inside);
    m_pages->addWidget(m_merged);
    m_pages->addWidget(m_cross);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(2, 2, 2, 0);
    buttons->setSpacing(1);
    const char* const captions[] = { " 范围内桩号 ", "范围内清单", " 其他相关桩号 " };
    for (int page = 0; page < 3; ++page) {
        m_buttons[page] = new QToolButton(this);
        m_buttons[page]->setText(QString::fromUtf8(captions[page]));
        m_buttons[page]->setCheckable(true);
        m_buttons[page]->setAutoRaise(true);
        // The page number is captured by value, so each button keeps its own after the loop has
        // moved on.
        connect(m_buttons[page], &QToolButton::clicked, this,
            [this, page] { runGuarded([this, page] { ShowPage(page); }); });
        buttons->addWidget(m_buttons[page]);
    }
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_labResult);
    layout->addLayout(buttons);
    layout->addWidget(m_pages, 1);
    // Comes last because ShowPage touches all three buttons and the filled stack.
    ShowPage(InsidePegs);
}

void TtpPartTenderFrame::SetPartTender(TtpPartTender* range)
{
    m_range = range;
    m_inside->SetData(range ? &range->InsideData() : nullptr);
    m_merged->SetData(range ? &range->GclGatherData() : nullptr);
    m_cross->SetData(range ? &range->CrossData() : nullptr);
    RefreshResult();
}

void TtpPartTenderFrame::RefreshResult()
{
    // A range with neither inside nor crossing items gets no result line, the same as no range.
    // The label then keeps its former text, so ResultText means something only while ResultVisible
    // is true.
    const bool shown = m_range && (!m_range->InsidePegs().isEmpty() || !m_range->CrossPegs().isEmpty());
    m_labResult->setVisible(shown);
    if (!shown)
        return;
    // Totals are written with two decimals and no exponent, so 1234567.891 reads 1234567.89.
    m_labResult->setText(QStringLiteral(" 桩号%1相关清单试算结果：范围内清单总金额%2，其他相关清单总金额%3")
                             .arg(m_range->BeginPeg() + QLatin1Char('~') + m_range->EndPeg())
                             .arg(m_range->InsideTotal(), 0, 'f', 2)
                             .arg(m_range->CrossTotal(), 0, 'f', 2));
}

QString TtpPartTenderFrame::ResultText() const
{
    return m_labResult->text();
}

bool TtpPartTenderFrame::ResultVisible() const
{
    // Asks about the label relative to this frame, so the answer holds even while the window
    // itself is not on screen.
    return m_labResult->isVisibleTo(this);
}

void TtpPartTenderFrame::ShowPage(int page)
{
    // A click toggles a checkable button by itself, so clicking the pressed one would release it.
    // Setting all three again keeps exactly the current page's button down.
    for (int i = 0; i < 3; ++i)
        m_buttons[i]->setChecked(i == page);
    m_pages->setCurrentIndex(page);
}

int TtpPartTenderFrame::CurrentPage() const
{
    return m_pages->currentIndex();
}
