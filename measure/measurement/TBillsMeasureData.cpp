/*
 * Joins the ledger's bills with the open round's stage records in one view and one tree, and turns
 * edits in that view into their consequences. The view takes ledger columns directly and stage
 * columns by lookup, while the tree's nodes hold direct pointers to the stage records for the
 * calculations. Edits pass through the view's handlers: the text object converts them, a check may
 * refuse them, and the follow-up work runs once the value is stored. Accumulated columns are left
 * to the calculator. Whenever the tree is rebuilt or the stage changes, the lookups and record
 * pointers must be renewed.
 */
#include "measure/measurement/TBillsMeasureData.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndValue.h"
#include "measure/changes/IChangeOrderPicker.h"
#include "measure/changes/TBGLSelectInfo.h"
#include "measure/measurement/IMeasureOwner.h"
#include "measure/measurement/IStageHooks.h"
#include "measure/measurement/TBillsMeasureCalc.h"
#include "measure/measurement/TBillsMeasureText.h"
#include "measure/measurement/TMeasureConductor.h"
#include "measure/measurement/TStageData.h"
#include "platform/UserInteraction.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/schema/FieldName.h"
#include "project/util/TextUtils.h"

#include <algorithm>

namespace
{

// IDs made in the program start here; 1 to 99 belong to the template's
// fixed nodes.
constexpr int kFirstFreeID = 100;

// The columns of the view in order; a column with a lookup field shows that
// field of the open round's stage record of the bill.
struct ColumnDef {
    const char* name;
    // nullptr for a column read from the ledger record itself.
    const char* lookupField;
};

// The current values carry the prefix Cur in the view but not in the stage table, so
// CurDealQuantity looks up DealQuantity. currentQuantityKind and currentAmountKind build on this
// naming, and BindDecimalColumns finds its columns by these names.
constexpr ColumnDef kColumns[] = {
    { "ID", nullptr },
    { "ParentID", nullptr },
    { "NextSiblingID", nullptr },
    { "Code", nullptr },
    { "B_Code", nullptr },
    { "Name", nullptr },
    { "Units", nullptr },
    { "Price", nullptr },
    { "NewPrice", nullptr },
    { "Quantity", nullptr },
    { "QtyFormula", nullptr },
    { "TotalPrice", nullptr },
    { "CurDealQuantity", "DealQuantity" },
    { "CurDealTotalPrice", "DealTotalPrice" },
    { "CurQcQuantity", "QcQuantity" },
    { "CurQcTotalPrice", "QcTotalPrice" },
    { "CurQcBGLCode", "QcBGLCode" },
    { "CurPcQuantity", "PcQuantity" },
    { "CurPcTotalPrice", "PcTotalPrice" },
    { "CurPcBGLCode", "PcBGLCode" },
    { "CurGatherQuantity", "GatherQuantity" },
    { "CurGatherTotalPrice", "GatherTotalPrice" },
    { "EndDealQuantity", "EndDealQuantity" },
    { "EndDealTotalPrice", "EndDealTotalPrice" },
    { "EndQcQuantity", "EndQcQuantity" },
    { "EndQcTotalPrice", "EndQcTotalPrice" },
    { "EndPcQuantity", "EndPcQuantity" },
    { "EndPcTotalPrice", "EndPcTotalPrice" },
    { "EndGatherQuantity", "EndGatherQuantity" },
    { "EndGatherTotalPrice", "EndGatherTotalPrice" },
    { "AddDealQuantity", nullptr },
    { "AddDealTotalPrice", nullptr },
    { "AddQcQuantity", nullptr },
    { "AddQcTotalPrice", nullptr },
    { "AddPcQuantity", nullptr },
    { "AddPcTotalPrice", nullptr },
    { "AddGatherQuantity", nullptr },
    { "AddGatherTotalPrice", nullptr },
    { "Peg", nullptr },
    { "DrawingCode", nullptr },
    { "MemoStr", nullptr },
    { "DealDgnQuantity1", nullptr },
    { "DealDgnQuantity2", nullptr },
    { "CDgnQuantity1", nullptr },
    { "CDgnQuantity2", nullptr },
    { "Alias", nullptr },
    { "AddDgnPrice", nullptr },
    { "AddCompleteRate", nullptr },
    { "PM_PreTotalPrice", "PM_PreTotalPrice" },
    { "PM_TotalPrice", "PM_TotalPrice" },
    { "PM_AddTotalPrice", nullptr },
    { "ApprovalCode", nullptr },
    { "IsGatherZJJL", nullptr },
};

// The cast is unchecked and holds only for records of the ledger's data set, so a record of
// uncertain origin has to be tested first, as afterValueChanged does.
TBillsRecord* billsRecord(TndDataRecord* record)
{
    return static_cast<TBillsRecord*>(record);
}

bool ticked(const TndIDTreeNode* node)
{
    // A node without a record counts as not ticked.
    const auto* record = static_cast<const TBillsIDTreeNode*>(node)->GetBillsRecord();
    return record && booleanOf(record->IsGatherZJJL());
}

void untick(TndIDTreeNode* node)
{
    if (auto* record = static_cast<TBillsIDTreeNode*>(node)->GetBillsRecord())
        TMeasureBaseRecord::UpdateBooleanValue(record->IsGatherZJJL(), false);
}

// Whether a node below node is ticked. The branch follows the node in the
// flat list: no recursion, however deep a tender from outside goes.
bool findTickedBelow(const TndIDTreeNode* node)
{
    const TndIDTree* tree = node->Tree();
    // The end is exclusive: a node at index 10 with 4 descendants covers 11 to 14, so end is 15.
    const int end = node->FlatIndex() + 1 + node->GetDescendantCount();
    for (int i = node->FlatIndex() + 1; i < end; ++i)
        if (ticked(tree->GetItem(i)))
            return true;
    return false;
}

// In each branch below node, the first ticked node met going down loses its
// tick (its own descendants are not visited).
void untickFirstBelow(TndIDTreeNode* node)
{
    const TndIDTree* tree = node->Tree();
    const int end = node->FlatIndex() + 1 + node->GetDescendantCount();
    for (int i = node->FlatIndex() + 1; i < end;) {
        TndIDTreeNode* below = tree->GetItem(i);
        if (!ticked(below)) {
            ++i;
            continue;
        }
        untick(below);
        // Skips the whole branch of the node just cleared: at index 12 with 3 descendants the walk
        // goes on at 16.
        i += below->GetDescendantCount() + 1;
    }
}

} // namespace

