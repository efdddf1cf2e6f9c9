#pragma once

#include <QList>
#include <QString>

// One row of a catalogue list: a template as the lists show it.
struct TCatalogueRow {
    int ID = 0;
    QString Category;
    QString Name; // the file name with ".srt"
    QString LocalVer;
    QString State; // "下载", "已下载" or "更新"
    QString History; // "查看"
    QString NewestVer;
};

// A list of the catalogue (local templates, online library, custom
// templates) with an optional filter on one column.
class TCatalogueList
{
public:
    enum class FilterColumn { None, Category, State };

    void Clear() { m_rows.clear(); }
    void Append(const TCatalogueRow& row) { m_rows.append(row); }
    // Replaces the row of row.ID; false when the list has none.
    bool Update(const TCatalogueRow& row);
    // Every row in the list's order (by category, newest version first when
    // sorted), the filter aside.
    QList<TCatalogueRow> AllRows() const;
    // The rows the filter lets through.
    QList<TCatalogueRow> Rows() const;
    const TCatalogueRow* Find(int id) const;
    bool IsEmpty() const { return m_rows.isEmpty(); }

    void SetFilter(FilterColumn column, const QString& value);
    void ClearFilter() { SetFilter(FilterColumn::None, {}); }
    // Lists by category, newest version first.
    void SetSortedByCategory(bool sorted) { m_sorted = sorted; }

    // "下载" with no local version, "已下载" when it equals the newest one
    // (letter case aside), "更新" otherwise.
    static QString StateOf(const QString& localVer, const QString& newestVer);

private:
    QList<TCatalogueRow> m_rows;
    FilterColumn m_filterColumn = FilterColumn::None;
    QString m_filterValue;
    bool m_sorted = false;
};
