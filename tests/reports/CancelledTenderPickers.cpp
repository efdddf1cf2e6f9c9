/*
 * Replaces the tender pickers with lambdas that count the call and answer as cancelled, until the
 * object is destroyed. The manager's two hooks are saved and put back, but the gather control
 * hooks are static and are cleared instead, so only one instance should exist at a time.
 */
#include "tests/reports/CancelledTenderPickers.h"

#include "gather/project/TrpgGatherControl.h"
#include "platform/SeamContext.h"
#include "reports/IReportGatherControl.h"
#include "reports/ReportGatherControls.h"

#include <utility>

CancelledTenderPickers::CancelledTenderPickers(TMemoryReportManager& manager)
    : m_manager(manager)
    , m_selectTenders(std::exchange(manager.SelectTendersDialog, nullptr))
    , m_pickTender(std::exchange(manager.PickTenderDialog, nullptr))
{
    InstallReportGatherControls();
    // The comma expression counts the call and then returns false, the answer for a cancelled
    // dialog.
    TGatherControlHooks::SelectProjects = [this](TGatherSelection&) { return ++calls, false; };
    TGatherControlHooks::SelectZoneProjects = TGatherControlHooks::SelectProjects;
    manager.SelectTendersDialog = [this](QList<TSelectProject>&, int, int) { return ++calls, false; };
    manager.PickTenderDialog = [this](const QList<TSelectProject>&, int) -> std::optional<int> {
        ++calls;
        return std::nullopt;
    };
}

CancelledTenderPickers::~CancelledTenderPickers()
{
    // The lambdas hold this object's address, so they must not outlive it.
    TGatherControlHooks::SelectProjects = nullptr;
    TGatherControlHooks::SelectZoneProjects = nullptr;
    TGatherControlHooks::Rules = nullptr;
    SeamContext::Install<TReportGatherControlFactory>(nullptr);
    m_manager.SelectTendersDialog = std::move(m_selectTenders);
    m_manager.PickTenderDialog = std::move(m_pickTender);
}
