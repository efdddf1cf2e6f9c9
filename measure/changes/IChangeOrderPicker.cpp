#include "measure/changes/IChangeOrderPicker.h"

namespace
{

class CancellingPicker final : public IChangeOrderPicker
{
public:
    bool ShowBGLSelectForm(const TBGLSelectInfo&, TBGLSelectInfo&, TProjectData*) override { return false; }
};

CancellingPicker g_fallback;
IChangeOrderPicker* g_installed = nullptr;

} // namespace

IChangeOrderPicker& changeOrderPicker()
{
    return g_installed ? *g_installed : g_fallback;
}

IChangeOrderPicker* installChangeOrderPicker(IChangeOrderPicker* picker)
{
    IChangeOrderPicker* previous = g_installed;
    g_installed = picker;
    return previous;
}