std::optional<MeasureKind> currentQuantityKind(const QString& column)
{
    // Compares the view's name, for example CurQcQuantity, with Cur plus the stage column's name.
    // CurGatherQuantity gives nullopt, because the gather is not among the typed kinds.
    for (MeasureKind kind : kMeasureKinds)
        if (isField(column, QStringLiteral("Cur") + stageKindColumnNames(kind).quantity))
            return kind;
    return std::nullopt;
}

std::optional<MeasureKind> currentAmountKind(const QString& column)
{
    // Works like currentQuantityKind, but for the amount columns: CurPcTotalPrice gives Pc, and
    // CurGatherTotalPrice gives nullopt.
    for (MeasureKind kind : kMeasureKinds)
        if (isField(column, QStringLiteral("Cur") + stageKindColumnNames(kind).totalPrice))
            return kind;
    return std::nullopt;
}

// The calculator is given *m_tree, so the tree must be constructed before it. The text object and
// the conductor receive this object while it is still under construction, so their constructors
// cannot count on members that come later.
TBillsMeasureData::TBillsMeasureData(IMeasureOwner& owner, TndDataSet& bills, TCompileBillsIDTree& compileTree)
    : m_owner(owner)
    , m_bills(bills)
    , m_compileTree(compileTree)
    , m_view(std::make_unique<TndDataView>(QStringLiteral("ndvBillsMeasure")))
    , m_tree(std::make_unique<TMeasureBillsIDTree>())
    , m_text(std::make_unique<TBillsMeasureText>(*this))
    , m_calc(std::make_unique<TBillsMeasureCalc>(owner, *m_tree))
    , m_conductor(std::make_unique<TMeasureConductor>(owner, *this))
{
    m_tree->SetAutoExpand(true);
    m_tree->SetNewID(kFirstFreeID);
    m_tree->SetCompileTree(&m_compileTree);
    // A read-only round (an earlier period, not the latest round, or an
    // approved period) keeps the ledger as it is shown: no row comes or goes.
    m_tree->IsReadOnlyView = [this] {
        // Asked anew at each call, so a stage opened or replaced later is taken into account.
        // Without an open stage the tree is not held read-only.
        const TStageData* stage = GetStageData();
        return stage && stage->IsOpen() && stage->IsReadOnly();
    };
    attachViewHandlers();
}

