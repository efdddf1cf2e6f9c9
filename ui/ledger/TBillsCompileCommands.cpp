// The ledger frame's commands, their enabling rules and its pop-up menu.
#include "controls/adapters/TndGridTreeDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TSelection.h"
#include "controls/kit/GuardedCall.h"
#include "dataset/TndDataView.h"
#include "measure/bookmarks/TBillsBookmarkData.h"
#include "measure/bookmarks/TBookmarkModule.h"
#include "measure/contract/TContractModules.h"
#include "measure/contract/TDealBillsData.h"
#include "measure/ledger/TBillsBatchInsert.h"
#include "measure/ledger/TBillsCompileData.h"
#include "platform/UserInteraction.h"
#include "project/options/TConfigInfo.h"
#include "project/options/TSupportManager.h"
#include "project/records/BillsChangeGate.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TProgramContext.h"
#include "project/tender/TProjectData.h"
#include "ui/common/BillsTreeGrid.h"
#include "ui/common/ExcelCommands.h"
#include "ui/common/WaitCursor.h"
#include "ui/ledger/BillsBlockClipboard.h"
#include "ui/ledger/TBatchInsertBillsForm.h"
#include "ui/ledger/TBatchReplaceBillsForm.h"
#include "ui/ledger/TBillsCompileFrame.h"
#include "ui/ledger/TBillsPasteSelectForm.h"
#include "ui/ledger/TCheckAndClearForm.h"
#include "ui/ledger/TDealBillsForm.h"

#include <QAction>
#include <QMenu>

namespace
{

using BatchMode = TBillsBatchInsert::Mode;

// Reads B_Code when bill is true and Code otherwise. A null node or one without a record counts as
// having no code, so callers can pass the selection unchecked.
bool codeOf(const TBillsIDTreeNode* node, bool bill, QString* text = nullptr)
{
    const TBillsRecord* record = node ? node->GetBillsRecord() : nullptr;
    const QString code = record ? (bill ? record->B_Code() : record->Code())->AsString() : QString();
    if (text)
        *text = code;
    return !code.isEmpty();
}

} // namespace

void TBillsCompileFrame::createActions()
{
    // The names are the keys under which createPopup and UpdateActions look the actions up, so a
    // renamed action has to be changed in all three places.
    const auto add = [this](const char* name, const QString& caption, std::function<void()> run) {
        AddFrameAction(this, m_actions, name, caption, std::move(run));
    };
    add("actnCalculateLedger", QStringLiteral("台账计算"), [this] { CalculateLedger(); });
    add("actnCopyBillsBlock", QStringLiteral("复制整块"), [this] { CopyBillsBlock(); });
    add("actnExportGridToExcel", QStringLiteral("导出表格数据"), [this] { ExportGridToExcel(*m_grid); });
    add("actnBatchAddChild", QStringLiteral("批量插入子项"), [this] { BatchAdd(true); });
    add("actnBatchAddNext", QStringLiteral("批量插入后项"), [this] { BatchAdd(false); });
    add("actnReorderChildrenCode", QStringLiteral("顺序重排子项编号"), [this] { ReorderChildrenCode(); });
    add("actnBatchReplaceBillsInfo", QStringLiteral("批量替换清单信息"), [this] { BatchReplaceBillsInfo(); });
    add("actnCheckAndClear", QStringLiteral("检查清理"), [this] { CheckAndClear(); });
    add("actnModifiedDealBills", QStringLiteral("编辑签约清单"), [this] { ModifyDealBills(); });
    add("actnSetBillsBookmark", QStringLiteral("设置/取消书签"), [this] { SetBillsBookmark(); });
    add("actnImportGclBillsToXmj", QStringLiteral("导入工程量清单至项目节"),
        [this] { importBelowSelected(ImportGclBillsToXmj); });
    add("actnImportPlaneFxBillsToXmj", QStringLiteral("导入台账(平面结构)至项目节"),
        [this] { importBelowSelected(ImportPlaneFxBillsToXmj); });
    // OnUnlock is looked at when the action runs, so it may be set after the actions are created.
    add("actnUnlockInfo", QStringLiteral("解锁"), [this] {
        if (OnUnlock)
            OnUnlock();
    });
    // Supplies the editing actions that the menu and UpdateActions also name, such as actnInsert
    // and actnDelete.
    AddGridEditActions(this, m_actions, m_grid, m_adapter);
}

