/*
 * Shows the bills as a tree with a quantity and an amount column for each stage, and colours the
 * cells by tree place, adding period and disagreement between stages. The constructor adds the
 * designed columns first and SetStageCount appends the stage pairs behind them; stagesDisagree
 * counts its columns from that order. The level commands let the data object change the expansion
 * inside a bulk bracket, after which the colour handler is set anew.
 */
#include "ui/pages/TPhaseCompareFrame.h"

#include "controls/adapters/TndGridTreeDBA.h"
#include "controls/grid/TKXGrid.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "measure/compare/TPhaseCompareData.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "ui/common/TreeGridBulk.h"
#include "ui/ledger/BillsRowColors.h"
#include "ui/panes/PaneSupport.h"

#include <QVBoxLayout>

namespace
{

// Serves both as the height of the header and as the offset between a grid row and its place in
// the tree.
constexpr int kFixedRows = 2;
constexpr Qt::Alignment L = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment C = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment R = Qt::AlignRight | Qt::AlignVCenter;
// Bills added in a later period than the viewed one.
constexpr TColor kAddedLater = billscolors::rgb(192, 192, 192);

QString quantityField(int stage)
{
    return QStringLiteral("Quantity%1").arg(stage);
}

QString totalPriceField(int stage)
{
    return QStringLiteral("TotalPrice%1").arg(stage);
}

// A missing record, a missing field and a null value all give 0, so callers cannot tell them from
// a stored 0.
int integerOf(const TndDataRecord* record, const char* field)
{
    const TndValue* value = record ? record->ValueByName(QLatin1String(field)) : nullptr;
    return value && !value->IsNull() ? value->AsInteger() : 0;
}

} // namespace

TPhaseCompareFrame::TPhaseCompareFrame(TProjectData& tender, TPhaseCompareData& data, QWidget* parent)
    : QWidget(parent)
    , m_tender(tender)
    , m_data(data)
    , m_zgPhaseCompare(new TKXGrid(this))
    , m_adapter(new TndGridTreeDBA(this))
{
    setObjectName(QStringLiteral("TPhaseCompareFrame"));
    TKXGrid& grid = *m_zgPhaseCompare;
    grid.setObjectName(QStringLiteral("zgPhaseCompare"));
    SetupPaneGrid(grid, kFixedRows);
    grid.SetOptions(grid.Options() | TGridOption::goRowSizing | TGridOption::goShowTreeLine);
    m_adapter->setObjectName(QStringLiteral("stdPhaseCompare"));
    m_adapter->SetExtendRowCount(0);
    m_adapter->SetOptions({});
    m_adapter->SetTreeOptions({});
    m_adapter->SetTopLevelBold(true);
    m_adapter->SetGrid(&grid);
    createColumns();
    // Stage 0 is the original report, hence the extra one: two audits give three stages, 0 to 2.
    // Without a connected period no stage columns are made and the count stays 0.
    if (m_tender.PhaseData().IsConnected())
        SetStageCount(m_tender.PhaseData().GetAuditCount() + 1);
    m_adapter->SetIDTree(m_data.Tree());
    m_adapter->SetAutoExpand(false);
    m_zgPhaseCompare->OnCellGetColor = colorEvent();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(&grid);
}

TPhaseCompareFrame::~TPhaseCompareFrame()
{
    // The handler captures this frame, and the grid and adapter are its children, which Qt
    // destroys only after this body has run. Cutting the links here happens while all of them
    // still exist.
    m_zgPhaseCompare->OnCellGetColor = nullptr;
    m_adapter->SetIDTree(nullptr);
    m_adapter->SetGrid(nullptr);
}

void TPhaseCompareFrame::createColumns()
{
    TndGridColumnList& columns = m_adapter->Columns();
    AddPaneColumns(columns,
        {
            { "Code", "项目节编号", 150, L, true },
            { "B_Code", "清单编号", 80, L, true },
            { "Name", "名称", 180, L, true },
            { "Units", "单位", 50, C, true },
        });
    columns.BeginUpdate();
    for (int i = 0; i < columns.Count(); ++i)
        columns.GetItem(i)->Title().SetCaptionAcrossRows(kFixedRows);
    columns.EndUpdate();
    m_adapter->SetTreeCellCol(m_adapter->FirstGridCol());
}

QString TPhaseCompareFrame::StageCaption(int stage)
{
    return stage == 0 ? QStringLiteral("原报") : QStringLiteral("%1 审").arg(stage);
}

