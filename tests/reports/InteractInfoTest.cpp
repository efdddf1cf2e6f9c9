// The interaction information of templates and the audit opinions chosen for
// them, stored for the templates' queries.
#include "platform/SqlDatabase.h"
#include "project/tender/TCheckers.h"
#include "project/util/AppPaths.h"
#include "reports/TAuditSelections.h"
#include "reports/TInteractInfo.h"
#include "reports/TReportArchiver.h"
#include "reports/TTemplateNode.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <gtest/gtest.h>

namespace
{

// Follows a template's additional information from its XML to the stored audit opinions. The first
// tests parse the document below, alone and from a template file; the AuditSelections tests then
// save chosen approvers as rows for the report queries and load them back. A choice is an index
// into the approver list, with -1 for none, and its place in the list of positions gives the row's
// serial number.
const QByteArray kDocument = QByteArrayLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<报表模板 名称="中间计量支付证书">
  <附加信息>
    <审核意见>
      <意见 职位="监理工程师"/>
      <意见 说明="没有职位的项不算"/>
      <意见 职位="总监理工程师"/>
      <意见 职位="业主代表"/>
    </审核意见>
    <查询语句 Sql语句="select * from P_ReportData"/>
    <特殊汇总项目>
      <项目 类型="可行性研究"/>
      <项目 类型="初步设计"/>
    </特殊汇总项目>
  </附加信息>
</报表模板>)");

// The document has four opinion entries, but the second carries no position and is skipped, so
// three remain. The order matters because later choices are matched to positions by their index.
TEST(InteractInfo, ReadsPositionsQueryAndSpecialTypesInDocumentOrder)
{
    const TInteractInfo info(QStringLiteral("x.srt"), kDocument);
    EXPECT_EQ(info.AuditPositions,
        (QStringList { QStringLiteral("监理工程师"), QStringLiteral("总监理工程师"), QStringLiteral("业主代表") }));
    EXPECT_EQ(info.SqlText, QStringLiteral("select * from P_ReportData"));
    EXPECT_EQ(info.SpecialGatherTypes, (QStringList { QStringLiteral("可行性研究"), QStringLiteral("初步设计") }));
}

TEST(InteractInfo, ADocumentWithoutExtrasKeepsWhatWasRead)
{
    TInteractInfo info(QStringLiteral("x.srt"), QByteArrayLiteral("<报表模板/>"));
    EXPECT_TRUE(info.AuditPositions.isEmpty());
    EXPECT_TRUE(info.SqlText.isEmpty());
    // Values set by hand before a second Parse, to tell a list that is cleared from a text that is
    // left alone.
    info.SqlText = QStringLiteral("kept");
    info.Document = QByteArrayLiteral("<报表模板><附加信息><审核意见/></附加信息></报表模板>");
    info.AuditPositions = { QStringLiteral("old") };
    info.Parse();
    EXPECT_TRUE(info.AuditPositions.isEmpty()) << "a present element clears its list";
    EXPECT_EQ(info.SqlText, QStringLiteral("kept")) << "an absent query leaves the text";
}

// The header line 含附加=是 makes the node look for the XML part and parse it; the three positions
// prove that the document was read. The second node names a file that was not written and ends up
// without any information.
TEST(InteractInfo, ATemplateMarkedWithExtrasReadsItsInformationWhenListed)
{
    QDir().mkpath(GetReportTemplatesPath());
    const QString file = GetReportTemplatesPath() + QStringLiteral("cert.srt");
    SrtFile::WriteTemplateFile(
        file, QStringLiteral("名称=证书\r\n含附加=是\r\n交互类型=1\r\n"), QStringLiteral("c.xml"), kDocument);
    const TTemplateNode node(file);
    ASSERT_TRUE(node.InteractInfo);
    EXPECT_EQ(node.InteractInfo->AuditPositions.size(), 3);
    const TTemplateNode plain(file + QStringLiteral(".none"));
    EXPECT_FALSE(plain.InteractInfo);
}