TBillsMeasureData::~TBillsMeasureData()
{
    // The tree goes before the view it stands on, its users before it.
    m_conductor.reset();
    m_calc.reset();
    m_text.reset();
    m_tree.reset();
    m_view.reset();
}

void TBillsMeasureData::attachViewHandlers()
{
    // The handlers capture this, which works because the view is owned here and is destroyed
    // together with this object.
    m_view->OnGetText = [this](QString& text, TndDataRecord* record, TndValue* value, TndViewColumn* column,
                            bool display) { m_text->GetText(text, record, value, column, display); };
    m_view->OnSetText = [this](QString& text, TndDataRecord* record, TndValue* value, TndViewColumn* column,
                            bool& allow) { m_text->SetText(text, record, value, column, allow); };
    m_view->OnNeedLookupRecord = [this](TndDataRecord* record, TndViewColumn* column, const QString& text) {
        m_text->NeedLookupRecord(record, column, text);
    };
    m_view->BeforeValueChange
        = [this](TndValue* value, const QVariant& newValue, bool& allow) { beforeValueChange(value, newValue, allow); };
    m_view->AfterValueChanged = [this](TndValue* value) { afterValueChanged(value); };
    m_view->AfterAddRecord = [this](TndDataRecord* record) { afterAddRecord(record); };
    m_view->AfterOpen = [this](TndDataView*) { afterOpen(); };
    // The tree stands on the view's records, so it is switched off as soon as the view closes,
    // whoever closed it.
    m_view->AfterClose = [this](TndDataView*) { m_tree->SetActive(false); };
    m_view->OnCurrentChanged = [this](TndDataRecord* record) {
        // Tested when the event comes, so the handler may be set late, replaced or left empty.
        if (m_onCurrentBillsChanged)
            m_onCurrentBillsChanged(billsRecord(record));
    };
}

void TBillsMeasureData::createColumns()
{
    // Open and BindDecimalColumns both call this, in either order; whichever comes second finds
    // the columns and keeps them, with any formats already set.
    if (m_view->ColumnCount() > 0)
        return;
    for (const ColumnDef& def : kColumns) {
        TndViewColumn* column = m_view->Columns().Add();
        column->SetFieldName(QLatin1String(def.name));
        // The lookup matches the bill's ID with BillsID in the stage table: for bill 120,
        // CurDealQuantity shows DealQuantity of the stage record whose BillsID is 120. The stage
        // table itself is attached by LinkStage.
        if (def.lookupField) {
            column->SetKeyFields(QStringLiteral("ID"));
            column->SetLookupKeyFields(QStringLiteral("BillsID"));
            column->SetLookupResultField(QLatin1String(def.lookupField));
        }
    }
}

// ---- open and close ------------------------------------------------------------

void TBillsMeasureData::Open()
{
    // The order matters: fields can be resolved only with a data set and columns in place, and the
    // tree needs its view before afterOpen, which returns early without one.
    m_view->SetDataSet(&m_bills);
    createColumns();
    m_view->Columns().ResolveFields();
    m_tree->SetDataView(m_view.get());
    m_view->Open();
    // The AfterOpen handler may already have done this during Open; the tree's active state tells,
    // so the work is not repeated.
    if (!m_tree->Active())
        afterOpen();
}

void TBillsMeasureData::afterOpen()
{
    // Raises the seed to the first free ID but never lowers it: a seed of 57 becomes 100, while
    // 250 stays 250.
    m_tree->SetNewID(std::max(m_tree->NewIDSeed(), kFirstFreeID));
    if (!m_tree->DataView())
        return;
    m_tree->SetActive(true);
    // This runs at each opening and rebuild, so the test keeps the compile tree from being linked
    // a second time.
    if (m_tree->LinkedTrees().empty())
        m_tree->LinkTo(&m_compileTree, true);
    // Comes last because it walks the nodes, which have to be there once the tree is active.
    LinkStageRecords();
}

void TBillsMeasureData::Close()
{
    // The AfterClose handler then deactivates the tree, so nothing more is needed here.
    m_view->Close();
}

