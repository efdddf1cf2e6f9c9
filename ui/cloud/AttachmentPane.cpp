/*
 * Builds the attachment pane of one tender and keeps it on the current bills item. The ledger and
 * the measurement data each get a callback that turns the record into an item through itemOf and
 * hands it to the pane, but only while that callback's view is showing and the pane is active.
 * Freeing the pane clears both callbacks.
 */
#include "ui/cloud/AttachmentPane.h"

#include "dataset/TndValue.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TProjectData.h"
#include "ui/cloud/TUpFileManageView.h"

#include <QPointer>

namespace
{

QString valueText(const TndValue* value)
{
    return value && !value->IsNull() ? value->AsString() : QString();
}

// No item comes back for a missing record or a null ID. Null texts merely become empty, so a
// record without a code still counts as an item.
std::optional<TUpFileManageView::BillsItem> itemOf(const TBillsRecord* record)
{
    if (!record || !record->ID() || record->ID()->IsNull())
        return std::nullopt;
    return TUpFileManageView::BillsItem { record->ID()->AsInteger(), valueText(record->Code()),
        valueText(record->B_Code()), valueText(record->Name()) };
}

// The bills views of the tender that tell the pane their current item.
struct BillsViews {
    // Either pointer stays null when the tender lacks that module, so it is tested before use.
    TBillsCompileData* compile = nullptr;
    TBillsMeasureData* measure = nullptr;
};

BillsViews billsViewsOf(const TProjectData& tender)
{
    BillsViews views;
    if (TLedgerModules* ledger = TLedgerModules::Of(tender))
        views.compile = &ledger->CompileData();
    if (TMeasureModule* module = TMeasureModule::Of(tender))
        views.measure = module->MeasureData();
    return views;
}

} // namespace

TUpFileManageView* CreateAttachmentPane(
    TProjectData& tender, std::function<int()> shownView, std::function<bool()> active, QWidget* parent)
{
    auto* pane = new TUpFileManageView(parent);
    pane->setObjectName(QStringLiteral("UpFileManageView"));
    pane->SetUpFiles(&tender.UpFiles(), &tender.AttachmentInfoData());
    // The callbacks are held by the bills data, not by the pane, so they need a pointer that turns
    // null once the pane is gone.
    QPointer<TUpFileManageView> guarded(pane);
    // view: the side-bar view whose bills tree tells the item.
    const auto follow = [guarded, &tender, shownView, active](int view) {
        return [guarded, &tender, shownView, active, view](TBillsRecord* record) {
            // With view 0 in the side bar, a change reported by the measurement data (view 1) is
            // dropped here.
            if (!guarded || !active() || shownView() != view)
                return;
            // Read from the tender at each change, so the pane does not keep the phase it was made
            // with.
            guarded->SetPhase(tender.PhaseIndex(), !tender.IsHistoryPhase() && !tender.IsUserUninvolved());
            guarded->BillsChanged(itemOf(record));
        };
    };
    const BillsViews views = billsViewsOf(tender);
    if (views.compile)
        views.compile->SetOnCurrentBillsChanged(follow(0));
    if (views.measure)
        views.measure->SetOnCurrentBillsChanged(follow(1));
    // The pointers are copied into the handler, so the bills data must still exist when the pane
    // is freed.
    QObject::connect(pane, &QObject::destroyed, [views] {
        if (views.compile)
            views.compile->SetOnCurrentBillsChanged({});
        if (views.measure)
            views.measure->SetOnCurrentBillsChanged({});
    });
    pane->SetPhase(tender.PhaseIndex(), !tender.IsHistoryPhase() && !tender.IsUserUninvolved());
    return pane;
}