// Holds the two databases the opinions are written to, with tables that differ in name but not in
// columns, and two approvers. The first approver has an opinion containing single quotes and a
// position; the second has neither. Rows are compared as joined text, which makes an empty column
// visible between its slashes.
class AuditSelections : public testing::Test
{
protected:
    void SetUp() override
    {
        // The loop goes over addresses, so comparing with the address of main tells which table
        // name to use.
        for (SqlDatabase* db : { &main, &phase })
            db->exec(QStringLiteral("create table %1 (Flag integer, SubFlag integer, SerialNo integer, Select1 text, "
                                    "Result1 text, Result2 text)")
                         .arg(db == &main ? QStringLiteral("P_ReportData") : QStringLiteral("ReportData")));
        checkers.AddChecker(1, QStringLiteral("王工"), QStringLiteral("监理"), QStringLiteral("同意'计量'"), {});
        checkers.AddChecker(2, QStringLiteral("李工"), QString(), QStringLiteral("同意，请付款"), {});
    }

    QStringList rows(SqlDatabase& db, const QString& table)
    {
        QStringList out;
        SqlStatement query = db.prepare(
            QStringLiteral("select Flag, SubFlag, SerialNo, Select1, Result1, Result2 from %1 order by SerialNo")
                .arg(table));
        // The six values go into one arg call, which replaces all markers in a single pass, so a
        // percent sign within a stored text is not taken for another marker.
        while (query.step())
            out << QStringLiteral("%1/%2/%3/%4/%5/%6")
                       .arg(query.text(0), query.text(1), query.text(2), query.text(3), query.text(4), query.text(5));
        return out;
    }

    SqlDatabase main = SqlDatabase::openMemory();
    SqlDatabase phase = SqlDatabase::openMemory();
    TCheckers checkers;
};

TEST_F(AuditSelections, OpinionsWithQuotesAreStoredWholeInBothTables)
{
    // The first row has the same Flag and SubFlag as the save below and must be replaced. The
    // second differs in SubFlag and must survive.
    main.execute(QStringLiteral("insert into P_ReportData values (1, 2, 1, '0', 'x', 'y'), (1, 3, 1, '1', 'a', 'b')"));
    // Position 3 holds an index the approver list no longer has.
    const QList<int> choices { 0, -1, 1, 5 };
    // Choice 0 becomes serial number 1 with the opinion and name of the first approver, -1 becomes
    // a row with empty texts, and 5 is beyond the two approvers and is stored as -1 as well.
    SaveAuditSelections(main, QStringLiteral("P_ReportData"), 1, 2, choices, checkers);
    SaveAuditSelections(phase, QStringLiteral("ReportData"), 1, 2, choices, checkers);
    const QStringList expected { QStringLiteral("1/2/1/0/同意'计量'/王工"), QStringLiteral("1/2/2/-1//"),
        QStringLiteral("1/2/3/1/同意，请付款/李工"), QStringLiteral("1/2/4/-1//") };
    EXPECT_EQ(rows(phase, QStringLiteral("ReportData")), expected);
    QStringList mainRows = rows(main, QStringLiteral("P_ReportData"));
    // Taken out by value and not by position: it shares serial number 1 with a new row, and
    // sorting by serial number alone does not settle which comes first.
    EXPECT_TRUE(mainRows.removeOne(QStringLiteral("1/3/1/1/a/b"))) << "other templates' rows stay";
    EXPECT_EQ(mainRows, expected);
}

TEST_F(AuditSelections, StoredChoicesAreReadBackAndOddValuesShowNone)
{
    main.execute(QStringLiteral("insert into P_ReportData values (1, 2, 1, '1', '', ''), (1, 2, 2, 'abc', '', ''), "
                                "(1, 2, 9, '0', '', ''), (2, 2, 3, '0', '', '')"));
    // Three positions are asked for. Serial number 1 holds 1, number 2 holds text that is no
    // number and gives -1, and number 3 exists only under another Flag and gives -1 too. Serial
    // number 9 lies beyond the three and is ignored.
    EXPECT_EQ(LoadAuditSelections(main, 1, 2, 3), (QList<int> { 1, -1, -1 }));
    // The position follows the name in brackets; an approver without one is shown by name alone,
    // with no empty brackets.
    EXPECT_EQ(ApproverItems(checkers), (QStringList { QStringLiteral("王工        [监理]"), QStringLiteral("李工") }));
}

} // namespace
