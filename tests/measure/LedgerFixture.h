#pragma once

#include "measure/ledger/ILedgerOwner.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TBillsData.h"
#include "platform/SqlDatabase.h"
#include "project/tender/TProjectData.h"
#include "tests/support/ScriptedInteraction.h"

#include <QString>
#include <QVariant>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

class TBillsRecord;

// A tender as the ledger modules see it; every answer is set by the test.
class FakeLedgerOwner : public ILedgerOwner
{
public:
    RoundingDigits digits;
    int phaseCount = 0;
    int openPhase = 0;
    bool unlocked = false;
    int gatherSelect = 0;
    IBillsStageLink* stage = nullptr;

    RoundingDigits LedgerDigits() const override { return digits; }
    int PhaseCount() const override { return phaseCount; }
    int OpenPhaseNumber() const override { return openPhase; }
    bool Unlocked() const override { return unlocked; }
    int GatherZJJLSelect() const override { return gatherSelect; }
    IBillsStageLink* StageLink() const override { return stage; }
};

// Records the bills whose stage records were dropped; its round is
// read-only as the test says.
class RecordingStageLink : public IBillsStageLink
{
public:
    std::vector<int> deleted;
    bool readOnly = false;
    void DeleteBillsRecord(int billsID) override { deleted.push_back(billsID); }
    bool ShowsReadOnlyRound() const override { return readOnly; }
};

// Rows of the table Bills written before the modules open: each node is
// appended as the last child of its parent, and the sibling links follow.
class LedgerRows
{
public:
    LedgerRows& add(int id, int parentId, const QString& code, const QString& bCode, const QString& name = QString());
    // Sets a further column of the row last added, or of the row with id.
    LedgerRows& with(const char* column, const QVariant& value);
    LedgerRows& set(int id, const char* column, const QVariant& value);
    void write(SqlDatabase& db) const;

private:
    struct Row {
        int id;
        int parentId;
        std::map<QString, QVariant> columns;
    };
    std::vector<Row> m_rows;
};

// One tender's ledger: a main database in memory with the program's tables,
// the bills and compile modules over it, and helpers that edit cells as the
// grid does.
class LedgerTender
{
public:
    explicit LedgerTender(RoundingDigits digits = {});
    ~LedgerTender();

    FakeLedgerOwner owner;
    SqlDatabase db;
    std::unique_ptr<TBillsData> bills;
    std::unique_ptr<TBillsCompileData> compile;

    // Writes the rows, then opens the bills module and the compile view.
    void open(const LedgerRows& rows);
    // Closes both modules and opens them again on the same database.
    void reopen();

    TBillsRecord& record(int id) const;
    int rowOf(int id) const;
    int columnOf(const char* field) const;
    // Types the text into a cell of the compile view.
    void type(int id, const char* field, const QString& text);
    QString display(int id, const char* field) const;
    QString editText(int id, const char* field) const;
    // A column of the record: as a float, a text, a variant.
    double number(int id, const char* field) const;
    QString text(int id, const char* field) const;
    QVariant variant(int id, const char* field) const;
    // Sets a column directly, without the view's rules.
    void set(int id, const char* field, const QVariant& value);
};

// The ledger most rule tests share (IDs; codes in brackets):
//   1 chapter [1]
//     100 work-breakdown item [1-1]
//       101 bill [101-1]  Price 10, OrgQuantity 2 → OrgTotalPrice 20
//       102 bill [101-2]  OrgTotalPrice 500 typed (CalcType 1)
//       103 bill [101-3]  Price 5, LockedInfo
//       104 bill [101-4]  Price 3, measured (AddDealTotalPrice and AddGatherTotalPrice 50)
//       105 bill [101-5]  IsMeasureAdd
//     110 work-breakdown item [1-2] without children
//   7 chapter [7]
//     54 material adjustment [7-1]
//       120 bill [5401]
LedgerRows standardLedger();

// A new, empty tender file under "我的项目" as the tender list makes one, and
// the template workbook in the program folder: opened, the tender gets the
// ledger template.
TTenderListRecord newTenderFile(const QString& simpleName);

// Sets the ledger modules as every tender's for as long as it lives.
class InstalledLedger
{
public:
    InstalledLedger();
    ~InstalledLedger();
};
