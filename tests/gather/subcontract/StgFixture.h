#pragma once

// Small tenders for the sub-contract gather: a ledger written row by row
// (codes, names, units of our choosing) and the contract and quantity-change
// measure of its last period, placed in the tender list of a fresh program
// folder with the tender modules installed.

#include "tests/support/ScriptedInteraction.h"

#include <QList>
#include <QString>
#include <gtest/gtest.h>
#include <memory>

class TProgramContext;
class TProjectData;

struct StgBill {
    int id = 0;
    int parentId = -1;
    QString code;
    QString bCode;
    QString name;
    QString units;
    double price = 0;
};

struct StgMeasure {
    int billsId = 0;
    double deal = 0;
    double qc = 0;
    QString qcCodes;
    QString qcNums;
    double dealAmount = 0; // the contract amount as the tender stored it
    double qcAmount = 0; // the quantity-change amount likewise
};

// Writes a tender file: the bills in the given order (each parent before its
// children; siblings keep their order) and, with periods > 0, the measures
// in the Refer table of the last period.
void WriteStgTender(
    const QString& file, const QList<StgBill>& bills, const QList<StgMeasure>& measures, int periods = 1);

class StgFixture : public testing::Test
{
protected:
    StgFixture();
    ~StgFixture() override;

    // A tender of the tender list (top level) holding these bills; its ID.
    int AddTender(
        const QString& name, const QList<StgBill>& bills, const QList<StgMeasure>& measures = {}, int periods = 1);
    // A folder of the tender list; its ID.
    int AddFolder(const QString& name);
    // The base file (".sbf") of a listed tender under the program folder.
    QString ExportBase(int id, const QString& name = QStringLiteral("总包.sbf"));
    // The listed tender opened as the tender list opens it.
    std::unique_ptr<TProjectData> OpenListed(int id);

    ScriptedInteraction ui;
    std::unique_ptr<TProgramContext> context;
};
