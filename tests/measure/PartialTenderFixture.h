#pragma once

// A program folder with the shipped files and the tender modules installed,
// generated tenders written as tender files, and exchange files that wrap
// them, for the tests of the partial opens, imports and report tables.

#include "tests/support/ScriptedInteraction.h"
#include "tools/TenderGenerator.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

class SqlDatabase;
class TProjectData;

class PartialTender : public testing::Test
{
protected:
    PartialTender();
    ~PartialTender() override;

    // The generated tender: 3 periods of 2 audit rounds, with payment items.
    static TenderSpec threePeriods(unsigned seed = 7);
    // Writes the tender's databases into a folder of the fixture, lets edit
    // change them (plain databases), then packs them into a tender file
    // under "我的项目" named simpleName; returns its path.
    QString writeTender(
        const QString& simpleName, const TenderSpec& spec, const std::function<void(const QString& folder)>& edit = {});
    // An exchange file holding Info.xml (naming fileName) and the tender file.
    QString writeExchangeFile(const QString& tenderFile, const QString& fileName = QStringLiteral("标段.mtf"));
    // The tender of "我的项目/<simpleName>" opened in full.
    std::unique_ptr<TProjectData> openFull(const QString& simpleName);

    ScriptedInteraction ui;
    QTemporaryDir scratch;
    GeneratedTender generated;
};

// Every row of a table of the database as one text, in ID order (the
// columns named, separated by "|").
QString tableText(
    SqlDatabase& db, const QString& table, const QString& columns, const QString& order = QStringLiteral("ID"));
