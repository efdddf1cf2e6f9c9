/*
 * Gives view tests two data sets in memory, items and units, and a listener that turns a view's
 * calls into lines of text. The constructor fills the providers, opens the data sets on them and
 * adds the indexes to items. A test then passes its view to openSorted, acts on it, and compares
 * the row order through codes() or the calls through listener.log.
 */
#pragma once

#include "dataset/IndDataViewListener.h"
#include "dataset/TndDataView.h"
#include "dataset/TndIndex.h"
#include "platform/DayNumber.h"
#include "tests/dataset/FakeProvider.h"

#include <QStringList>
#include <gtest/gtest.h>

// Writes down what a view tells it: "active", "refresh", "row 3", "goto 0",
// "invalidate UnitName", "clear".
class ListenerLog final : public IndDataViewListener
{
public:
    QStringList log;

    void ClearDataView() override { log << QStringLiteral("clear"); }
    void ActiveChanged() override { log << QStringLiteral("active"); }
    void RefreshGrid() override { log << QStringLiteral("refresh"); }
    void RecordChanged(int row) override { log << QStringLiteral("row %1").arg(row); }
    void InvalidateColumn(const QString& fieldName) override { log << QStringLiteral("invalidate ") + fieldName; }
    // Logs the request without moving: the row that GetCurRecordIndex returns changes through
    // SetCurRecordIndex alone, and is -1 until then.
    void GotoRecord(int row) override { log << QStringLiteral("goto %1").arg(row); }
    int GetCurRecordIndex() override { return m_row; }
    void SetCurRecordIndex(int row) override { m_row = row; }

private:
    int m_row = -1;
};

// Items of bills: ID, BillsID, Code, Name, Price (Float), Amount (Currency),
// Day (DateTime), UnitID; five rows with codes B D A C E, an index on Code and
// one on BillsID;Code. Units: ID, Name.
class ViewFixture : public testing::Test
{
protected:
    ViewFixture()
    {
        provider.columns = {
            { QStringLiteral("ID"), TndFieldType::Integer },
            { QStringLiteral("BillsID"), TndFieldType::Integer },
            { QStringLiteral("Code"), TndFieldType::String, 20 },
            { QStringLiteral("Name"), TndFieldType::String, 20 },
            { QStringLiteral("Price"), TndFieldType::Float },
            { QStringLiteral("Amount"), TndFieldType::Currency },
            { QStringLiteral("Day"), TndFieldType::DateTime },
            { QStringLiteral("UnitID"), TndFieldType::Integer },
        };
        // A default QVariant is null, which gives the drill row an empty Day.
        const QVariant null;
        const QVariant day(toDayNumber(QDate(2024, 3, 5)));
        // The codes are stored out of order, so sorting by Code is visible: A B C D E are the IDs
        // 3 1 4 2 5. Sorting by BillsID and then Code gives B D A C E, the same as the stored
        // order. UnitID 9 of the anchor has no row in units, for lookups that find nothing.
        provider.rows = {
            { 1, 10, "B", "bolt", 3.5, 12.5, day, 1 },
            { 2, 10, "D", "drill", 2.0, 1234.5, null, 2 },
            { 3, 20, "A", "anchor", 150.0, 0.0, day, 9 },
            { 4, 20, "C", "cable", 50.0, 7.0, day, 1 },
            { 5, 30, "E", "epoxy", 120.0, 8.0, day, 2 },
        };
        items.SetProvider(&provider);
        items.Open();
        items.AddIndex(QStringLiteral("idxCode"), QStringLiteral("Code"));
        items.AddIndex(QStringLiteral("idxBills"), QStringLiteral("BillsID;Code"));

        unitProvider.columns = {
            { QStringLiteral("ID"), TndFieldType::Integer },
            { QStringLiteral("Name"), TndFieldType::String, 20 },
        };
        unitProvider.rows = { { 1, "pcs" }, { 2, "m" } };
        units.SetProvider(&unitProvider);
        units.Open();
    }

    // The view's codes in row order.
    static QString codes(const TndDataView& view)
    {
        QStringList list;
        for (int row = 0; row < view.RecordCount(); ++row)
            list << view.Records(row)->ValueByName(QStringLiteral("Code"))->AsString();
        return list.join(QLatin1Char(' '));
    }

    // Searches the data set itself, not a view, so a record is found whatever a view shows. The
    // first match wins, and an unknown code gives null, which setCode would dereference.
    TndDataRecord* itemWithCode(const QString& code) const
    {
        for (int i = 0; i < items.RecordCount(); ++i) {
            if (items.Records(i)->ValueByName(QStringLiteral("Code"))->AsString() == code)
                return items.Records(i);
        }
        return nullptr;
    }

    static void setCode(TndDataRecord* record, const QString& code)
    {
        record->ValueByName(QStringLiteral("Code"))->SetAsString(code);
    }

    // Opens a view over the items in the order of the index.
    void openSorted(TndDataView& view, const QString& indexName = QStringLiteral("idxCode"))
    {
        // The listener joins before Open, so whatever opening reports lands in the log; clearing
        // it last leaves a test with just the calls its own actions cause.
        view.SetDataSet(&items);
        view.SetIndexName(indexName);
        view.AddListener(&listener);
        view.Open();
        listener.log.clear();
    }

    // Members are destroyed in reverse order, so each data set goes before the provider whose
    // address it was given. Keep a provider declared above its data set.
    FakeProvider provider;
    TndDataSet items { QStringLiteral("nddItems") };
    FakeProvider unitProvider;
    TndDataSet units { QStringLiteral("nddUnits") };
    ListenerLog listener;
};