bool TBillsMeasureData::IsOpen() const
{
    return m_view->Active();
}

void TBillsMeasureData::RebuildTree()
{
    // Detaching first makes the tree start again from the view's records. afterOpen then activates
    // it and gives its nodes their stage records.
    m_tree->SetDataView(nullptr);
    m_tree->SetDataView(m_view.get());
    if (m_view->Active())
        afterOpen();
}

void TBillsMeasureData::BindDecimalColumns(
    const QString& quantityFormat, const QString& totalPriceFormat, const QString& priceFormat)
{
    // Formats can be set before the first Open, so the columns are created here if necessary.
    createColumns();
    const auto bind = [this](const QString& format, std::initializer_list<const char*> fields) {
        for (const char* field : fields) {
            // The column found is used without a test, so every name in the lists below must also
            // stand in kColumns.
            TndViewColumn* column = m_view->FindColumn(QString::fromLatin1(field));
            column->SetDisplayFormat(format);
            column->SetEditFormat(format);
        }
    };
    bind(quantityFormat,
        { "Quantity", "CurDealQuantity", "CurQcQuantity", "CurPcQuantity", "CurGatherQuantity", "EndDealQuantity",
            "EndQcQuantity", "EndPcQuantity", "EndGatherQuantity", "AddDealQuantity", "AddQcQuantity", "AddPcQuantity",
            "AddGatherQuantity", "DealDgnQuantity1", "DealDgnQuantity2", "CDgnQuantity1", "CDgnQuantity2" });
    bind(totalPriceFormat,
        { "TotalPrice", "CurDealTotalPrice", "CurQcTotalPrice", "CurPcTotalPrice", "CurGatherTotalPrice",
            "EndDealTotalPrice", "EndQcTotalPrice", "EndPcTotalPrice", "EndGatherTotalPrice", "AddDealTotalPrice",
            "AddQcTotalPrice", "AddPcTotalPrice", "AddGatherTotalPrice" });
    // Rates, design prices and the price margin columns are in none of the three lists and get no
    // format here.
    bind(priceFormat, { "Price", "NewPrice" });
}

// ---- the open round ------------------------------------------------------------

TStageData* TBillsMeasureData::GetStageData() const
{
    return m_owner.StageData();
}

void TBillsMeasureData::LinkStage()
{
    // Without a stage the lookup columns are given nullptr, which detaches them from the table
    // shown before. Columns that have no lookup keys read the ledger and are skipped. The columns
    // must exist already, or the loop finds nothing to attach.
    TStageData* stage = GetStageData();
    TndDataSet* lookup = stage ? &stage->nddStage() : nullptr;
    for (int i = 0; i < m_view->ColumnCount(); ++i) {
        TndViewColumn* column = m_view->GetColumn(i);
        if (!column->LookupKeyFields().isEmpty())
            column->SetLookupDataSet(lookup);
    }
}

void TBillsMeasureData::LinkStageRecords()
{
    TStageData* stage = GetStageData();
    // Without an open stage the nodes must not keep pointers to records of an earlier one, so all
    // links are dropped.
    if (!stage || !stage->IsOpen()) {
        ClearStageRecordLinks();
        return;
    }
    for (int i = 0; i < m_tree->GetCount(); ++i) {
        auto* node = static_cast<TMeasureBillsIDTreeNode*>(m_tree->GetItem(i));
        // The node's ID is the bill's ID, by which the stage finds its record. The pointer stays
        // on the node, so calculations need no search for each bill, but it has to be renewed
        // whenever the stage's records are replaced.
        node->SetStageRecord(stage->FindRecord(node->ID()));
    }
}

void TBillsMeasureData::ClearStageRecordLinks()
{
    // The nodes hold plain pointers, so they have to be cleared before the records they point to
    // are destroyed.
    for (int i = 0; i < m_tree->GetCount(); ++i)
        static_cast<TMeasureBillsIDTreeNode*>(m_tree->GetItem(i))->SetStageRecord(nullptr);
}

void TBillsMeasureData::ClearStageRecordLinksInto(const TndDataSet& stage)
{
    for (int i = 0; i < m_tree->GetCount(); ++i) {
        auto* node = static_cast<TMeasureBillsIDTreeNode*>(m_tree->GetItem(i));
        // Only links into the given table are cut; links into another stage stay. The test reads
        // the linked record itself, so this has to run while the table's records still exist.
        if (node->StageRecord() && node->StageRecord()->DataSet() == &stage)
            node->SetStageRecord(nullptr);
    }
}

