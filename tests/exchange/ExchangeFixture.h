#pragma once

// A program folder with the tender list of two parties: the contractor's
// folder holding tender "K1", a generated tender of three periods whose last
// period is the contractor's draft (AuditStatus 0), and the supervisor's
// empty folder. The tender modules are installed so that tenders open in
// full.

#include "project/manager/TTenderListRow.h"
#include "tests/support/ScriptedInteraction.h"
#include "tools/TenderGenerator.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>

class TProgramContext;
class TProjectData;
class TProjectManagerData;
class TndIDTreeNode;

class ExchangeParties : public testing::Test
{
protected:
    ExchangeParties();
    ~ExchangeParties() override;

    static TProjectManagerData& list();
    static TTenderListRow row(const TndIDTreeNode* node);
    static QString tenderFileOf(const TndIDTreeNode* node);
    // The tender of the node opened in full, as the tender list opens it.
    static std::unique_ptr<TProjectData> openFull(const TndIDTreeNode* node);
    // The contractor's submission of K1 written to GetExePath() + name.
    QString submitK1(const QString& name = QStringLiteral("K1.rmf"));
    // Every file under the program folder with its bytes' digest, for "nothing
    // changed" checks (the temporary folder left out).
    static QMap<QString, QByteArray> programFiles();

    ScriptedInteraction ui;
    std::unique_ptr<TProgramContext> context;
    TenderSpec spec;
    GeneratedTender generated;
    TndIDTreeNode* contractor = nullptr;
    TndIDTreeNode* supervisor = nullptr;
    TndIDTreeNode* k1 = nullptr;
};
