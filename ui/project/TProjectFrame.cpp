#include "ui/project/TProjectFrame.h"

#include "project/tender/TProjectData.h"

TProjectFrame::TProjectFrame(TProjectData& tender, QWidget* parent)
    : QWidget(parent)
    , m_tender(tender)
{
    setObjectName(QStringLiteral("TProjectFrame"));
    setAutoFillBackground(true);
}

TProjectFrame::~TProjectFrame() = default;

void TProjectFrame::DockStandardLibsFrame()
{
}

void TProjectFrame::RepaintBillsGather()
{
}

void TProjectFrame::ApplyDisplaySettings()
{
    RepaintBillsGather();
}
