/*
 * Keeps the rows of one catalogue list and hands them out sorted and filtered at the time of
 * asking. The stored order stays that of Append(), so sort and filter can be switched without
 * losing anything.
 */
#include "reports/catalogue/TCatalogueList.h"

#include <algorithm>

bool TCatalogueList::Update(const TCatalogueRow& row)
{
    for (TCatalogueRow& existing : m_rows) {
        if (existing.ID == row.ID) {
            existing = row;
            return true;
        }
    }
    return false;
}

QList<TCatalogueRow> TCatalogueList::AllRows() const
{
    QList<TCatalogueRow> rows = m_rows;
    if (m_sorted) {
        // Stable, so rows with the same category and version keep the order they were appended in.
        std::stable_sort(rows.begin(), rows.end(), [](const TCatalogueRow& a, const TCatalogueRow& b) {
            if (a.Category != b.Category)
                return a.Category < b.Category;
            return a.NewestVer > b.NewestVer;
        });
    }
    return rows;
}

QList<TCatalogueRow> TCatalogueList::Rows() const
{
    QList<TCatalogueRow> rows;
    for (const TCatalogueRow& row : AllRows()) {
        if (m_filterColumn == FilterColumn::Category && row.Category != m_filterValue)
            continue;
        if (m_filterColumn == FilterColumn::State && row.State != m_filterValue)
            continue;
        rows.append(row);
    }
    return rows;
}

// The pointer goes into m_rows and is good only until the list is next changed.
const TCatalogueRow* TCatalogueList::Find(int id) const
{
    for (const TCatalogueRow& row : m_rows) {
        if (row.ID == id)
            return &row;
    }
    return nullptr;
}

void TCatalogueList::SetFilter(FilterColumn column, const QString& value)
{
    m_filterColumn = column;
    m_filterValue = value;
}

QString TCatalogueList::StateOf(const QString& localVer, const QString& newestVer)
{
    // Tested first, since two empty versions would otherwise compare as equal and count as
    // downloaded.
    if (localVer.isEmpty())
        return QStringLiteral("下载");
    if (localVer.compare(newestVer, Qt::CaseInsensitive) == 0)
        return QStringLiteral("已下载");
    return QStringLiteral("更新");
}
