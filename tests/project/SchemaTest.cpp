/*
 * Checks the table definitions against a second, hand-written record of names, widths, columns and
 * keys. The tests go from coarse to fine: the tables of each SchemaFamily, then column counts,
 * then single columns and keys, and finally rules that hold for the listed definitions as a whole.
 * Lookups go through findKnownTable, which also resolves the numbered Audit tables that
 * schemaTables does not list. A deliberate change to a definition therefore has to be made in the
 * matching expectations here as well.
 */
#include "project/schema/PhaseSchema.h"
#include "project/schema/SchemaCatalog.h"
#include "tests/support/QtPrinters.h"

#include <QSet>
#include <gtest/gtest.h>

namespace
{

// EveryDefinitionIsWellFormed loops over this list, so a family that is not entered here escapes
// its checks.
const SchemaFamily kFamilies[]
    = { SchemaFamily::Main, SchemaFamily::Phase, SchemaFamily::ProjectList, SchemaFamily::Library };

// Keeps the order of schemaTables, because the caller compares order as well as content.
QStringList tableNames(SchemaFamily family)
{
    QStringList names;
    for (const TQvTableSchema& table : schemaTables(family))
        names.append(table.Name());
    return names;
}

} // namespace

TEST(Schema, FamiliesListTheirTablesInUpgradeOrder)
{
    // The lists are compared element by element, so moving a table fails just as dropping one
    // does. The Phase list holds no Audit table; those are found by name only.
    EXPECT_EQ(tableNames(SchemaFamily::Main),
        QStringList({ "Bills", "ProjProperties", "DealPayment", "BGL", "BGBills", "Staff", "DealBills", "MainDataList",
            "DealPayFinal", "ProjectGL", "GLPrice", "DetailGL", "OtherMeasureOnce", "OtherMeasurePhase",
            "OMPhaseDetail", "AttachmentInfo" }));
    EXPECT_EQ(tableNames(SchemaFamily::Phase),
        QStringList({ "Refer", "PhaseProperty", "PhasePay", "ZJJL", "ZJJL_History", "ZJJL_Detail", "ReportData" }));
    EXPECT_EQ(tableNames(SchemaFamily::ProjectList), QStringList({ "ProjectsInfo", "TenderProperty", "TenderBackup" }));
    EXPECT_EQ(tableNames(SchemaFamily::Library), QStringList({ "BillsTree" }));
}

