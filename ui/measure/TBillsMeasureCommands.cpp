// The measurement frame's commands, keys, change-order picker and the
// contract-property strip.
#include "controls/adapters/TndGridTreeDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TkxCell.h"
#include "controls/kit/GuardedCall.h"
#include "dataset/TndDataView.h"
#include "dataset/TndViewColumn.h"
#include "measure/bookmarks/TBillsBookmarkData.h"
#include "measure/bookmarks/TBookmarkModule.h"
#include "measure/changes/IChangeOrderPicker.h"
#include "measure/changes/TBGLSelectInfo.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "measure/measurement/TStageData.h"
#include "platform/UserInteraction.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TMeasureBaseRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/util/RoundUtils.h"
#include "ui/changes/TBGLSelectForm.h"
#include "ui/common/BillsTreeGrid.h"
#include "ui/common/ExcelCommands.h"
#include "ui/common/PhaseRules.h"
#include "ui/common/WaitCursor.h"
#include "ui/measure/TBillsMeasureFrame.h"

#include <QAction>
#include <QMenu>

namespace
{

// Answers the measurement's picker with a choice already made in the
// picker's free mode, so the quantity goes the measurement's own way.
class ChosenPicker final : public IChangeOrderPicker
{
public:
    explicit ChosenPicker(const TBGLSelectInfo& chosen)
        : m_chosen(chosen)
    {
    }
    // Ignores what is offered and reports a confirmed choice. Only the order texts are handed
    // over; the quantity travels separately, through the cell.
    bool ShowBGLSelectForm(const TBGLSelectInfo&, TBGLSelectInfo& selection, TProjectData*) override
    {
        selection.SetBGLCodeText(m_chosen.GetBGLCodeText());
        selection.SetBGLNumText(m_chosen.GetBGLNumText());
        return true;
    }

private:
    // Held by reference, so the choice must outlive the picker.
    const TBGLSelectInfo& m_chosen;
};

} // namespace

void TBillsMeasureFrame::createActions()
{
    // The names given here are the keys by which the popup groups and UpdateActions find the
    // actions.
    const auto add = [this](const char* name, const QString& caption, std::function<void()> run) {
        AddFrameAction(this, m_actions, name, caption, std::move(run));
    };
    add("actnCalculateAll", QStringLiteral("全部计算"), [this] { CalculateAll(); });
    // The handler is tested when the action runs, so it may be set after the actions are made.
    add("actnAddPhase", QStringLiteral("新增一期计量"), [this] {
        if (OnAddPhase)
            OnAddPhase();
    });
    add("actnExportGridToExcel", QStringLiteral("导出表格数据"), [this] { ExportGridToExcel(*m_grid); });
    add("actnSetStageBookmark", QStringLiteral("设置/取消书签"), [this] { SetStageBookmark(); });
    add("actnLocateZJJL", QStringLiteral("定位至中间计量"), [this] { LocateZJJL(); });
    // Must run before the popup is built and before UpdateActions, as both name edit actions that
    // are not added above.
    AddGridEditActions(this, m_actions, m_grid, m_adapter);

    const QList<QStringList> groups = {
        { QStringLiteral("actnCalculateAll") },
        { QStringLiteral("actnAddPhase") },
        { QStringLiteral("actnCopy"), QStringLiteral("actnPaste"), QStringLiteral("actnCut") },
        { QStringLiteral("actnRemapPaste") },
        { QStringLiteral("actnSetStageBookmark") },
        { QStringLiteral("actnInsert"), QStringLiteral("actnDelete") },
        { QStringLiteral("actnLocateZJJL") },
        { QStringLiteral("actnExportGridToExcel") },
    };
    m_popup = MakeGroupedPopup(this, QStringLiteral("dxpmBills"), m_actions, groups);
    // The enabled states are worked out afresh each time the menu opens.
    connect(m_popup, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
}

void TBillsMeasureFrame::UpdateActions()
{
    // Needs createActions to have run: value() gives a null pointer for an unknown name, and the
    // results are used unchecked.
    const TPhaseData& phase = m_tender.PhaseData();
    const bool connected = phase.IsConnected();
    m_actions.value(QStringLiteral("actnCalculateAll"))->setEnabled(connected && !phase.IsReadOnly());
    m_actions.value(QStringLiteral("actnAddPhase"))->setEnabled(OnAddPhase && CanAddPhase(m_tender));
    m_actions.value(QStringLiteral("actnSetStageBookmark"))->setEnabled(m_tender.PhaseCount() > 0);
    m_actions.value(QStringLiteral("actnLocateZJJL"))->setEnabled(connected);
    EnableRowChanges(m_actions, m_data.Tree());
    // Set after EnableRowChanges, so the adapter's answer is the one that stands for inserting and
    // deleting.
    m_actions.value(QStringLiteral("actnInsert"))->setEnabled(m_adapter->CanInsert());
    m_actions.value(QStringLiteral("actnDelete"))->setEnabled(m_adapter->CanDelete());
}

void TBillsMeasureFrame::CalculateAll()
{
    WaitCursor wait;
    m_tender.RecalculateAll();
}

void TBillsMeasureFrame::SetStageBookmark()
{
    TMeasureBillsIDTreeNode* node = selectedNode();
    TStageData* stage = m_data.GetStageData();
    if (!node || !stage)
        return;
    TStageRecord* record = node->StageRecord();
    // A node may have no stage record yet. One is fetched from the stage and attached to the node,
    // so that later calls find it there.
    if (!record) {
        record = stage->BookmarkRecord(node->ID());
        node->SetStageRecord(record);
    }
    // Toggles: the new state is the opposite of the stored one.
    const bool bookmarked = !record->HasBookMark()->AsBoolean();
    record->HasBookMark()->SetAsBoolean(bookmarked);
    // Removing the bookmark also discards its memo.
    if (!bookmarked)
        record->MarkMemo()->SetAsString(QString());
    if (TBookmarkModule* bookmarks = TBookmarkModule::Of(m_tender))
        bookmarks->Data()->RefreshStageBookmarks();
    if (OnBookmarkChanged)
        OnBookmarkChanged(bookmarked);
    // Only the current row is repainted.
    m_grid->InvalidateRows(m_grid->GetCurRow(), 1);
}

void TBillsMeasureFrame::LocateZJJL()
{
    // The node found may be another than the selected one, so its own ID is passed on below.
    TndIDTreeNode* found = m_data.FindZJJLNode(selectedNode());
    if (!found) {
        ShowWarning(QStringLiteral("该节点及相关节点，均无中间计量数据"));
        return;
    }
    if (OnLocateZJJL)
        OnLocateZJJL(found->ID());
}

// ---- keys and the change-order picker -------------------------------------------

void TBillsMeasureFrame::GridKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // Masking leaves other modifier bits, such as the keypad's, out of the comparison for
    // Ctrl+Shift+Alt+B.
    const Qt::KeyboardModifiers all = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
    if ((shift & all) == all && key == Qt::Key_B) {
        SetShowGatherZJJL(!m_showGatherZJJL);
        // A key set to 0 counts as handled, so the grid does not act on it as well.
        key = 0;
        return;
    }
    const int qcCol = GridColOf(QStringLiteral("CurQcQuantity"));
    // The remaining keys matter only in the CurQcQuantity column; a negative index means the grid
    // does not show it.
    if (qcCol < 0 || m_grid->GetCurCol() != qcCol)
        return;
    // The digits of the main keyboard, not those of the keypad.
    if (key >= Qt::Key_0 && key <= Qt::Key_9
        && !(shift & (Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier))) {
        // The typed digit is dropped: it opens the picker, where the quantity comes from the
        // chosen orders. Keypad digits have the same key codes and differ only by their modifier.
        key = 0;
        runGuarded([this, qcCol] { CellButtonClick(qcCol); });
    } else if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        key = 0;
        runGuarded([this] { clearQcMeasure(); });
    }
}

