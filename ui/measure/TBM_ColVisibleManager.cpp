/*
 * Shows and hides the measurement grid's columns. A setter picks columns by field name and stores
 * its switch in their items; the manager's Apply then works out each column's visibility and moves
 * the tree column when the number of visible columns up to it has changed. The tree column's
 * position at construction is the reference for that count.
 */
#include "ui/measure/TBM_ColVisibleManager.h"

#include "controls/adapters/TndGridTreeDBA.h"
#include "controls/grid/TKXGrid.h"

void TBM_ColVisible::Apply()
{
    bool visible = UserVisible();
    for (bool on : m_switches)
        visible = visible && on;
    Column()->SetVisible(visible);
}

TBM_ColVisibleManager::TBM_ColVisibleManager(TndGridTreeDBA& adapter)
    : m_adapter(adapter)
    , m_treeCellCol(adapter.TreeCellCol())
    , m_fixedCols(adapter.Grid() ? adapter.Grid()->FixedColCount() : 1)
{
    std::vector<TndGridColumn*> columns;
    for (int i = 0; i < adapter.Columns().Count(); ++i)
        columns.push_back(adapter.Columns().GetItem(i));
    // Called here rather than from the base constructor, where a virtual call could not yet reach
    // this class's CreateColVisible.
    build(columns);
}

std::unique_ptr<TColVisible> TBM_ColVisibleManager::CreateColVisible(TndGridColumn* column)
{
    return std::make_unique<TBM_ColVisible>(column);
}

void TBM_ColVisibleManager::setSwitch(
    TBM_ColVisible::Switch which, bool on, const std::function<bool(const QString&)>& matches)
{
    for (int i = 0; i < Count(); ++i) {
        // The cast relies on CreateColVisible making no other kind of item.
        auto* item = static_cast<TBM_ColVisible*>(Item(i));
        if (matches(item->Column()->FieldName()))
            item->SetSwitch(which, on);
    }
    Apply();
}

void TBM_ColVisibleManager::SetPriceChangeVisible(bool visible)
{
    setSwitch(TBM_ColVisible::PriceChange, visible, [](const QString& field) {
        return field == QLatin1String("NewPrice") || field.startsWith(QLatin1String("CurPc"))
            || field.startsWith(QLatin1String("EndPc")) || field.startsWith(QLatin1String("AddPc"));
    });
}

void TBM_ColVisibleManager::SetBGLCodeVisible(bool visible)
{
    // The change headings span their change-order column only while it shows.
    for (int i = 0; i < Count(); ++i) {
        TndGridColumn* column = Item(i)->Column();
        if (column->FieldName() == QLatin1String("CurQcQuantity")
            || column->FieldName() == QLatin1String("CurPcQuantity"))
            column->Title().SetCaptionAcrossCols(visible ? QStringLiteral("3") : QStringLiteral("2"));
    }
    // The search starts at index 1, so the text must follow some prefix: "QcBGLCode" matches, a
    // field that begins with "BGLCode" does not.
    setSwitch(TBM_ColVisible::BGLCode, visible,
        [](const QString& field) { return field.indexOf(QLatin1String("BGLCode"), 1) > 0; });
}

void TBM_ColVisibleManager::SetAliasVisible(bool visible)
{
    setSwitch(TBM_ColVisible::Alias, visible,
        [](const QString& field) { return field.compare(QLatin1String("Alias"), Qt::CaseInsensitive) == 0; });
}

void TBM_ColVisibleManager::SetDgnVisible(bool visible)
{
    setSwitch(
        TBM_ColVisible::Dgn, visible, [](const QString& field) { return field.indexOf(QLatin1String("Dgn"), 1) > 0; });
}

void TBM_ColVisibleManager::SetApprovalCodeVisible(bool visible)
{
    setSwitch(TBM_ColVisible::ApprovalCode, visible,
        [](const QString& field) { return field == QLatin1String("ApprovalCode"); });
}

void TBM_ColVisibleManager::SetGatherZJJLVisible(bool visible)
{
    setSwitch(TBM_ColVisible::GatherZJJL, visible,
        [](const QString& field) { return field == QLatin1String("IsGatherZJJL"); });
}

void TBM_ColVisibleManager::Apply()
{
    TndGridColumnList& columns = m_adapter.Columns();
    columns.BeginUpdate();
    TColVisibleManager::Apply();
    columns.EndUpdate();
    // The tree lines stay on the column they were made for.
    int count = 0;
    // Both positions include the fixed columns. With the tree column at 3 and one fixed column,
    // items 0 to 2 are counted. If one of them is hidden the count is 2, and 2 + 1 differs from 3
    // + 1, so the tree column moves to 2 + 1 - 1 = 2.
    for (int i = 0; i < m_treeCellCol - m_fixedCols + 1 && i < Count(); ++i)
        count += Item(i)->Column()->Visible() ? 1 : 0;
    if (count + m_fixedCols == m_adapter.TreeCellCol() + 1)
        return;
    TKXGrid* grid = m_adapter.Grid();
    if (grid)
        grid->BeginUpdate();
    m_adapter.SetTreeCellCol(count + m_fixedCols - 1);
    m_adapter.ApplyColumns();
    if (grid)
        grid->EndUpdate();
}
