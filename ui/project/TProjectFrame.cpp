#include "ui/project/TProjectFrame.h"

#include "controls/kit/tabs/TVokPage.h"
#include "controls/kit/tabs/TVokPageControl.h"
#include "project/tender/TProjectData.h"
#include "ui/common/WindowHelpers.h"
#include "ui/project/TStandardLibsFrame.h"

#include <QHBoxLayout>

TProjectFrame::TProjectFrame(TProjectData& tender, QWidget* parent)
    : QWidget(parent)
    , m_tender(tender)
    , m_jpsAssistant(new TVokPageControl(this))
    , m_jpsAssistantStandardBills(new TVokPage(m_jpsAssistant))
{
    setObjectName(QStringLiteral("TProjectFrame"));
    setAutoFillBackground(true);
    m_jpsAssistant->setObjectName(QStringLiteral("jpsAssistant"));
    m_jpsAssistant->setFixedWidth(340);
    m_jpsAssistantStandardBills->SetPageControl(m_jpsAssistant);
    m_jpsAssistantStandardBills->SetCaption(QStringLiteral("标准清单"));
    m_jpsAssistant->SetActivePage(m_jpsAssistantStandardBills);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(m_jpsAssistant);
}

TProjectFrame::~TProjectFrame()
{
    DetachStandardLibsFrame();
}

void TProjectFrame::DockStandardLibsFrame(TStandardLibsFrame* frame)
{
    if (!frame)
        return;
    DockFrame(frame, m_jpsAssistantStandardBills, TAlign::alClient);
    frame->show();
    m_libsFrame = frame;
}

void TProjectFrame::DetachStandardLibsFrame()
{
    if (m_libsFrame && m_libsFrame->parentWidget() == m_jpsAssistantStandardBills)
        DockFrame(m_libsFrame, nullptr, TAlign::alNone);
    m_libsFrame = nullptr;
}

void TProjectFrame::RepaintBillsGather()
{
}

void TProjectFrame::ApplyDisplaySettings()
{
    RepaintBillsGather();
}