// Clearing takes the picker's guard: a leaf, an editable round and an
// editable column.
void TBillsMeasureFrame::clearQcMeasure()
{
    TMeasureBillsIDTreeNode* node = selectedNode();
    if (!node || node->GetHasChildren() || m_tender.PhaseData().IsReadOnly()
        || column(QStringLiteral("CurQcQuantity"))->ReadOnly())
        return;
    m_data.ClearQcMeasure(node);
}

void TBillsMeasureFrame::CellButtonClick(int gridCol)
{
    TMeasureBillsIDTreeNode* node = selectedNode();
    // Quantities are entered on leaves only, in a connected and editable period. The digit keys
    // come through here too, so they meet the same conditions as the button.
    if (!node || node->GetHasChildren() || !m_tender.PhaseData().IsConnected() || m_tender.PhaseData().IsReadOnly())
        return;
    MeasureKind kind;
    if (gridCol == GridColOf(QStringLiteral("CurQcQuantity")))
        kind = MeasureKind::Qc;
    else if (gridCol == GridColOf(QStringLiteral("CurPcQuantity")))
        kind = MeasureKind::Pc;
    else
        return;
    // A bill with CalcType 1 takes no quantity; the user is told to clear the directly entered
    // amounts first.
    if (node->GetBillsRecord()->CalcType()->AsInteger() == 1) {
        ShowWarning(QStringLiteral("该清单不可输入数量单价，如需使用数量×单价计算，请先清空所有直接输入的金额！"));
        return;
    }
    selectChangeOrders(kind, *node);
}

