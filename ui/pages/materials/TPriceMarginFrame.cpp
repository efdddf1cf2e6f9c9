/*
 * Stacks two sub-pages under a row of checkable tab buttons and passes calls on to them. A click
 * goes through ShowPage, which sets both the visible page and the pressed state of the tabs, so
 * page and button numbers must agree. Refresh goes to the material data, not to the pages, while
 * RefreshPhaseState goes to both pages.
 */
#include "ui/pages/materials/TPriceMarginFrame.h"

#include "measure/materials/TMaterialModules.h"
#include "measure/materials/TPriceMarginBillsData.h"
#include "ui/common/WaitCursor.h"
#include "ui/pages/materials/TPriceMarginBillsFrame.h"
#include "ui/pages/materials/TProjectGLFrame.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

TPriceMarginFrame::TPriceMarginFrame(TProjectData& tender, TMaterialModule& materials, QWidget* parent)
    : QWidget(parent)
    , m_materials(materials)
    , m_pages(new QStackedWidget(this))
    , m_projectGL(new TProjectGLFrame(tender, materials, m_pages))
    , m_bills(new TPriceMarginBillsFrame(tender, materials, m_pages))
{
    setObjectName(QStringLiteral("TPriceMarginFrame"));
    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(2, 2, 2, 0);
    tabRow->setSpacing(2);
    const QString captions[] = { QStringLiteral("  调差工料  "), QStringLiteral(" 清单汇总 ") };
    for (int i = 0; i < 2; ++i) {
        m_tabs[i] = new QToolButton(this);
        m_tabs[i]->setText(captions[i]);
        // A checkable button toggles itself on a click, so a second click on the current tab would
        // release it; ShowPage sets the state again.
        m_tabs[i]->setCheckable(true);
        tabRow->addWidget(m_tabs[i]);
        connect(m_tabs[i], &QToolButton::clicked, this, [this, i] { ShowPage(i); });
    }
    tabRow->addStretch(1);
    // The order of adding gives the page numbers 0 and 1 that the tabs pass on.
    m_pages->addWidget(m_projectGL);
    m_pages->addWidget(m_bills);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(tabRow);
    layout->addWidget(m_pages, 1);
    ShowPage(0);
}

TPriceMarginFrame::~TPriceMarginFrame() = default;

void TPriceMarginFrame::Refresh()
{
    WaitCursor wait;
    m_materials.PriceMarginBills().Refresh();
}

void TPriceMarginFrame::RefreshPhaseState()
{
    m_projectGL->RefreshPhaseState();
    m_bills->RefreshPhaseState();
}

void TPriceMarginFrame::ShowPage(int page)
{
    m_pages->setCurrentIndex(page);
    for (int i = 0; i < 2; ++i)
        m_tabs[i]->setChecked(i == page);
}

int TPriceMarginFrame::CurrentPage() const
{
    return m_pages->currentIndex();
}