void TBillsCompileFrame::createPopup()
{
    // Each inner list is one group of the menu, and the groups appear in this order.
    const QList<QStringList> groups = {
        { QStringLiteral("actnCalculateLedger") },
        { QStringLiteral("actnCopyBillsBlock") },
        { QStringLiteral("actnCopy"), QStringLiteral("actnPaste"), QStringLiteral("actnCut") },
        { QStringLiteral("actnRemapPaste") },
        { QStringLiteral("actnBatchAddChild"), QStringLiteral("actnBatchAddNext"),
            QStringLiteral("actnReorderChildrenCode"), QStringLiteral("actnBatchReplaceBillsInfo") },
        { QStringLiteral("actnImportGclBillsToXmj"), QStringLiteral("actnImportPlaneFxBillsToXmj") },
        { QStringLiteral("actnCheckAndClear") },
        { QStringLiteral("actnSetBillsBookmark") },
        { QStringLiteral("actnUnlockInfo") },
        { QStringLiteral("actnModifiedDealBills") },
        { QStringLiteral("actnInsert"), QStringLiteral("actnDelete") },
        { QStringLiteral("actnExportGridToExcel") },
    };
    m_popup = MakeGroupedPopup(this, QStringLiteral("dxpmBillsCompile"), m_actions, groups);
    // UpdateActions has to run first, because the state of actnInsert is read right after it.
    connect(m_popup, &QMenu::aboutToShow, this, [this] {
        UpdateActions();
        if (m_batchInsert) {
            // Lent greyed where "插入" is (a read-only view, or a place the
            // ledger keeps from taking a row), given back as it was.
            m_batchInsert->setEnabled(m_actions.value(QStringLiteral("actnInsert"))->isEnabled());
            m_popup->insertAction(m_actions.value(QStringLiteral("actnDelete")), m_batchInsert);
        }
    });
    // The borrowed action is taken out each time the menu closes, and aboutToShow puts it in
    // again.
    connect(m_popup, &QMenu::aboutToHide, this, [this] {
        if (m_batchInsert) {
            m_popup->removeAction(m_batchInsert);
            m_batchInsert->setEnabled(true);
        }
    });
}

void TBillsCompileFrame::UpdateActions()
{
    const TBillsIDTreeNode* node = selectedNode();
    const bool hasCode = codeOf(node, false);
    // These start values make a node without children pass both tests. One bill and one
    // work-breakdown child give false and true, which turns off both inserting after the node and
    // renumbering its children.
    bool childrenAllBills = true;
    bool anyChildBill = false;
    if (node) {
        for (const TndIDTreeNode* child : node->Children()) {
            const bool bill = codeOf(static_cast<const TBillsIDTreeNode*>(child), true);
            childrenAllBills = childrenAllBills && bill;
            anyChildBill = anyChildBill || bill;
        }
    }
    // Renumbering and batch replacing rewrite existing rows, so they are offered only while the
    // tender has no period.
    const bool noPeriod = m_tender.PhaseCount() == 0;
    // A work-breakdown row at the end of its branch: it has a Code and no children yet.
    const bool leafXmj = node && !node->GetHasChildren() && hasCode;
    const bool takesChanges = EnableRowChanges(m_actions, m_data.Tree());
    // Refusal is asked only when the simpler conditions already hold.
    const bool takesItems = takesChanges && leafXmj && TBillsBatchInsert(m_data).Refusal(BatchMode::Child).isEmpty();
    const bool takesImports = takesChanges && leafXmj && !BillsAddRefusal(m_data.Tree(), node);
    m_actions.value(QStringLiteral("actnBatchAddChild"))->setEnabled(takesItems);
    m_actions.value(QStringLiteral("actnImportGclBillsToXmj"))->setEnabled(takesImports);
    m_actions.value(QStringLiteral("actnImportPlaneFxBillsToXmj"))->setEnabled(takesImports);
    // Inserting after a node does not need a leaf, but any children it has must all be bills.
    m_actions.value(QStringLiteral("actnBatchAddNext"))->setEnabled(takesChanges && hasCode && childrenAllBills);
    m_actions.value(QStringLiteral("actnReorderChildrenCode"))->setEnabled(noPeriod && hasCode && !anyChildBill);
    m_actions.value(QStringLiteral("actnBatchReplaceBillsInfo"))->setEnabled(noPeriod && codeOf(node, true));
    m_actions.value(QStringLiteral("actnModifiedDealBills"))->setEnabled(m_tender.Unlocked);
    m_actions.value(QStringLiteral("actnUnlockInfo"))->setEnabled(bool(OnUnlock));
    // The adapter has the last word on these two, whatever state they were given before.
    m_actions.value(QStringLiteral("actnInsert"))->setEnabled(m_adapter->CanInsert());
    m_actions.value(QStringLiteral("actnDelete"))->setEnabled(m_adapter->CanDelete());
}