// The width of every table: a column lost or doubled in transcription shows here.
TEST(Schema, TablesHaveTheirColumnCounts)
{
    struct Case {
        SchemaFamily family;
        const char* table;
        size_t columns;
    };
    // Audit2 stands in for the numbered tables and must be as wide as Refer, 47 columns. When a
    // column is added on purpose, its table's count here goes up with it.
    const Case cases[] = {
        { SchemaFamily::Main, "Bills", 91 },
        { SchemaFamily::Main, "ProjProperties", 3 },
        { SchemaFamily::Main, "DealPayment", 21 },
        { SchemaFamily::Main, "BGL", 14 },
        { SchemaFamily::Main, "BGBills", 10 },
        { SchemaFamily::Main, "Staff", 7 },
        { SchemaFamily::Main, "DealBills", 8 },
        { SchemaFamily::Main, "MainDataList", 19 },
        { SchemaFamily::Main, "DealPayFinal", 5 },
        { SchemaFamily::Main, "ProjectGL", 29 },
        { SchemaFamily::Main, "GLPrice", 112 },
        { SchemaFamily::Main, "DetailGL", 8 },
        { SchemaFamily::Main, "OtherMeasureOnce", 10 },
        { SchemaFamily::Main, "OtherMeasurePhase", 16 },
        { SchemaFamily::Main, "OMPhaseDetail", 6 },
        { SchemaFamily::Main, "AttachmentInfo", 4 },
        { SchemaFamily::Phase, "Refer", 47 },
        { SchemaFamily::Phase, "Audit2", 47 },
        { SchemaFamily::Phase, "PhaseProperty", 3 },
        { SchemaFamily::Phase, "PhasePay", 62 },
        { SchemaFamily::Phase, "ZJJL", 20 },
        { SchemaFamily::Phase, "ZJJL_History", 9 },
        { SchemaFamily::Phase, "ZJJL_Detail", 2 },
        { SchemaFamily::Phase, "ReportData", 6 },
        { SchemaFamily::ProjectList, "ProjectsInfo", 28 },
        { SchemaFamily::ProjectList, "TenderProperty", 5 },
        { SchemaFamily::ProjectList, "TenderBackup", 5 },
        { SchemaFamily::Library, "BillsTree", 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const auto table = findKnownTable(c.family, QString::fromLatin1(c.table));
        // The lookup can come back empty, so this must stop the test before the next line
        // dereferences the result.
        ASSERT_TRUE(table);
        EXPECT_EQ(table->fields.size(), c.columns);
    }
}

// Spot checks of single columns: position, type, length, NOT NULL and key.
TEST(Schema, ColumnsMatchTheirDefinitions)
{
    struct Case {
        SchemaFamily family;
        const char* table;
        size_t position; // from 1
        const char* name;
        JetType type;
        int size;
        bool notNull;
        bool key;
    };
    // Rows far down a table guard the columns before them: a column lost early in GLPrice would
    // move PM_Quantity_F from 107 to 106 and fail here. First and last columns, such as Bills 1
    // and 91, tie down both ends. Lengths are pinned as defined and are not limited to Text:
    // AddQcBGLCode is a Memo with 60535 and EMemoStr a Double with 200.
    const Case cases[] = {
        { SchemaFamily::Main, "Bills", 1, "ID", JetType::Integer, 0, true, true },
        { SchemaFamily::Main, "Bills", 3, "NextSiblingID", JetType::Integer, 0, true, false },
        { SchemaFamily::Main, "Bills", 10, "XiMuCode", JetType::Text, 30, false, false },
        { SchemaFamily::Main, "Bills", 17, "Name", JetType::Text, 200, false, false },
        { SchemaFamily::Main, "Bills", 39, "AddQcBGLCode", JetType::Memo, 60535, false, false },
        { SchemaFamily::Main, "Bills", 53, "DrawingCode", JetType::Text, 255, false, false },
        { SchemaFamily::Main, "Bills", 66, "EMemoStr", JetType::Double, 200, false, false },
        { SchemaFamily::Main, "Bills", 91, "CurHasMeasure", JetType::Bit, 0, false, false },
        { SchemaFamily::Main, "Staff", 2, "StageID", JetType::Integer, 0, true, true },
        { SchemaFamily::Main, "DealPayment", 13, "PlanDeadline", JetType::Double, 0, false, false },
        { SchemaFamily::Main, "ProjectGL", 2, "Code", JetType::Integer, 0, false, false },
        { SchemaFamily::Main, "GLPrice", 17, "PM_Quantity0", JetType::Double, 0, false, false },
        { SchemaFamily::Main, "GLPrice", 28, "PAL_Total1", JetType::Double, 0, false, false },
        { SchemaFamily::Main, "GLPrice", 107, "PM_Quantity_F", JetType::Double, 0, false, false },
        { SchemaFamily::Main, "GLPrice", 112, "PAL_Total_F", JetType::Double, 0, false, false },
        { SchemaFamily::Main, "DetailGL", 7, "LastBillsQuantity", JetType::Integer, 0, false, false },
        { SchemaFamily::Main, "OMPhaseDetail", 3, "StageID", JetType::Integer, 0, true, true },
        { SchemaFamily::Main, "AttachmentInfo", 2, "Mac", JetType::Text, 50, true, true },
        { SchemaFamily::Main, "AttachmentInfo", 4, "Path", JetType::Text, 255, true, false },
        { SchemaFamily::Phase, "Audit1", 1, "BillsID", JetType::Integer, 0, true, true },
        { SchemaFamily::Phase, "Refer", 45, "MarkMemo", JetType::Text, 255, false, false },
        { SchemaFamily::Phase, "PhasePay", 3, "Formula0", JetType::Text, 100, false, false },
        { SchemaFamily::Phase, "PhasePay", 61, "PreTotalPrice14", JetType::Double, 0, false, false },
        { SchemaFamily::Phase, "PhasePay", 62, "StopCalc", JetType::Bit, 0, false, false },
        { SchemaFamily::Phase, "ZJJL_History", 4, "FieldName", JetType::Text, 50, true, false },
        { SchemaFamily::Phase, "ReportData", 3, "SerialNo", JetType::Integer, 0, true, true },
        { SchemaFamily::ProjectList, "ProjectsInfo", 23, "WebMeWorking", JetType::Bit, 0, false, false },
        { SchemaFamily::ProjectList, "ProjectsInfo", 28, "Deal_BGLTotalPrice", JetType::Double, 0, false, false },
        { SchemaFamily::ProjectList, "TenderBackup", 5, "CreateDateTime", JetType::DateTime, 0, false, false },
        { SchemaFamily::Library, "BillsTree", 3, "FullPath", JetType::Text, 255, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.name);
        const auto table = findKnownTable(c.family, QString::fromLatin1(c.table));
        ASSERT_TRUE(table);
        // Positions count from 1, so the last valid one equals the number of fields. Without this
        // stop, a shortened table would be indexed past its end below.
        ASSERT_LE(c.position, table->fields.size());
        const TQvFieldDef& field = table->fields[c.position - 1];
        // Compares the characters with their case, unlike the table lookup, which ignores case.
        EXPECT_STREQ(field.name, c.name);
        EXPECT_EQ(field.dataType, c.type);
        EXPECT_EQ(field.size, c.size);
        // The table has no column for scale or alwaysAlter, since the sampled fields share the
        // same values. Sampling a field that differs needs a new member in Case.
        EXPECT_EQ(field.scale, 0);
        EXPECT_EQ(field.notNull, c.notNull);
        EXPECT_EQ(field.primaryKey, c.key);
        EXPECT_FALSE(field.alwaysAlter);
    }
}

TEST(Schema, KeysAreTheDefinedColumnsInOrder)
{
    struct Case {
        SchemaFamily family;
        const char* table;
        QStringList keys;
    };
    // The order within a composite key counts: Staff must give PhaseID before StageID. BillsTree
    // has no key column, and its expected result is an empty list rather than a failed lookup.
    const Case cases[] = {
        { SchemaFamily::Main, "Bills", { "ID" } },
        { SchemaFamily::Main, "Staff", { "PhaseID", "StageID" } },
        { SchemaFamily::Main, "DealPayFinal", { "PhaseID", "DealID" } },
        { SchemaFamily::Main, "GLPrice", { "GLID", "PhaseID" } },
        { SchemaFamily::Main, "OMPhaseDetail", { "ID", "PhaseID", "StageID" } },
        { SchemaFamily::Main, "AttachmentInfo", { "ID", "Mac" } },
        { SchemaFamily::Main, "MainDataList", { "PhaseID" } },
        { SchemaFamily::Phase, "ZJJL_Detail", { "ID", "BillsID" } },
        { SchemaFamily::Phase, "ReportData", { "Flag", "SubFlag", "SerialNo" } },
        { SchemaFamily::Library, "BillsTree", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const auto table = findKnownTable(c.family, QString::fromLatin1(c.table));
        ASSERT_TRUE(table);
        EXPECT_EQ(keyFieldNames(table->fields), c.keys);
    }
}

// Faults a transcription can bring in anywhere: doubled names, a key column
// that may be null, a Text column without length.
TEST(Schema, EveryDefinitionIsWellFormed)
{
    for (SchemaFamily family : kFamilies) {
        for (const TQvTableSchema& table : schemaTables(family)) {
            SCOPED_TRACE(table.name);
            // Starts afresh for each table, since different tables may share a column name, as
            // Staff and OMPhaseDetail do with StageID.
            QSet<QString> seen;
            for (const TQvFieldDef& field : table.fields) {
                SCOPED_TRACE(field.name);
                // Lower-cased on both sides, so two names that differ only in case count as
                // doubled.
                EXPECT_FALSE(seen.contains(field.Name().toLower()));
                seen.insert(field.Name().toLower());
                // The rule runs one way: a key column must be NOT NULL, but a NOT NULL column need
                // not be a key, as AttachmentInfo.Path shows.
                if (field.primaryKey) {
                    EXPECT_TRUE(field.notNull);
                }
                // Only Text is held to a length here; an Integer column, for example, is defined
                // with size 0.
                if (field.dataType == JetType::Text) {
                    EXPECT_GT(field.size, 0);
                }
            }
        }
    }
}

TEST(Schema, TableNamesAreCheckedAgainstTheDefinitions)
{
    struct Case {
        SchemaFamily family;
        const char* name;
        const char* known; // the program's spelling, nullptr when unknown
    };
    // A name is matched whole and within its own family, ignoring case, so extra text after
    // "Bills" makes it unknown and Refer is not found under Main. An Audit name needs a plain
    // positive number: 0, a leading zero, a sign or a trailing letter is refused, and so is
    // 99999999999, which is beyond a 32-bit integer.
    const Case cases[] = {
        { SchemaFamily::Main, "bills", "Bills" },
        { SchemaFamily::Main, "GLPRICE", "GLPrice" },
        { SchemaFamily::Main, "P_Bills", nullptr },
        { SchemaFamily::Main, "Bills; DROP TABLE Bills", nullptr },
        { SchemaFamily::Main, "Refer", nullptr },
        { SchemaFamily::Phase, "Refer", "Refer" },
        { SchemaFamily::Phase, "audit12", "Audit12" },
        { SchemaFamily::Phase, "Audit0", nullptr },
        { SchemaFamily::Phase, "Audit01", nullptr },
        { SchemaFamily::Phase, "Audit", nullptr },
        { SchemaFamily::Phase, "Audit1x", nullptr },
        { SchemaFamily::Phase, "Audit-1", nullptr },
        { SchemaFamily::Phase, "Audit99999999999", nullptr },
        { SchemaFamily::ProjectList, "projectsinfo", "ProjectsInfo" },
        { SchemaFamily::ProjectList, "Bills", nullptr },
        { SchemaFamily::Library, "BillsTree", "BillsTree" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto table = findKnownTable(c.family, QString::fromUtf8(c.name));
        if (c.known) {
            ASSERT_TRUE(table);
            // The result carries the program's spelling and not the caller's: "GLPRICE" comes back
            // as GLPrice.
            EXPECT_EQ(table->name, QLatin1StringView(c.known));
        } else {
            EXPECT_FALSE(table);
        }
    }
}

TEST(Schema, AuditTablesShareTheStageColumns)
{
    const auto audit = findKnownTable(SchemaFamily::Phase, u"Audit3");
    ASSERT_TRUE(audit);
    // Compares addresses, not contents: the Audit table must refer to the same column array as
    // stageTableFields, so a copy with equal columns would fail.
    EXPECT_EQ(audit->fields.data(), stageTableFields().data());
    EXPECT_EQ(auditRoundFromTableName(u"Audit3"), 3);
    // A known table that is not an Audit table has no round, which is told apart from a round
    // number by nullopt.
    EXPECT_EQ(auditRoundFromTableName(u"Refer"), std::nullopt);
}
