/*
 * Stands in for a database table, so that data set code can be tested without one: a test fills
 * columns and rows, lets the data set open, edit and save, then compares the recorded lines.
 * SetDataSet stores the link that Load, Save and FetchFieldDef use without a null check, so a data
 * set must be bound first. Save walks the deletions before the changes and publishes its lines as
 * the very last step.
 */
#pragma once

#include "dataset/IndProvider.h"
#include "dataset/TndDataSet.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

// A provider over rows held in memory. Load fills the data set from the rows;
// Save records one line per written record ("INSERT 3", "UPDATE 3 Name,Qty",
// "DELETE 3", by the value of the first field) into a transaction that is
// committed to `written` only when the whole save succeeds. failOnStatement
// makes the n-th statement of the next save throw (1-based; 0 = never).
class FakeProvider : public IndProvider
{
public:
    struct Column {
        QString name;
        TndFieldType type;
        int size = 0;
    };

    std::vector<Column> columns;
    std::vector<QVariantList> rows;
    QStringList written; // committed statements, in order
    int saveCalls = 0;
    int loadCalls = 0;
    int failOnStatement = 0;
    bool loadResult = true;
    QString filter;
    TndSaveResult result = TndSaveResult::Written;

    // Tells a data set that is still linked that its provider is going away, so it is not left
    // with a dangling pointer. After ClearDataSet the link is null and nothing is called.
    ~FakeProvider() override
    {
        if (m_dataSet)
            m_dataSet->ProviderDestroyed();
    }

    TndDataSet* dataSet() const { return m_dataSet; }

    void ClearDataSet() override { m_dataSet = nullptr; }
    void SetDataSet(TndDataSet* dataSet) override { m_dataSet = dataSet; }
    void GetFieldNames(QStringList& list) override
    {
        list.clear();
        for (const Column& c : columns)
            list << c.name;
    }
    void SetFilter(const QString& text) override { filter = text; }
    void FetchFieldDef(const QString& fieldName) override
    {
        TndField* field = m_dataSet->FindField(fieldName);
        for (const Column& c : columns) {
            // The letter case of the request does not matter, and the field takes over the
            // column's spelling: "code" becomes "Code". A name without a column leaves the field
            // as it was.
            if (field && c.name.compare(fieldName, Qt::CaseInsensitive) == 0) {
                field->SetFieldName(c.name);
                field->SetDataType(c.type);
                if (c.size > 0)
                    field->SetDataSize(c.size);
            }
        }
    }

    TndSaveResult Save() override
    {
        ++saveCalls;
        m_dataSet->CheckActive();
        QStringList transaction;
        int statement = 0;
        const auto run = [&](const QString& text) {
            if (++statement == failOnStatement) {
                // Reset before the throw, so that the next Save of the same changes can succeed.
                failOnStatement = 0;
                throw EQmError(QStringLiteral("statement rejected"), text);
            }
            transaction << text;
        };
        // Deletes and updates name the row by its stored first value: a record loaded with ID 3
        // and edited to 30 still gives "UPDATE 3". An insert has no stored row, so it uses the
        // current value.
        for (const auto& record : m_dataSet->DeletedRecords())
            run(QStringLiteral("DELETE %1").arg(record->Values(0)->StoredValue().toString()));
        for (TndDataRecord* record : m_dataSet->ChangedRecords()) {
            QStringList names;
            for (const TndValue* value : record->AssignedValues())
                names << value->FieldName();
            if (record->IsNew())
                run(QStringLiteral("INSERT %1 %2").arg(record->Values(0)->AsString(), names.join(QLatin1Char(','))));
            else
                run(QStringLiteral("UPDATE %1 %2")
                        .arg(record->Values(0)->StoredValue().toString(), names.join(QLatin1Char(','))));
        }
        if (result == TndSaveResult::Written)
            written << transaction;
        return result;
    }

    bool Load() override
    {
        ++loadCalls;
        // Fields defined beforehand are kept. The rows are then assigned by position, so those
        // fields must stand in the order of the row values.
        if (m_dataSet->FieldCount() == 0) {
            for (const Column& c : columns) {
                TndField* field = m_dataSet->Fields().Add();
                field->SetFieldName(c.name);
                field->SetDataType(c.type);
                if (c.size > 0)
                    field->SetDataSize(c.size);
            }
        }
        for (const QVariantList& row : rows) {
            TndDataRecord* record = m_dataSet->AddRecord(false);
            for (int i = 0; i < row.size(); ++i)
                record->LoadFieldValue(i, row[i]);
            record->MarkStored();
        }
        // A false loadResult is reported only after the rows have been added.
        return loadResult;
    }

private:
    TndDataSet* m_dataSet = nullptr;
};
