/*
 * Checks how TPhaseProperties keeps the PhaseProperty table and its own cached values in step. The
 * tests load an object on the fixture's database, then compare its getters with the raw rows.
 * Setters change both the cache and the table at once, while rows written by anyone else stay
 * unseen until Reload.
 */
#include "project/properties/TPhaseProperties.h"

#include "platform/SqlDatabase.h"
#include "tests/project/PropertyFixtures.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"

#include <gtest/gtest.h>

namespace
{

class TPhasePropertiesTest : public testing::Test
{
protected:
    ScriptedInteraction ui;
    SqlDatabase db = makePhaseDatabase();
};

} // namespace

TEST_F(TPhasePropertiesTest, ANewPeriodReadsTheDefaults)
{
    TPhaseProperties props(db);
    props.Load();
    EXPECT_FALSE(props.FinalAudit());
    EXPECT_EQ(props.AuditCount(), 0);
    EXPECT_EQ(props.GetZJJLPreText(), QString());
    EXPECT_EQ(props.GetZJJLType(), 0);
    EXPECT_EQ(props.GetZjjlVersion(), 0);
}

TEST_F(TPhasePropertiesTest, SettersWriteAtOnceAndSurviveAReload)
{
    {
        TPhaseProperties props(db);
        props.Load();
        props.SetFinalAudit(true);
        props.SetAuditCount(3);
        props.SetZJJLPreText(QStringLiteral("JL-'01"));
        props.SetZJJLType(2);
        props.SetZjjlVersion(5);
        EXPECT_TRUE(props.FinalAudit());
        EXPECT_EQ(props.AuditCount(), 3);
    }
    // Row ids follow the order of the setter calls, names are stored in upper case, a boolean as
    // the text True, and the apostrophe in JL-'01 arrives unaltered.
    EXPECT_EQ(propertyRows(db, QStringLiteral("PhaseProperty")),
        QStringList(
            { "1|FINALAUDIT|True", "2|AUDITCOUNT|3", "3|ZJJLPRETEXT|JL-'01", "4|ZJJLTYPE|2", "5|ZJJLVERSION|5" }));
    TPhaseProperties again(db);
    again.Load();
    EXPECT_TRUE(again.FinalAudit());
    EXPECT_EQ(again.AuditCount(), 3);
    EXPECT_EQ(again.GetZJJLPreText(), QStringLiteral("JL-'01"));
    EXPECT_EQ(again.GetZJJLType(), 2);
    EXPECT_EQ(again.GetZjjlVersion(), 5);
}

TEST_F(TPhasePropertiesTest, ReloadPicksUpRowsWrittenElsewhere)
{
    TPhaseProperties props(db);
    props.Load();
    insertPropertyRow(db, QStringLiteral("PhaseProperty"), 1, QStringLiteral("AUDITCOUNT"), QStringLiteral("4"));
    // Reading accepts more than the setters write: a mixed-case name, and -1 as a true value.
    insertPropertyRow(db, QStringLiteral("PhaseProperty"), 2, QStringLiteral("FinalAudit"), QStringLiteral("-1"));
    // The row is already in the table, but the getter still answers with what Load found.
    EXPECT_EQ(props.AuditCount(), 0);
    props.Reload();
    EXPECT_EQ(props.AuditCount(), 4);
    EXPECT_TRUE(props.FinalAudit());
}