void TBillsMeasureFrame::selectChangeOrders(MeasureKind kind, TMeasureBillsIDTreeNode& node)
{
    const TBillsRecord& bills = *node.GetBillsRecord();
    TStageRecord* record = node.StageRecord();
    const bool qc = kind == MeasureKind::Qc;
    // Without a stage record, or with a null quantity, the picker starts from 0 and, in the first
    // case, without orders.
    const TndValue* quantity = record ? (qc ? record->QcQuantity() : record->PcQuantity()) : nullptr;
    TBGLSelectInfo old(bills, true, quantity && !quantity->IsNull() ? quantity->AsFloat() : 0);
    if (record) {
        old.SetBGLCodeText(textOf(qc ? record->QcBGLCode() : record->PcBGLCode()));
        old.SetBGLNumText(textOf(qc ? record->QcBGLNum() : record->PcBGLNum()));
    }
    // A separate object takes the choice, so cancelling the form leaves the node as it was.
    TBGLSelectInfo chosen(bills, false, 0);
    if (!ShowBGLSelectFormFree(old, chosen, &m_tender))
        return;
    // The chosen quantity goes in as if typed, with the chosen orders: the
    // stage, its ancestors and the payment follow the measurement's own way.
    ChosenPicker picker(chosen);
    // Declared after the picker, so the scope ends before the picker it refers to is destroyed.
    ChangeOrderPickerScope scope(picker);
    TndDataView& view = m_data.ndvBillsMeasure();
    const int index = view.IndexOfRecord(node.GetRecord());
    TndViewColumn* quantityColumn
        = view.FindColumn(qc ? QStringLiteral("CurQcQuantity") : QStringLiteral("CurPcQuantity"));
    // The record may have no row in the view, or the view no such column; the choice is then
    // dropped.
    if (index < 0 || !quantityColumn)
        return;
    // The direct way needs a stage record. With none, the old quantity is 0, and even a chosen 0
    // goes through the cell.
    if (old.Quantity == chosen.Quantity && record) {
        // The same quantity drawn on other orders.
        m_data.SelectChangeOrders(node.ID(), *record, kind, chosen.Quantity);
    } else {
        view.SetCellText(index, quantityColumn->Index(), FloatToText(chosen.Quantity));
    }
    m_grid->InvalidateGrid();
}

// ---- the contract-property strip ---------------------------------------------------

void TBillsMeasureFrame::showDealProperty(const TMeasureBillsIDTreeNode* node)
{
    // The node must not be null. The strip shows only for a bill that has a deal code.
    const TBillsRecord* bills = node->GetBillsRecord();
    const bool dealt = bills && !textOf(bills->DealCode()).isEmpty();
    m_pnlNodeDetail->setVisible(dealt);
    if (!dealt)
        return;
    const TMeasureModule* module = TMeasureModule::Of(m_tender);
    const RoundingDigits digits = module ? module->MeasureDigits() : RoundingDigits {};
    const double cut = bills->AddCutTotalPrice()->AsFloat();
    const double paid = bills->AddPayTotalPrice()->AsFloat();
    // With 1000 gathered, 50 cut and 600 paid, payable is 950 and the last cell shows 350. Both
    // differences are rounded to the module's digits, or to default digits without a module.
    const double payable = RoundTotalPrice(digits, bills->AddGatherTotalPrice()->AsFloat() - cut);
    const QString values[] = { textOf(bills->DealType()), FloatToText(cut), FloatToText(payable), FloatToText(paid),
        FloatToText(RoundTotalPrice(digits, payable - paid)) };
    // Marks the cell writes below as display, not user input. Done lowers the flag even if a write
    // throws.
    m_showingDealProperty = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done { m_showingDealProperty };
    // The order of the values fixes the column numbers that storeDealProperty tests: 0 type, 1
    // cut, 3 paid.
    for (int c = 0; c < 5; ++c)
        m_dealProperty->Cells(c, 1)->SetText(values[c]);
}

void TBillsMeasureFrame::storeDealProperty(int col)
{
    TMeasureBillsIDTreeNode* node = selectedNode();
    TBillsRecord* bills = node ? node->GetBillsRecord() : nullptr;
    // Columns 2 and 4 are calculated, so there is nothing to store for them.
    if (!bills || (col != 0 && col != 1 && col != 3))
        return;
    // The figures of a read-only period or round stay as they were shown.
    if (TellReadOnlyView(&m_data.Tree())) {
        // Puts the stored values back over what was typed.
        showDealProperty(node);
        return;
    }
    const QString text = m_dealProperty->Cells(col, 1)->GetText();
    // No figure depends on the type, so the strip is not refilled.
    if (col == 0) {
        TMeasureBaseRecord::UpdateStringValue(bills->DealType(), text);
        return;
    }
    TndValue* value = col == 1 ? bills->AddCutTotalPrice() : bills->AddPayTotalPrice();
    bool ok = true;
    const double number = text.trimmed().isEmpty() ? 0 : text.trimmed().toDouble(&ok);
    if (!ok) {
        ShowError(QStringLiteral("只允许输入数字！！"));
        showDealProperty(node);
        return;
    }
    TMeasureBaseRecord::UpdateFloatValue(value, number);
    // Refilling updates the calculated cells: with 1000 gathered and 600 paid, raising the cut
    // from 50 to 80 changes payable to 920 and the rest to 320.
    showDealProperty(node);
}