TBillsTextCheck TBillsMeasureData::CheckText(int row, int col, const QString& text) const
{
    bool notFound = false;
    TndValue* value = m_view->GetCellValue(row, col, notFound);
    // A cell without a value is not rejected here: notFound is passed on, and the text object
    // decides.
    return m_text->Check(m_view->Records(row), value, notFound, m_view->GetColumn(col), text);
}

TMeasureBillsIDTreeNode* TBillsMeasureData::NodeOf(int id) const
{
    // Gives nullptr for an unknown ID, which callers have to test.
    return static_cast<TMeasureBillsIDTreeNode*>(m_tree->FindNode(id));
}

TMeasureBillsIDTreeNode* TBillsMeasureData::NodeOfRecord(const TndDataRecord* record) const
{
    // The data set is compared before the cast, since a record of another table is not a bills
    // record.
    if (!record || record->DataSet() != &m_bills)
        return nullptr;
    const auto* bills = static_cast<const TBillsRecord*>(record);
    TMeasureBillsIDTreeNode* node = NodeOf(integerOf(bills->ID()));
    // An ID alone is not enough: the node must stand on this very record, otherwise the caller
    // would act on a different row with the same ID.
    return node && node->GetRecord() == record ? node : nullptr;
}

// ---- value changes -------------------------------------------------------------

void TBillsMeasureData::beforeValueChange(TndValue* value, const QVariant& newValue, bool& allow)
{
    // Only the gather tick is questioned here; changes to other columns pass without a check.
    if (value->DataRecord()->DataSet() != &m_bills || !isField(value->FieldName(), "IsGatherZJJL"))
        return;
    // Clearing a tick is never questioned.
    if (!newValue.toBool())
        return;
    TMeasureBillsIDTreeNode* node = NodeOfRecord(value->DataRecord());
    // allow is only ever lowered, so a refusal made elsewhere is not undone.
    if (node && !allowGatherTick(*node))
        allow = false;
}

bool TBillsMeasureData::allowGatherTick(TMeasureBillsIDTreeNode& node)
{
    // Keeps at most one tick on the path from the root to a leaf. A ticked ancestor or descendant
    // conflicts with the new tick, and the user decides whether the old one goes. If the user
    // declines, the function returns false before anything is changed.
    bool ancestorTicked = false;
    for (const TndIDTreeNode* p = node.Parent(); p && !ancestorTicked; p = p->Parent())
        ancestorTicked = ticked(p);
    if (ancestorTicked) {
        if (!ShowQuestion(QStringLiteral("父项已勾选，继续将取消父项勾选。")))
            return false;
        // Goes on up to the root instead of stopping at the ancestor that was found, so that no
        // tick remains above the node.
        for (TndIDTreeNode* p = node.Parent(); p; p = p->Parent())
            untick(p);
        return true;
    }
    if (findTickedBelow(&node)) {
        if (!ShowQuestion(QStringLiteral("子项已勾选，继续将取消子项勾选。")))
            return false;
        untickFirstBelow(&node);
    }
    return true;
}

void TBillsMeasureData::afterValueChanged(TndValue* value)
{
    TndDataRecord* record = value->DataRecord();
    // The cast in billsRecord below depends on this test.
    if (record->DataSet() != &m_bills)
        return;
    const QString field = value->FieldName();
    TMeasureBillsIDTreeNode* node = NodeOfRecord(record);
    const int id = integerOf(billsRecord(record)->ID());
    const bool price = isField(field, "Price");
    // The ledger is calculated from the new price first, before the stage's values are
    // recalculated for it below.
    if (price)
        m_tree->CalculateByID(id);
    // A new NewPrice leaves the ledger's own calculation alone and concerns only the measured
    // values, which exist only while a period is connected.
    if ((price || isField(field, "NewPrice")) && m_owner.IsPhaseConnected())
        if (TStageData* stage = GetStageData())
            stage->RecalculateForPriceChange(id);
    // Matches DealDgnQuantity1 and CDgnQuantity1, the two parts of the divisor, but not the
    // columns ending in 2, which the price does not read. node may be nullptr here;
    // UpdateAddDgnPrice accepts that.
    if (field.contains(QLatin1String("DgnQuantity1"), Qt::CaseInsensitive))
        UpdateAddDgnPrice(node);
    // Codes below follow a renamed prefix once the new code is stored.
    if (node && isField(field, "Code"))
        m_tree->ReplaceChildCodePrefix(node, value->OldValue().toString(), value->AsString());
    else if (node && isField(field, "B_Code"))
        m_tree->ReplaceChildB_CodePrefix(node, value->OldValue().toString(), value->AsString());
    else if (node && isField(field, "IsGatherZJJL"))
        m_owner.SpreadGatherZJJL(node, *m_tree);
}

