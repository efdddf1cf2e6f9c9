#include "ui/pages/materials/TPriceMarginFrame.h"

#include "measure/materials/TMaterialModules.h"
#include "measure/materials/TPriceMarginBillsData.h"
#include "ui/common/TabbedPages.h"
#include "ui/common/WaitCursor.h"
#include "ui/pages/materials/TPriceMarginBillsFrame.h"
#include "ui/pages/materials/TProjectGLFrame.h"

#include <QStackedWidget>
#include <QToolButton>

TPriceMarginFrame::TPriceMarginFrame(TProjectData& tender, TMaterialModule& materials, QWidget* parent)
    : QWidget(parent)
    , m_materials(materials)
    , m_pages(new QStackedWidget(this))
    , m_projectGL(new TProjectGLFrame(tender, materials, m_pages))
    , m_bills(new TPriceMarginBillsFrame(tender, materials, m_pages))
{
    setObjectName(QStringLiteral("TPriceMarginFrame"));
    m_pages->addWidget(m_projectGL);
    m_pages->addWidget(m_bills);
    LayOutTabbedPages(*this, *m_pages, { QStringLiteral("  调差工料  "), QStringLiteral(" 清单汇总 ") }, m_tabs);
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
    ShowTabbedPage(*m_pages, m_tabs, page);
}

int TPriceMarginFrame::CurrentPage() const
{
    return m_pages->currentIndex();
}
