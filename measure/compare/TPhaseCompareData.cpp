/*
 * Shows the ledger's bills as a tree with quantity and amount columns for each stage of the viewed
 * period. Open drives everything: it fetches fresh inputs, rebinds the view, swaps the stage
 * columns and builds a new tree. The bills stay in the ledger's data set and the stage figures in
 * the period's comparison table, which the columns reach by lookup. The expand methods work on the
 * tree of the last Open and do nothing before it.
 */
#include "measure/compare/TPhaseCompareData.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "measure/compare/TCompareModules.h"
#include "measure/compare/TStageCompareData.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "project/properties/TProjProperties.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"

namespace
{

// The ledger's columns the page shows, and those its tree needs.
const char* const kDesignedColumns[]
    = { "ID", "ParentID", "NextSiblingID", "Code", "B_Code", "Name", "Units", "CreatePhaseID" };

QString quantityColumn(int stage)
{
    return QStringLiteral("Quantity%1").arg(stage);
}

QString totalPriceColumn(int stage)
{
    return QStringLiteral("TotalPrice%1").arg(stage);
}

TPhaseCompareInputs inputsOf(TProjectData& tender)
{
    TPhaseCompareInputs inputs;
    if (TLedgerModules* ledger = TLedgerModules::Of(tender))
        inputs.bills = &ledger->BillsData().nddBills();
    TPhaseData& phase = tender.PhaseData();
    // Audit rounds and the stage comparison are read only from a connected period; otherwise they
    // keep their defaults of 0 and nullptr.
    inputs.phaseConnected = phase.IsConnected();
    if (inputs.phaseConnected) {
        inputs.auditCount = phase.GetAuditCount();
        if (TStageCompareModule* module = phase.FindModule<TStageCompareModule>())
            inputs.stageCompare = &module->Data();
    }
    inputs.quantityFormat = tender.Properties().QuantityFormat();
    inputs.totalPriceFormat = tender.Properties().TotalPriceFormat();
    return inputs;
}

} // namespace

// The lambda holds a reference, so the tender must outlive this object. It runs at each Open,
// which is how a change of the viewed period reaches the page.
TPhaseCompareData::TPhaseCompareData(TProjectData& tender)
    : TPhaseCompareData([&tender] { return inputsOf(tender); })
{
}

TPhaseCompareData::TPhaseCompareData(std::function<TPhaseCompareInputs()> inputs)
    : m_inputs(std::move(inputs))
    , m_view(std::make_unique<TndDataView>(QStringLiteral("ndvPhaseCompare")))
{
    createColumns();
    // A float of 0 shows as an empty cell.
    m_view->OnGetText = [](QString& text, TndDataRecord*, TndValue* value, TndViewColumn*, bool) {
        // Only float fields are blanked, so a 0 in a field of another type still shows.
        if (value && !value->IsNull() && value->DataType() == TndFieldType::Float && value->AsFloat() == 0)
            text.clear();
    };
}

TPhaseCompareData::~TPhaseCompareData()
{
    // The tree is bound to the view, so it goes first.
    m_tree.reset();
    m_view.reset();
}

void TPhaseCompareData::createColumns()
{
    for (const char* name : kDesignedColumns)
        m_view->Columns().Add()->SetFieldName(QLatin1String(name));
}

void TPhaseCompareData::buildStageColumns(const TPhaseCompareInputs& inputs)
{
    TndViewColumnList& columns = m_view->Columns();
    // m_stageCount still holds the count of the last open here, and must be reset only after its
    // columns are gone: a count of 3 removes Quantity0 to Quantity2 and TotalPrice0 to
    // TotalPrice2.
    for (int stage = 0; stage < m_stageCount; ++stage) {
        for (const QString& name : { quantityColumn(stage), totalPriceColumn(stage) }) {
            if (TndViewColumn* column = columns.FindColumn(name))
                columns.Delete(columns.IndexOf(column));
        }
    }
    m_stageCount = 0;
    if (!inputs.phaseConnected)
        return;
    // A connected period without a stage comparison still gets its columns, but with no table to
    // look up in.
    TndDataSet* lookup = inputs.stageCompare ? &inputs.stageCompare->nddStageCompare() : nullptr;
    // The upper bound is included: 2 audit rounds give stages 0, 1 and 2, so six columns and a
    // stage count of 3.
    for (int stage = 0; stage <= inputs.auditCount; ++stage) {
        const std::pair<QString, QString> stageColumns[] = { { quantityColumn(stage), inputs.quantityFormat },
            { totalPriceColumn(stage), inputs.totalPriceFormat } };
        for (const auto& [name, format] : stageColumns) {
            TndViewColumn* column = columns.Add();
            column->SetFieldName(name);
            // The bill's ID is matched with BillsID in the comparison table, and the field of the
            // same name as the column is returned.
            column->SetKeyFields(QStringLiteral("ID"));
            column->SetLookupKeyFields(QStringLiteral("BillsID"));
            column->SetLookupResultField(name);
            column->SetLookupDataSet(lookup);
            column->SetDisplayFormat(format);
        }
    }
    m_stageCount = inputs.auditCount + 1;
}

void TPhaseCompareData::Open()
{
    const TPhaseCompareInputs inputs = m_inputs();
    m_stageCompare = inputs.stageCompare;
    // The old tree is dropped before its view is closed and given another data set.
    m_tree.reset();
    m_view->Close();
    m_view->SetDataSet(inputs.bills);
    buildStageColumns(inputs);
    // Fields are resolved after the data set and the stage columns are in place, and before the
    // view opens, since both decide what the column names refer to.
    m_view->Columns().ResolveFields();
    m_view->Open();
    m_tree = std::make_unique<TndIDTree>();
    m_tree->SetKeyFieldName(QStringLiteral("ID"));
    m_tree->SetParentFieldName(QStringLiteral("ParentID"));
    m_tree->SetNextSiblingFieldName(QStringLiteral("NextSiblingID"));
    m_tree->SetAutoExpand(true);
    m_tree->SetDataView(m_view.get());
}

void TPhaseCompareData::Close()
{
    // The tree and the stage columns stay until the next Open replaces them.
    m_view->Close();
}

bool TPhaseCompareData::IsOpen() const
{
    return m_view->Active();
}

void TPhaseCompareData::ExpandChanged()
{
    if (!m_tree)
        return;
    for (int i = 0; i < m_tree->GetCount(); ++i) {
        TndIDTreeNode* node = m_tree->GetItem(i);
        // Top-level nodes are left as they are. Without a stage comparison the other nodes are all
        // folded.
        if (node->Parent())
            node->SetExpanded(m_stageCompare && m_stageCompare->HasAmounts(node->ID()));
    }
}

void TPhaseCompareData::ExpandToLevel(int level)
{
    if (m_tree)
        m_tree->SetExpandLevel(level);
}

void TPhaseCompareData::ExpandToLeafXmj()
{
    if (!m_tree)
        return;
    for (int i = 0; i < m_tree->GetCount(); ++i) {
        TndIDTreeNode* node = m_tree->GetItem(i);
        TndIDTreeNode* parent = node->Parent();
        if (!parent)
            continue;
        const TndDataRecord* record = node->GetRecord();
        const TndValue* bCode = record ? record->ValueByName(QStringLiteral("B_Code")) : nullptr;
        // Each node sets the state of its parent: a child without a B_Code opens it, a child with
        // one folds it. Where a parent has both kinds, the child visited last decides. A node
        // without a record counts as having no code.
        parent->SetExpanded(!bCode || bCode->IsNull() || bCode->AsString().isEmpty());
    }
}