void TBillsMeasureData::afterAddRecord(TndDataRecord* record)
{
    // Rows added while a period is connected are marked as added during measurement; rows added
    // before that keep the column as it is.
    if (m_owner.IsPhaseConnected())
        TMeasureBaseRecord::UpdateBooleanValue(billsRecord(record)->IsMeasureAdd(), true);
}

void TBillsMeasureData::SetOnCurrentBillsChanged(std::function<void(TBillsRecord*)> handler)
{
    m_onCurrentBillsChanged = std::move(handler);
}

// ---- the accumulated columns (TBillsMeasureCalc) -------------------------------

void TBillsMeasureData::AddDealChange(int id, double amountChange, double quantityChange)
{
    m_calc->AddKindChange(id, MeasureKind::Deal, amountChange, quantityChange);
}

void TBillsMeasureData::AddQcChange(int id, double amountChange, double quantityChange)
{
    m_calc->AddKindChange(id, MeasureKind::Qc, amountChange, quantityChange);
}

void TBillsMeasureData::AddPcChange(int id, double amountChange, double quantityChange)
{
    m_calc->AddKindChange(id, MeasureKind::Pc, amountChange, quantityChange);
}

void TBillsMeasureData::AddKindChange(int id, MeasureKind kind, double amountChange, double quantityChange)
{
    m_calc->AddKindChange(id, kind, amountChange, quantityChange);
}

void TBillsMeasureData::AddPriceMarginChange(int id, double change)
{
    m_calc->AddPriceMarginChange(id, change);
}

void TBillsMeasureData::UpdateAddCompleteRate(TndIDTreeNode* node)
{
    m_calc->UpdateAddCompleteRate(node);
}

void TBillsMeasureData::UpdateAddDgnPrice(TndIDTreeNode* node)
{
    m_calc->UpdateAddDgnPrice(node);
}

void TBillsMeasureData::UpdateCurHasMeasure(TndIDTreeNode& node)
{
    m_calc->UpdateCurHasMeasure(node);
}

void TBillsMeasureData::CalculateAddValues()
{
    // Reads the stage records through the nodes' links, so LinkStageRecords must have run for the
    // open round. A node without a link has its accumulated columns cleared.
    m_calc->CalculateAddValues();
}

// ---- change orders -------------------------------------------------------------

bool TBillsMeasureData::SelectChangeOrders(int id, TStageRecord& record, MeasureKind kind, double newQuantity)
{
    const TMeasureBillsIDTreeNode* node = NodeOf(id);
    const TBillsRecord* bills = node ? node->GetBillsRecord() : nullptr;
    const StageKindColumns c = stageKindColumns(record, kind);
    // Returns true when there is nothing to choose, as for Deal, which has no change-order lists,
    // so the caller can go on with the typed quantity.
    if (!bills || !c.bglCode || !c.bglNum)
        return true;
    // Keeps the old quantity and lists before the record is touched. ApplySelection needs them to
    // release what was drawn so far, and by then the record already holds the new lists.
    TBGLSelectInfo current(*bills, true, floatOf(c.quantity));
    current.SetBGLCodeText(textOf(c.bglCode));
    current.SetBGLNumText(textOf(c.bglNum));
    TBGLSelectInfo selection(*bills, false, newQuantity);
    bool chosen = true;
    // A quantity of 0 gives the drawn change orders back without asking.
    if (newQuantity != 0)
        chosen = changeOrderPicker().ShowBGLSelectForm(current, selection, m_owner.Tender());
    // If the user cancels, the lists and the drawn quantities stay as they were, and false tells
    // the caller not to store the new quantity.
    if (chosen) {
        TMeasureBaseRecord::UpdateStringValue(c.bglCode, selection.GetBGLCodeText());
        TMeasureBaseRecord::UpdateStringValue(c.bglNum, selection.GetBGLNumText());
        if (IChangeOrderHook* changeOrders = m_owner.ChangeOrders())
            changeOrders->ApplySelection(current, selection);
    }
    // Merging comes before UpdateAddBGLCodes, which copies the record's End lists into the ledger.
    // Both steps also run after a cancelled choice, when the current lists are unchanged.
    if (TStageData* stage = GetStageData())
        stage->MergeBGLCodes(record, kind);
    UpdateAddBGLCodes(id, record, kind);
    return chosen;
}

