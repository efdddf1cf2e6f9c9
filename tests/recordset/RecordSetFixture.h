#pragma once

// Small tables of a database in a temporary folder, and record sets over
// them that record what their events and links report.

#include "dataset/recordset/TRecordField.h"
#include "dataset/recordset/TRecordSet.h"
#include "dataset/recordset/TRecordSetLink.h"
#include "platform/SqlDatabase.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A database with the tables
//   Orders (ID key, Code text(20), Name text(50), Total double)
//   Lines (ID key, OrderID integer, Code text(20), Qty double)
//   Signers (PhaseID + StageID key, Company text(50), Locked bit)
// filled with a few rows each.
class RecordSetDatabase
{
public:
    RecordSetDatabase();

    // The rows of a table as "col=value" texts joined by "|", one per row in
    // key order, read straight from the database.
    QStringList rows(const QString& table) const;
    // How many rows the statements since the last call wrote.
    int writesSince();

    QTemporaryDir dir;
    SqlDatabase db;

private:
    int m_lastTotal = 0;
};

// Writes every event of a record set into a list, as "Name" or
// "Name:state", where state is the record set's state at that moment.
void recordEvents(TRecordSet& set, QStringList& log);

// A link that counts what it hears.
class CountingLink final : public TRecordSetLink
{
public:
    int active = 0;
    int changed = 0;
    QStringList fields;

protected:
    void ActiveChanged() override { ++active; }
    void DataSetChanged() override { ++changed; }
    void RecordChanged(TRecordField* field) override
    {
        fields.append(field ? field->FieldName() : QStringLiteral("*"));
    }
};

// The values of one field over every record of the set, in cursor order,
// leaving the cursor where it was.
QStringList columnOf(TRecordSet& set, const QString& field);
