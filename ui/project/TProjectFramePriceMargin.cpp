// The work area's material price adjustment page.
#include "controls/kit/tabs/TVokPage.h"
#include "measure/materials/TMaterialModules.h"
#include "measure/materials/TProjectGLData.h"
#include "ui/common/WindowHelpers.h"
#include "ui/pages/materials/TPriceMarginFrame.h"
#include "ui/project/TProjectFrame.h"

// Returns false, with no frame made, when the tender has no material module or its ProjectGL data
// are not open. Both are checked first because the frame takes the module by reference.
bool TProjectFrame::createPriceMarginFrame()
{
    TMaterialModule* materials = TMaterialModule::Of(m_tender);
    if (!materials || !materials->ProjectGL().IsOpen())
        return false;
    m_priceMarginFrame = new TPriceMarginFrame(m_tender, *materials);
    DockFrame(m_priceMarginFrame, m_mainPages[vPriceMargin], TAlign::alClient);
    m_priceMarginFrame->show();
    return true;
}