// Shows the message itself, so a caller simply stops on false.
bool TBillsCompileFrame::checkUnlocked() const
{
    if (m_tender.IsTenderUnlocked())
        return true;
    ShowInfo(QStringLiteral("当前标段未解锁，如需使用此功能，请先解锁标段"));
    return false;
}

void TBillsCompileFrame::CalculateLedger()
{
    WaitCursor wait;
    m_data.CalculateAll();
}

// ---- block copy and paste -------------------------------------------------------

void TBillsCompileFrame::CopyBillsBlock()
{
    const TGridRect bounds = m_grid->Selection().GetBounds();
    // The flag is up only while the grid copies. The local object's destructor lowers it on every
    // way out, including an exception.
    m_copyingBlock = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset { m_copyingBlock };
    m_grid->CopyToClipboard(bounds);
    // Bottom is taken as one past the last row, here and in copyBlockAt: Top 3 and Bottom 6 mean
    // the three rows 3 to 5, which are then selected to show what was copied.
    if (bounds.Bottom > bounds.Top)
        m_grid->Selection().SelectRows(bounds.Top, bounds.Bottom - 1);
}

void TBillsCompileFrame::copyBlockAt(const TGridRect& bounds)
{
    // A row without a node, as in an empty ledger, puts no block on the clipboard.
    const TndIDTreeNode* node = nodeAtRow(bounds.Top);
    if (!node)
        return;
    ::CopyBillsBlock(m_data.BillsData(), node, bounds.Bottom - bounds.Top);
}

void TBillsCompileFrame::gridPaste(bool& allow)
{
    // Without a bills block, allow is left as it came and the grid's own paste can go on.
    if (!HasBillsBlock())
        return;
    // Cleared before pasting, so the grid does not paste the cells as well when the block is
    // refused or the user cancels. A bad block raises an error, hence the guarded call.
    allow = false;
    runGuarded([this] { PasteBillsBlock(); });
}

void TBillsCompileFrame::PasteBillsBlock()
{
    if (refusesReadOnlyView() || !checkUnlocked())
        return;
    TBillsIDTreeNode* target = selectedNode();
    if (!target)
        return;
    // The ledger's rules of change for the places the dialog offers: a
    // measured leaf, or a locked one while the tender is locked, takes no
    // child; where no place is left the paste stops before the dialog.
    const TBillsRefusal childRefusal = m_data.Tree().AddRefusalOf(target->ID(), -1);
    // Asked for the place right after the target, under the same parent.
    const TBillsRefusal siblingRefusal = m_data.Tree().AddRefusalOf(target->GetParentID(), target->GetNextSiblingID());
    // One open place is enough to go on to the dialog.
    if (childRefusal && siblingRefusal) {
        ShowError(childRefusal.Message());
        return;
    }
    // A childless target with a quantity, say 12.5, takes no child; with 0 it does. A target that
    // already has children is not tested for its quantity.
    const TBillsRecord* record = target->GetBillsRecord();
    const bool childAllowed
        = !childRefusal && (target->GetHasChildren() || !record || record->Quantity()->AsFloat() == 0);
    // Stays negative when no place is chosen, which ends the paste like Cancel. Any other value is
    // cast straight to BillsPasteMode, so the dialog's numbering has to agree with that enum.
    int mode = -1;
    if (!SelectPastePosition(mode, childAllowed, childRefusal.Message()) || mode < 0)
        return;
    WaitCursor wait;
    ::PasteBillsBlock(m_data.BillsData(), target, BillsPasteMode(mode));
}

