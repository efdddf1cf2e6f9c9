/*
 * Keeps one record per column holding the visibility the user wants; changes are made to the
 * records first and reach the columns only through Apply.
 */
#include "ui/measure/TColVisibleManager.h"

#include "controls/adapters/TndGridColumn.h"

TColVisible::TColVisible(TndGridColumn* column)
    : m_column(column)
    , m_userVisible(column->Visible())
{
    bool ok = false;
    const int span = column->Title().CaptionAcrossCols().toInt(&ok);
    m_span = ok ? span : 1;
}

void TColVisible::Apply()
{
    m_column->SetVisible(m_userVisible);
}

void TColVisibleManager::build(const std::vector<TndGridColumn*>& columns)
{
    m_items.clear();
    for (TndGridColumn* column : columns)
        m_items.push_back(CreateColVisible(column));
}

std::unique_ptr<TColVisible> TColVisibleManager::CreateColVisible(TndGridColumn* column)
{
    return std::make_unique<TColVisible>(column);
}

void TColVisibleManager::SetUserVisible(bool visible, int first, int last)
{
    for (int i = std::max(first, 0); i <= last && i < Count(); ++i) {
        TColVisible* item = Item(i);
        if (item->Column()->Title().Caption().startsWith(QLatin1Char('|')))
            continue;
        // A group's first column carries the rest with it: at index 8 with span 2, records 8 and 9
        // are set, even if last is 8. A span below 1 still covers the column itself.
        for (int j = i; j < i + std::max(item->Span(), 1) && j < Count(); ++j)
            Item(j)->SetUserVisible(visible);
    }
    Apply();
}

void TColVisibleManager::Apply()
{
    for (int i = 0; i < Count(); ++i)
        Item(i)->Apply();
}