void TBillsMeasureData::UpdateAddBGLCodes(int id, const TStageRecord& record, MeasureKind kind)
{
    const TMeasureBillsIDTreeNode* node = NodeOf(id);
    TBillsRecord* bills = node ? node->GetBillsRecord() : nullptr;
    // Contract measurement draws on no change orders, so the ledger has no list to update for it.
    if (!bills || kind == MeasureKind::Deal)
        return;
    const StageKindColumns c = stageKindColumns(record, kind);
    const bool qc = kind == MeasureKind::Qc;
    // The accumulated lists are replaced by the End lists, not extended, so a code that has gone
    // from the End list also disappears from the ledger.
    TMeasureBaseRecord::UpdateStringValue(qc ? bills->AddQcBGLCode() : bills->AddPcBGLCode(), textOf(c.endBglCode));
    TMeasureBaseRecord::UpdateStringValue(qc ? bills->AddQcBGLNum() : bills->AddPcBGLNum(), textOf(c.endBglNum));
}

void TBillsMeasureData::ClearQcMeasure(TndIDTreeNode* node)
{
    auto* measureNode = static_cast<TMeasureBillsIDTreeNode*>(node);
    TStageRecord* record = measureNode ? measureNode->StageRecord() : nullptr;
    // With no quantity there is nothing to give back. A null node ends here too, as it has no
    // record.
    if (!record || floatOf(record->QcQuantity()) == 0)
        return;
    // Must come before the quantity is cleared, because the old quantity is read from the record
    // to release the change orders. The new quantity of 0 means that no dialog opens.
    SelectChangeOrders(node->ID(), *record, MeasureKind::Qc, 0);
    record->QcQuantity()->Clear();
}

// ---- checks and walks ----------------------------------------------------------

bool TBillsMeasureData::CheckNodeTotals(const TndIDTreeNode* node) const
{
    const auto* measureNode = static_cast<const TMeasureBillsIDTreeNode*>(node);
    const TStageRecord* record = measureNode ? measureNode->StageRecord() : nullptr;
    // A leaf is its own sum.
    if (!record || !node->GetHasChildren())
        return true;
    // Checks that a parent's stored amounts agree with the leaves below it. The unit-price amount
    // has no sum of its own and enters through the gather.
    double deal = 0;
    double qc = 0;
    double gather = 0;
    const int first = node->FlatIndex() + 1;
    const int end = first + node->GetDescendantCount();
    for (int i = first; i < end; ++i) {
        const auto* below = static_cast<const TMeasureBillsIDTreeNode*>(m_tree->GetItem(i));
        const TStageRecord* leaf = below ? below->StageRecord() : nullptr;
        // Parents in between are left out because their amounts already contain their leaves: a
        // child of 50 with leaves of 30 and 20 would otherwise count as 100.
        if (!leaf || below->GetHasChildren())
            continue;
        deal += floatOf(leaf->DealTotalPrice());
        qc += floatOf(leaf->QcTotalPrice());
        gather += floatOf(leaf->GatherTotalPrice());
    }
    // Compared within the tender's tolerance, since a sum of many floats seldom equals the stored
    // amount exactly. One differing amount is enough to fail the check.
    return m_owner.SameTotalPrice(deal, floatOf(record->DealTotalPrice()))
        && m_owner.SameTotalPrice(qc, floatOf(record->QcTotalPrice()))
        && m_owner.SameTotalPrice(gather, floatOf(record->GatherTotalPrice()));
}

