#pragma once

// Small tenders of "我的项目" with ledgers written row by row, listed under
// IDs 1.., and a memory-report manager that reads them: the tests of the
// reports that span several tenders.

#include "reports/TMemoryReportManager.h"
#include "tests/support/DataSetCells.h"
#include "tests/support/ScriptedInteraction.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

class TProjectData;
class TndDataSet;

// One ledger row: ID, parent, code, bill code, name, units, price, quantity,
// and the accumulated contract and change (quantity) measurement.
struct LedgerRow {
    int id;
    int parent;
    const char* code;
    const char* bCode;
    const char* name;
    const char* units;
    double price = 0;
    double quantity = 0;
    double dealQuantity = 0;
    double qcQuantity = 0;
    QVariantMap extra = {}; // further columns of Bills
};

class MultiTender : public testing::Test
{
protected:
    MultiTender();
    ~MultiTender() override;

    // Writes "<id>.qmt" with these ledger rows (in tree order) and the
    // further statements run on its Main.dat, and lists it under the ID and
    // name.
    void addTender(int id, const QString& name, const QList<LedgerRow>& rows, const QStringList& sql = {});
    // The same with one measurement period of one audit round; the stage
    // tables start empty and phaseSql runs on the period's database.
    void addMeasuredTender(
        int id, const QString& name, const QList<LedgerRow>& rows, const QStringList& sql, const QStringList& phaseSql);
    // The selection of these tender-list IDs, in order.
    QList<const TSelectProject*> select(const QList<int>& ids);

    ScriptedInteraction ui;
    QTemporaryDir scratch;
    TMemoryReportManager manager;
    QMap<int, TTenderListRecord> records;
    // Tenders "open in the program" by ID.
    QMap<int, TProjectData*> openTenders;
    // The working folders of the tenders opened for a request.
    QStringList lightFolders;

private:
    void writeTender(int id, const QString& name, const QList<LedgerRow>& rows, const QStringList& sql, int periods,
        const QStringList& phaseSql);
    std::vector<std::unique_ptr<TSelectProject>> m_entries;
};