// ---- the other commands --------------------------------------------------------

void TBillsCompileFrame::BatchAdd(bool child)
{
    const BatchMode mode = child ? BatchMode::Child : BatchMode::After;
    if (refusesReadOnlyView())
        return;
    // UpdateActions asks Refusal for Child only, so for After this is where a refused place is
    // caught. It comes before the unlock test, so the user is not asked to unlock for a place that
    // would be refused anyway.
    if (const QString refusal = TBillsBatchInsert(m_data).Refusal(mode); !refusal.isEmpty()) {
        ShowError(refusal);
        return;
    }
    if (!checkUnlocked())
        return;
    TDealBillsModule* deal = TDealBillsModule::Of(m_tender);
    // If the contract data is missing or not open, the dialog gets nullptr and lists no contract
    // bills.
    const TndDataSet* dealBills = deal && deal->Data().IsOpen() ? &deal->Data().nddDealBills() : nullptr;
    // The config is passed by address because the dialog writes its size back into it.
    ShowBatchInsertBills(m_data, mode, dealBills, &GetSupportManager().ConfigInfo().Values());
}

// Shared by both import commands, which differ only in the function passed in. The selected node's
// ID becomes the parent of the imported rows.
void TBillsCompileFrame::importBelowSelected(void (*import)(TProjectData& tender, int parentID))
{
    const TBillsIDTreeNode* node = selectedNode();
    if (refusesReadOnlyView() || !node)
        return;
    // Asked again here, so a refused place is explained with its message before any import starts.
    if (const TBillsRefusal refusal = BillsAddRefusal(m_data.Tree(), node)) {
        ShowError(refusal.Message());
        return;
    }
    if (checkUnlocked())
        import(m_tender, node->ID());
}

void TBillsCompileFrame::ReorderChildrenCode()
{
    TBillsIDTreeNode* node = selectedNode();
    // The node is tested first, so the question never appears without a selection.
    if (!node || !ShowQuestion(QStringLiteral("是否将此节点的所有子项重新自动编号？")))
        return;
    m_data.RenumberChildCodes(node);
}

void TBillsCompileFrame::BatchReplaceBillsInfo()
{
    const TBillsIDTreeNode* node = selectedNode();
    // With no selection, or a node without a record, the command does nothing.
    if (const TBillsRecord* record = node ? node->GetBillsRecord() : nullptr)
        ShowBatchReplaceBills(*record, m_data);
}

void TBillsCompileFrame::CheckAndClear()
{
    ShowCheckAndClear(m_data);
}

void TBillsCompileFrame::ModifyDealBills()
{
    TDealBillsModule* deal = TDealBillsModule::Of(m_tender);
    // The contract bills can be edited only while their data is open; otherwise no window appears.
    if (!deal || !deal->Data().IsOpen())
        return;
    ShowDealBillsForm(deal->Data());
}

void TBillsCompileFrame::SetBillsBookmark()
{
    TBillsIDTreeNode* node = selectedNode();
    TBillsRecord* record = node ? node->GetBillsRecord() : nullptr;
    if (!record)
        return;
    // The command is a toggle: the new state is the opposite of the stored one.
    const bool bookmarked = !record->HasBookMark()->AsBoolean();
    record->HasBookMark()->SetAsBoolean(bookmarked);
    // Removing a bookmark also clears its memo, so a bookmark set later on this row starts without
    // the old text.
    if (!bookmarked)
        record->MarkMemo()->SetAsString(QString());
    // Refreshed after the record has been changed, so the bookmark data is renewed from the new
    // state.
    if (TBookmarkModule* bookmarks = TBookmarkModule::Of(m_tender))
        bookmarks->Data()->RefreshBillsBookmarks();
    // The listener is told the new state, not the one before the toggle.
    if (OnBookmarkChanged)
        OnBookmarkChanged(bookmarked);
    // One record changed, so repainting the current row is enough.
    m_grid->InvalidateRows(m_grid->GetCurRow(), 1);
}
