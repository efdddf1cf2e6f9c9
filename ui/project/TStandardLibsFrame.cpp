/*
 * Builds two tabbed panes over one shared TStandardLibs, one for each library kind, and fills both
 * at the end of construction. ShowLibs can run again later to show the libraries anew.
 */
#include "ui/project/TStandardLibsFrame.h"

#include "controls/kit/tabs/TVokPage.h"
#include "controls/kit/tabs/TVokPageControl.h"
#include "ui/common/WindowHelpers.h"
#include "ui/project/TStandardBillsFrame.h"

#include <QVBoxLayout>

namespace
{

TStandardBillsFrame* addPane(TVokPageControl* pages, TStandardLibs& libs, const QString& caption, int kind)
{
    auto* page = new TVokPage(pages);
    page->SetPageControl(pages);
    page->SetCaption(caption);
    auto* pane = new TStandardBillsFrame(libs);
    // The kind has to be set before the constructor's ShowLibs, because a pane shows the library
    // of its own kind.
    pane->SetLibType(kind);
    DockFrame(pane, page, TAlign::alClient);
    return pane;
}

} // namespace

TStandardLibsFrame::TStandardLibsFrame(TStandardLibs& libs, QWidget* parent)
    : QWidget(parent)
    , m_pages(new TVokPageControl(this))
{
    setObjectName(QStringLiteral("TStandardLibsFrame"));
    m_xmFrame = addPane(m_pages, libs, QStringLiteral("项目节清单"), 0);
    m_gclFrame = addPane(m_pages, libs, QStringLiteral("工程量清单"), 1);
    m_pages->SetActivePageIndex(0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
    ShowLibs();
}

TStandardLibsFrame::~TStandardLibsFrame() = default;

void TStandardLibsFrame::ShowLibs()
{
    m_xmFrame->ShowLib();
    m_gclFrame->ShowLib();
}

TStandardBillsFrame* TStandardLibsFrame::Pane(int kind) const
{
    // Any kind other than 0 gives the bills pane, so the result is never null.
    return kind == 0 ? m_xmFrame : m_gclFrame;
}
