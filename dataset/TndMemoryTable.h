#pragma once

#include "dataset/TndFieldDefs.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>

class TndDataRecord;
class TndDataSet;
class TndDataView;
class TndMemoryProvider;
class TndRowWriter;
class TndValue;

// A table held in memory and filled by code (report work tables, gather
// results, the partition's lists): a data set with fixed fields over a memory
// provider of the same name, opened and empty from the start, and, when a view
// name is given, a view over it for the grids. Nothing is ever saved.
class TndMemoryTable
{
public:
    // The view is bound to the data set but not opened: its owner opens it
    // once its handlers are set.
    TndMemoryTable(const QString& name, std::span<const TndFieldDef> fields, const QString& viewName = {});
    TndMemoryTable(const QString& name, std::initializer_list<TndFieldDef> fields, const QString& viewName = {})
        : TndMemoryTable(name, std::span<const TndFieldDef>(fields.begin(), fields.size()), viewName)
    {
    }
    ~TndMemoryTable();
    TndMemoryTable(const TndMemoryTable&) = delete;
    TndMemoryTable& operator=(const TndMemoryTable&) = delete;

    TndDataSet& DataSet() const { return *m_dataSet; }
    // The view; only for a table made with a view name.
    TndDataView& View() const { return *m_view; }

    // Empty and open, with the filter text and switch given (off unless
    // asked). A data set takes its filter when it opens, so the filter is set
    // here, before the rows are written.
    void Reset(const QString& filter = {}, bool filtered = false);
    // Runs fill with the table in update and its controls disabled: indexes
    // and views are brought up to date once, at the end. When fill fails the
    // table is left empty (open, its filter kept), so that nothing is shown or
    // drawn from part of the data, and the error goes on.
    void Fill(const std::function<void()>& fill);
    // Fill on the emptied table; the views are told once, at the end.
    void Refill(const std::function<void()>& fill);

    // A new row, its values set afterwards (EQmError when the data set
    // refuses it).
    TndDataRecord* Append();
    // A new row inside its edit bracket: set writes its values, then the row
    // is committed (also when set raises).
    void Append(const std::function<void(TndRowWriter&)>& set);

    // The ";"-separated fields the rows are ordered by (empty for none); an
    // index of that name is kept on the data set for searches.
    const QString& IndexFieldNames() const { return m_indexFieldNames; }
    void SetIndexFieldNames(const QString& fieldNames);

    const QString& Filter() const;
    bool Filtered() const;

    // The position of a field by the text of its name (as the data set finds
    // it, in any letter case); EQmError naming the field and the table when
    // the table has none.
    int FieldIndex(QByteArrayView name) const;
    // The value of a row of the table by field name (EQmError as above).
    TndValue* Value(const TndDataRecord* row, QByteArrayView field) const;
    // Writes into a row by field position.
    static void SetFloat(TndDataRecord* row, int field, double value);
    static void SetInt(TndDataRecord* row, int field, int value);
    static void SetText(TndDataRecord* row, int field, const QString& value);
    static void SetBool(TndDataRecord* row, int field, bool value);

private:
    std::unique_ptr<TndMemoryProvider> m_provider;
    std::unique_ptr<TndDataSet> m_dataSet;
    std::unique_ptr<TndDataView> m_view;
    QString m_indexFieldNames;
    // Field positions by the address each name came at, checked against the
    // text it had then: the writers ask with the same literals row after
    // row, and a buffer that now holds another name is looked up afresh.
    struct NameAt {
        QByteArray text;
        int index;
    };
    mutable QHash<const char*, NameAt> m_namesAt;
};

// Writes one row of a memory table by field name.
class TndRowWriter
{
public:
    TndRowWriter(const TndMemoryTable& table, TndDataRecord* row)
        : m_table(table)
        , m_row(row)
    {
    }
    TndDataRecord* Row() const { return m_row; }

    void Float(QByteArrayView field, double value)
    {
        TndMemoryTable::SetFloat(m_row, m_table.FieldIndex(field), value);
    }
    void Int(QByteArrayView field, int value) { TndMemoryTable::SetInt(m_row, m_table.FieldIndex(field), value); }
    void Text(QByteArrayView field, const QString& value)
    {
        TndMemoryTable::SetText(m_row, m_table.FieldIndex(field), value);
    }
    void Bool(QByteArrayView field, bool value) { TndMemoryTable::SetBool(m_row, m_table.FieldIndex(field), value); }

private:
    const TndMemoryTable& m_table;
    TndDataRecord* m_row;
};