QString TBillsMeasureData::GetBGLCodes(const TndIDTreeNode* node) const
{
    if (!node)
        return {};
    if (!node->GetHasChildren()) {
        const TStageRecord* record = static_cast<const TMeasureBillsIDTreeNode*>(node)->StageRecord();
        // The quantity-change codes are put before the unit-price codes; a leaf without a stage
        // record has none.
        return record ? MergeSemicolonList(textOf(record->QcBGLCode()), textOf(record->PcBGLCode())) : QString();
    }
    // The leaves of the branch in tree order, which is the order the merged
    // list takes them in; no recursion, however deep the tree goes.
    QString codes;
    const int end = node->FlatIndex() + 1 + node->GetDescendantCount();
    for (int i = node->FlatIndex() + 1; i < end; ++i) {
        const TndIDTreeNode* below = node->Tree()->GetItem(i);
        // The call for a leaf returns from the branch above, so it never goes more than one level
        // deep.
        if (!below->GetHasChildren())
            codes = MergeSemicolonList(codes, GetBGLCodes(below));
    }
    return codes;
}

TndIDTreeNode* TBillsMeasureData::FindZJJLNode(TndIDTreeNode* node) const
{
    const ICertificateHook* certificates = m_owner.Certificates();
    // Without the certificates' module there is nothing to search, and the result is the same as
    // when no certificate is found.
    if (!node || !certificates)
        return nullptr;
    // The order of the search decides which certificate wins: the node's own, then the first one
    // below it in tree order, then that of the nearest ancestor. A certificate on a sibling branch
    // is not considered.
    if (certificates->HasCertificate(node->ID()))
        return node;
    const int first = node->FlatIndex() + 1;
    const int end = first + node->GetDescendantCount();
    for (int i = first; i < end; ++i)
        if (TndIDTreeNode* below = m_tree->GetItem(i); below && certificates->HasCertificate(below->ID()))
            return below;
    // Climbs from the parent, so the first one found is the closest.
    for (TndIDTreeNode* p = node->Parent(); p; p = p->Parent())
        if (certificates->HasCertificate(p->ID()))
            return p;
    return nullptr;
}

void TBillsMeasureData::MoveCurMeasureFlagsToHistory()
{
    for (int i = 0; i < m_tree->GetCount(); ++i) {
        TBillsRecord* bills = static_cast<TBillsIDTreeNode*>(m_tree->GetItem(i))->GetBillsRecord();
        if (!bills)
            continue;
        // The history flag is only ever set here, never cleared: a bill measured in an earlier
        // period and not in this one stays marked. The order matters, because the current flag is
        // read before it is reset for the next period.
        if (booleanOf(bills->CurHasMeasure()))
            TMeasureBaseRecord::UpdateBooleanValue(bills->HisHasMeasure(), true);
        TMeasureBaseRecord::UpdateBooleanValue(bills->CurHasMeasure(), false);
    }
}

void TBillsMeasureData::ExpandToLevel(int level)
{
    m_tree->SetExpandLevel(level);
}

void TBillsMeasureData::ExpandToLeafXmj()
{
    for (int i = 0; i < m_tree->GetCount(); ++i) {
        TndIDTreeNode* node = m_tree->GetItem(i);
        TndIDTreeNode* parent = node->Parent();
        if (!parent)
            continue;
        const TBillsRecord* bills = static_cast<TBillsIDTreeNode*>(node)->GetBillsRecord();
        // Opens a parent down to the level where B_Code begins: it is expanded when its child has
        // no B_Code and closed when the child has one. Each child sets the state again, so the
        // last child in tree order decides. A child without a record counts as having no B_Code.
        parent->SetExpanded(!bills || textOf(bills->B_Code()).isEmpty());
    }
}

void TBillsMeasureData::ExpandMeasured()
{
    for (int i = 0; i < m_tree->GetCount(); ++i) {
        auto* node = static_cast<TMeasureBillsIDTreeNode*>(m_tree->GetItem(i));
        // Nodes at the top keep their state, so a tender without measured amounts does not fold up
        // completely.
        if (!node->Parent())
            continue;
        const TStageRecord* record = node->StageRecord();
        // The gather amount decides: a node is opened when it is not 0, and closed when it is 0 or
        // there is no stage record. The test is made on the node itself, not on its children, so
        // it depends on the amount stored for parents.
        node->SetExpanded(record && floatOf(record->GatherTotalPrice()) != 0);
    }
}
