/*
 * Makes the two gather controls available to the report connection through one adapter template.
 * Installing registers a factory; each adapter it makes keeps a gather control inside, turns a
 * template node into the small info record the gather reads, and passes database and cancel state
 * back. The same call sets the hook for the matching rules.
 */
#include "reports/ReportGatherControls.h"

#include "gather/project/TrpgGatherControl.h"
#include "platform/SeamContext.h"
#include "reports/IReportGatherControl.h"
#include "reports/TInteractInfo.h"
#include "reports/TReportConfig.h"
#include "reports/TTemplateNode.h"

#include <memory>

namespace
{

// One gather control behind the report connection's interface.
template <class Control> class ReportGatherControl final : public IReportGatherControl
{
public:
    explicit ReportGatherControl(TProjectData& tender)
        : m_control(tender)
    {
    }

    SqlDatabase* GetConnection(const TTemplateNode& node) override
    {
        TGatherTemplateInfo info;
        info.HasExtras = node.HasExtras;
        info.HasInteractInfo = node.InteractInfo != nullptr;
        // Without interact info the special types keep the record's default.
        if (node.InteractInfo)
            info.SpecialGatherTypes = node.InteractInfo->SpecialGatherTypes;
        return m_control.GetConnection(info);
    }
    bool PickerCancelled() const override { return m_control.PickerCancelled(); }

private:
    Control m_control;
};

} // namespace

void InstallReportGatherControls()
{
    SeamContext::Install<TReportGatherControlFactory>(
        [](TReportDatabaseKind kind, TProjectData& tender) -> std::unique_ptr<IReportGatherControl> {
            if (kind == TReportDatabaseKind::ZoneGather)
                return std::make_unique<ReportGatherControl<TrpgZoneGatherControl>>(tender);
            // Reached for every kind but ZoneGather, Main included.
            return std::make_unique<ReportGatherControl<TrpgGatherControl>>(tender);
        });
    TGatherControlHooks::Rules = [] {
        // Built at each call, not captured once at installation.
        const TReportConfig config;
        return TGatherRules { config.XmjRule, config.BillsRule };
    };
}
