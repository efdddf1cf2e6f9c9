// The report data sources: columns filled by position from queries, data
// sets and views; read-only queries; picture files of blob values.
#include "printcom/data/PrintComData.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndField.h"
#include "dataset/TndMemoryProvider.h"
#include "dataset/TndValue.h"
#include "platform/SqlDatabase.h"
#include "tests/support/ScriptedInteraction.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace
{

// Each test gets its own in-memory database with three bills, a temporary folder for picture files
// and a fetch context that leads the code under test to both. The quantities 1, 1200.5 and 300 let
// a limit of 100 pick exactly two rows.
class PrintComDataTest : public ::testing::Test
{
protected:
    PrintComDataTest()
        : scope(ui)
    {
        db = SqlDatabase::openMemory();
        db.exec(QStringLiteral("CREATE TABLE Bills (Code TEXT, Name TEXT, Qty REAL, Pic BLOB)"));
        db.execute(QStringLiteral("INSERT INTO Bills VALUES (?, ?, ?, ?)"),
            { QStringLiteral("101-1"), QStringLiteral("保险费"), 1.0, QByteArray("a") });
        db.execute(QStringLiteral("INSERT INTO Bills VALUES (?, ?, ?, ?)"),
            { QStringLiteral("203-1-a"), QStringLiteral("挖土方"), 1200.5, QByteArray("b") });
        // This row sorts last by Code, so its picture bytes are the ones expected at row index 2
        // in the blob test.
        db.execute(QStringLiteral("INSERT INTO Bills VALUES (?, ?, ?, ?)"),
            { QStringLiteral("204-1"), QStringLiteral("路基填筑"), 300.0, QByteArray("picture") });
        context.TemplateName = QStringLiteral("清单支付报表");
        // The trailing slash is needed because file names are appended to this folder as plain
        // text.
        context.TempFolder = temp.path() + QLatin1Char('/');
        // The handler lends out the fixture's own database and counts the requests, so a test can
        // tell whether a connection was asked for at all.
        context.Handlers.OnGetConnection = [this](SqlDatabase*& c) {
            ++connections;
            c = &db;
        };
    }

    // The fixture owns the record and the caller gets a plain pointer. Holding each record in a
    // unique_ptr keeps its address valid when the vector grows with later calls.
    TFieldRec* field(int dataType)
    {
        auto f = std::make_unique<TFieldRec>();
        f->DataType = dataType;
        m_fields.push_back(std::move(f));
        return m_fields.back().get();
    }
    // Ownership works as in field(). An open type of 0 is the ordinary case; 1 marks a statement
    // that is only executed.
    TSQLRec* query(const QString& sql, int openType = 0)
    {
        auto q = std::make_unique<TSQLRec>();
        q->SQL = sql;
        q->OpenType = openType;
        m_queries.push_back(std::move(q));
        return m_queries.back().get();
    }
    int billCount() { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Bills"))->toInt(); }

    ScriptedInteraction ui;
    UserInteractionScope scope;
    QTemporaryDir temp;
    SqlDatabase db;
    TFetchContext context;
    TDBInfoRec dbInfo;
    int connections = 0;
    std::vector<std::unique_ptr<TFieldRec>> m_fields;
    std::vector<std::unique_ptr<TSQLRec>> m_queries;
};

TEST_F(PrintComDataTest, TwoQueriesFillTheFieldsByPosition)
{
    // The first query has three columns and the second two, so they take fields 0 to 2 and 3 to 4.
    // Field 5 is one too many on purpose.
    const QList<TFieldRec*> fields = { field(ValueType::String), field(ValueType::String), field(ValueType::Double),
        field(ValueType::String), field(ValueType::Double), field(ValueType::String) };
    PrintComData::RunAdoQueries(dbInfo, {},
        { query(QStringLiteral("SELECT Code, Name, Qty FROM Bills ORDER BY Code")),
            query(QStringLiteral("SELECT Name, Qty * 2 FROM Bills WHERE Qty > 100 ORDER BY Code")) },
        fields, context);
    EXPECT_EQ(fields[0]->ValueCount, 3);
    EXPECT_EQ(fields[0]->Values.at(1).toString(), QStringLiteral("203-1-a"));
    EXPECT_EQ(fields[2]->Values.at(1).toDouble(), 1200.5);
    // Columns of different queries may differ in length: all three bills come from the first
    // query, but only the two with a quantity above 100 from the second.
    EXPECT_EQ(fields[3]->ValueCount, 2);
    EXPECT_EQ(fields[3]->Values.at(0).toString(), QStringLiteral("挖土方"));
    // Ordered by code, the second match is 204-1, and 300 * 2 gives 600.
    EXPECT_EQ(fields[4]->Values.at(1).toDouble(), 600.0);
    EXPECT_EQ(fields[5]->ValueCount, 0); // beyond both queries
}

TEST_F(PrintComDataTest, ParametersAreBoundInOrderAcrossTheQueries)
{
    TParamRec minimum;
    minimum.DataType = ValueType::Double;
    minimum.Value = QStringLiteral("100");
    TParamRec code;
    code.DataType = ValueType::String;
    code.Value = QStringLiteral("101-1");
    const QList<TFieldRec*> fields = { field(ValueType::Int), field(ValueType::String) };
    QStringList raised;
    // The handler only records the text it is given, which shows the order in which the parameters
    // are announced.
    context.Handlers.OnSetParam = [&](int, int, const QString& text) { raised << text; };
    // The parameters form one list for both queries. Each query has one placeholder, so the first
    // takes the minimum and the second the code; swapped, neither result below would come out.
    PrintComData::RunAdoQueries(dbInfo, { &minimum, &code },
        { query(QStringLiteral("SELECT COUNT(*) FROM Bills WHERE Qty > ?")),
            query(QStringLiteral("SELECT Name FROM Bills WHERE Code = ?")) },
        fields, context);
    EXPECT_EQ(fields[0]->Values.at(0).toInt(), 2);
    EXPECT_EQ(fields[1]->Values.at(0).toString(), QStringLiteral("保险费"));
    EXPECT_EQ(raised, (QStringList { QStringLiteral("100"), QStringLiteral("101-1") }));
}

TEST_F(PrintComDataTest, OnlyASingleReadOnlySelectRuns)
{
    // Looking at the first word is not enough: the second entry begins with a harmless SELECT and
    // the third with a WITH clause, yet both delete rows.
    const char* refused[] = {
        "DELETE FROM Bills",
        "SELECT 1; DELETE FROM Bills",
        "WITH x AS (SELECT 1) DELETE FROM Bills",
        "UPDATE Bills SET Qty = 0",
        "DROP TABLE Bills",
        "ATTACH DATABASE 'x.db' AS x",
        "PRAGMA writable_schema = 1",
    };
    for (const char* sql : refused) {
        SCOPED_TRACE(sql);
        const QList<TFieldRec*> fields = { field(ValueType::Int) };
        // A try block is used instead of EXPECT_THROW because the message is checked too: it must
        // name the report template.
        try {
            PrintComData::RunAdoQueries(dbInfo, {}, { query(QString::fromUtf8(sql)) }, fields, context);
            ADD_FAILURE() << "ran";
        } catch (const EPrintComError& e) {
            EXPECT_TRUE(e.userMessage().contains(QStringLiteral("清单支付报表")));
        }
        // The count is taken after every statement, so one that deleted rows before it was refused
        // would still be caught.
        EXPECT_EQ(billCount(), 3);
    }
    // an execute-only statement is refused too
    const QList<TFieldRec*> fields = { field(ValueType::Int) };
    // The text is a plain SELECT; the open type of 1 alone gets it refused.
    EXPECT_THROW(PrintComData::RunAdoQueries(dbInfo, {}, { query(QStringLiteral("SELECT 1"), 1) }, fields, context),
        EPrintComError);
    // This is the counterpart of the refused WITH statement: the same clause is accepted when a
    // SELECT follows it.
    EXPECT_TRUE(PrintComData::IsReadOnlyQuery(db, QStringLiteral("WITH x AS (SELECT 1) SELECT * FROM x")));
}

TEST_F(PrintComDataTest, NoQueriesMakeNoConnection)
{
    PrintComData::RunAdoQueries(dbInfo, {}, {}, { field(ValueType::Int) }, context);
    EXPECT_EQ(connections, 0);
}

TEST_F(PrintComDataTest, BlobValuesBecomePictureFilesNamedBySourceAndRow)
{
    // The handler sets the stream type through its reference argument; with 1, the files here end
    // in .jpg.
    context.Handlers.OnSetStreamType = [](int, int, int& type) { type = 1; };
    const QList<TFieldRec*> fields = { field(ValueType::Blob) };
    PrintComData::RunAdoQueries(
        dbInfo, {}, { query(QStringLiteral("SELECT Pic FROM Bills ORDER BY Code")) }, fields, context);
    // The size is asserted first because at(2) needs three values.
    ASSERT_EQ(fields[0]->ValueCount, 3);
    const QString name = fields[0]->Values.at(2).toString();
    // The field does not keep the bytes but the path of the file holding them. The name ends in
    // the source index 0 and the row index 2, both counted from zero.
    EXPECT_EQ(name, context.TempFolder + QStringLiteral("帐单式流数据0_2.jpg"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("picture"));
}

TEST_F(PrintComDataTest, EnginesThatDoNotExistFetchNothingAndSaySoOnce)
{
    dbInfo.DataKind = 1;
    const QList<TFieldRec*> fields = { field(ValueType::Int) };
    // Two queries are passed so that a warning given per query would show up as two instead of
    // one.
    PrintComData::RunBdeQueries(
        dbInfo, {}, { query(QStringLiteral("SELECT 1")), query(QStringLiteral("SELECT 2")) }, fields, context);
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Warning).size(), 1);
    EXPECT_EQ(fields[0]->ValueCount, 0);
}

// A data set of n rows with an integer and a text field.
std::unique_ptr<TndDataSet> makeDataSet(int n, TndMemoryProvider& provider)
{
    // Rows are numbered from 1, so row index 4 holds ID 5 and the text 项5. The provider is passed
    // by address and belongs to the caller.
    auto dataSet = std::make_unique<TndDataSet>(QStringLiteral("nddRows"));
    dataSet->SetProvider(&provider);
    TndField* id = dataSet->Fields().Add();
    id->SetFieldName(QStringLiteral("ID"));
    id->SetDataType(TndFieldType::Integer);
    TndField* name = dataSet->Fields().Add();
    name->SetFieldName(QStringLiteral("Name"));
    name->SetDataType(TndFieldType::String);
    dataSet->Open();
    for (int i = 0; i < n; ++i) {
        TndDataRecord* record = dataSet->AddRecord(true);
        record->ValueByName(QStringLiteral("ID"))->SetAsInteger(i + 1);
        record->ValueByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("项%1").arg(i + 1));
        record->EndUpdate();
    }
    return dataSet;
}