void TPhaseCompareFrame::SetStageCount(int stageCount)
{
    TndGridColumnList& columns = m_adapter->Columns();
    columns.BeginUpdate();
    // The old columns are found by field name, so the designed ones stay. This loop needs the old
    // m_stageCount and must run before it is replaced: going from 3 stages to 2 deletes six
    // columns and then adds four new ones.
    for (int stage = 0; stage < m_stageCount; ++stage) {
        for (const QString& field : { quantityField(stage), totalPriceField(stage) }) {
            if (TndGridColumn* column = columns.FindColumn(field))
                columns.Delete(columns.IndexOf(column));
        }
    }
    m_stageCount = stageCount;
    for (int stage = 0; stage < stageCount; ++stage) {
        TndGridColumn* quantity = columns.Add();
        quantity->SetFieldName(quantityField(stage));
        // The part before the bar is the upper header row and spans both columns of the stage. The
        // amount's caption therefore starts with an empty upper part.
        quantity->Title().SetCaption(StageCaption(stage) + QStringLiteral("|数量"));
        quantity->Title().SetCaptionAcrossCols(QStringLiteral("2"));
        TndGridColumn* amount = columns.Add();
        amount->SetFieldName(totalPriceField(stage));
        amount->Title().SetCaption(QStringLiteral("|金额"));
        for (TndGridColumn* column : { quantity, amount }) {
            column->SetWidth(60);
            column->SetAlignment(R);
            column->SetReadOnly(true);
        }
    }
    columns.EndUpdate();
}

// ---- level commands ------------------------------------------------------------

void TPhaseCompareFrame::BeginBulkView()
{
    BeginBulkTreeView(*m_zgPhaseCompare, *m_adapter);
}

void TPhaseCompareFrame::EndBulkView()
{
    // A new handler is passed in because the bracket's start took the old one off.
    EndBulkTreeView(*m_zgPhaseCompare, *m_adapter, colorEvent());
    m_zgPhaseCompare->InvalidateGrid();
}

void TPhaseCompareFrame::ExpandToLevel(int level)
{
    // The guard lives until the function returns, so the expansion below runs wholly inside the
    // bracket.
    const BulkView bulk(*this);
    m_data.ExpandToLevel(level);
}

void TPhaseCompareFrame::ExpandToLeafXmj()
{
    const BulkView bulk(*this);
    m_data.ExpandToLeafXmj();
}

void TPhaseCompareFrame::ExpandChanged()
{
    const BulkView bulk(*this);
    m_data.ExpandChanged();
}

// ---- colours ---------------------------------------------------------------------

TKxCellGetColorEvent TPhaseCompareFrame::colorEvent()
{
    return [this](TKxGridModel*, const QPoint& coord, TColor& color) { zgPhaseCompareCellGetColor(coord, color); };
}

TndIDTreeNode* TPhaseCompareFrame::nodeAtRow(int row) const
{
    const TndIDTree* tree = m_data.Tree();
    // Grid row 2 is tree item 0, since the header rows are not part of the tree.
    return tree ? tree->GetItem(row - kFixedRows) : nullptr;
}

void TPhaseCompareFrame::zgPhaseCompareCellGetColor(const QPoint& coord, TColor& color)
{
    if (coord.x() < m_zgPhaseCompare->FixedColCount())
        return;
    const TndIDTreeNode* node = nodeAtRow(coord.y());
    const TndDataRecord* record = node ? node->GetRecord() : nullptr;
    if (!record)
        return;
    const TndValue* bCode = record->ValueByName(QStringLiteral("B_Code"));
    // The colour is handed from step to step and a later step may replace it, so disagreement,
    // tested last, wins over the others. A missing B_Code counts as an empty one.
    billscolors::ColorByTreePlace(node->GetParentID(), !bCode || bCode->AsString().isEmpty(), node->GetLevel(), color);
    billscolors::ColorByAddingPeriod(
        integerOf(record, "CreatePhaseID"), m_tender.PhaseIndex(), kAddedLater, kit::clInfoBk, color);
    // With one fixed column, the four designed ones and a single stage make 1 + 4 + 2 = 7 columns,
    // so there is something to compare only above that. Bills with children are left out.
    if (m_zgPhaseCompare->ColCount() > 7 && !node->GetHasChildren() && stagesDisagree(coord.y()))
        color = billscolors::kOverRange;
}

bool TPhaseCompareFrame::stagesDisagree(int row)
{
    TKXGrid& grid = *m_zgPhaseCompare;
    const int firstStageCol = grid.FixedColCount() + kDesignedColumns;
    // The quantities of consecutive stages, then their amounts.
    for (int offset = 0; offset < 2; ++offset) {
        // Columns of one kind lie two apart. With three stages starting at column 5, the
        // quantities compare 5 with 7 and 7 with 9, the amounts 6 with 8 and 8 with 10.
        for (int col = firstStageCol + offset; col + 2 < grid.ColCount(); col += 2) {
            // The shown texts are compared, not the values: a difference hidden by rounding does
            // not count, but an empty cell against a shown zero does.
            if (grid.GetDisplayTextAt(col, row) != grid.GetDisplayTextAt(col + 2, row))
                return true;
        }
    }
    return false;
}
