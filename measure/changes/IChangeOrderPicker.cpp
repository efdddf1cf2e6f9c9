/*
 * Answers which picker is in use: the one installed through SeamContext, or else a stateless
 * fallback that returns false and leaves the selection untouched, so callers get a reference
 * either way.
 */
#include "measure/changes/IChangeOrderPicker.h"

#include "platform/SeamContext.h"

namespace
{

class CancellingPicker final : public IChangeOrderPicker
{
public:
    bool ShowBGLSelectForm(const TBGLSelectInfo&, TBGLSelectInfo&, TProjectData*) override { return false; }
};

CancellingPicker g_fallback;

} // namespace

IChangeOrderPicker& changeOrderPicker()
{
    IChangeOrderPicker* const* installed = SeamContext::Get<IChangeOrderPicker*>();
    return installed ? **installed : g_fallback;
}

IChangeOrderPicker* installChangeOrderPicker(IChangeOrderPicker* picker)
{
    return SeamContext::Install<IChangeOrderPicker*>(picker);
}