TEST_F(PrintComDataTest, DataSetsFillFromTheirOffsetAndAreClosedAfter)
{
    // The providers are declared before the data sets that use them, so they are destroyed after
    // them.
    TndMemoryProvider providerA, providerB;
    auto first = makeDataSet(5, providerA);
    auto second = makeDataSet(2, providerB);
    TDatasetInfoRec a, missing, b;
    a.ID = 1;
    missing.ID = 2;
    b.ID = 3;
    context.Handlers.OnGetDataSet = [&](const TDatasetInfoRec& info, TndDataSet*& ds) {
        // ID 2 gets a null pointer, which stands for a binding whose data set cannot be found.
        ds = info.ID == 1 ? first.get() : (info.ID == 3 ? second.get() : nullptr);
    };
    const QList<TFieldRec*> fields
        = { field(ValueType::Int), field(ValueType::String), field(ValueType::LongInt), field(ValueType::String) };
    // Each data set has two columns. The first takes fields 0 and 1 and the last takes 2 and 3; if
    // the missing one used up a pair, fields 2 and 3 would stay empty.
    PrintComData::FetchFromDataSets({ &a, &missing, &b }, fields, context);
    EXPECT_EQ(fields[0]->ValueCount, 5);
    EXPECT_EQ(fields[0]->SpareCount, 100);
    EXPECT_EQ(fields[1]->Values.at(4).toString(), QStringLiteral("项5"));
    // the binding without a data set consumed no columns
    EXPECT_EQ(fields[2]->ValueCount, 2);
    // A LongInt field still gets its values as plain int.
    EXPECT_EQ(fields[2]->Values.at(1).typeId(), QMetaType::Int);
    EXPECT_EQ(fields[3]->Values.at(0).toString(), QStringLiteral("项1"));
    EXPECT_FALSE(first->Active());
}

} // namespace
