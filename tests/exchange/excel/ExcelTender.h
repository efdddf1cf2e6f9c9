#pragma once

// A program folder with the shipped empty database and ledger template, the
// tender modules installed, and a new tender opened (its ledger is the
// template), for the tests of the Excel imports and exports.

#include "tests/support/ScriptedInteraction.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class TBillsData;
class TBillsRecord;
class TProjectData;

class ExcelTender : public testing::Test
{
protected:
    ExcelTender();
    ~ExcelTender() override;

    TBillsData& bills() const;
    // The bill with that ID; a missing one is a test failure.
    TBillsRecord& bill(int id) const;
    // The first bill with that B_Code (or Name when code is empty); nullptr
    // when none.
    TBillsRecord* billByCode(const QString& bCode) const;
    // Every bill as "ID|ParentID|Code|B_Code|Name" in record order.
    QStringList ledgerRows() const;
    // Every bill with every value of its record, in the order of their IDs:
    // the whole ledger, as a refused import must leave it.
    QStringList wholeLedger() const;
    // Saves the tender, closes it and opens it again from its file.
    void saveAndReopen();
    QString file(const QString& name) const { return scratch.filePath(name); }

    ScriptedInteraction ui;
    QTemporaryDir scratch;
    std::unique_ptr<TProjectData> tender;
};
