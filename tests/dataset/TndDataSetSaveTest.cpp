/*
 * Checks what saving does to pending changes, and the exact byte form of field and index
 * definitions. The saving tests open three stored records, edit them, call Save and compare the
 * statements the provider recorded with the change lists left in the data set. When a save fails
 * they also read the dump from the failure folder, a setting shared by all data sets. The stream
 * tests need no provider: they build definitions on a bare data set, then compare the bytes or
 * load them into a second one.
 */
#include "tests/dataset/DataSetFixture.h"

#include "dataset/TndStream.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace
{

class Saving : public DataSetFixture
{
protected:
    void SetUp() override
    {
        openWith({ { 1, QStringLiteral("A1"), QStringLiteral("Bolt"), 2.5, 10.0 },
            { 2, QStringLiteral("B1"), QStringLiteral("Nut"), 1.0, 3.0 },
            { 3, QStringLiteral("C1"), QStringLiteral("Pin"), 4.0, 0.5 } });
    }

    // An update, an insert and a delete.
    void makeChanges()
    {
        dataSet.Records(0)->ValueByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Stud"));
        add(4, QStringLiteral("D1"));
        // The added record sits at position 3 until this delete, then moves to 2. Tests that want
        // the insert therefore read Records(2), and the update stays at Records(0).
        dataSet.DeleteRecord(dataSet.Records(1));
    }

    // Returns bare file names without the folder, so a caller that opens one has to put
    // FailureDumpFolder() in front. A folder that does not exist gives an empty list.
    QStringList dumpFiles() const
    {
        return QDir(TndDataSet::FailureDumpFolder()).entryList(QStringList { QStringLiteral("ndLog*") }, QDir::Files);
    }
};

} // namespace

TEST_F(Saving, AFailedSaveKeepsEveryChangeForTheNextSave)
{
    makeChanges();
    // Deletes are written first, so statement 2 is the update: the save breaks after one statement
    // has already run. The provider must still show nothing written, and the data set must keep
    // all three changes.
    provider.failOnStatement = 2;
    try {
        dataSet.Save();
        FAIL() << "the failure reached nobody";
    } catch (const EQmError& e) {
        EXPECT_EQ(e.userMessage(), QStringLiteral("statement rejected")) << "the provider's own error";
    }
    EXPECT_TRUE(provider.written.isEmpty());
    EXPECT_EQ(dataSet.DeletedRecords().size(), 1u);
    EXPECT_EQ(dataSet.ChangedRecords().size(), 2u);
    // The pointer is kept across the saves below, so the later checks look at the same record
    // object.
    TndDataRecord* updated = dataSet.Records(0);
    EXPECT_TRUE(updated->Modified());
    // The stored value has to remain "Bolt" until a save succeeds; the edited value alone would
    // not show what the provider still holds.
    EXPECT_EQ(updated->ValueByName(QStringLiteral("Name"))->StoredValue(), QVariant(QStringLiteral("Bolt")));
    EXPECT_TRUE(dataSet.Records(2)->IsNew());

    dataSet.Save();
    dataSet.Save();
    // The failed save counts as call 1 and the successful one as call 2. The last Save finds no
    // changes and never reaches the provider.
    EXPECT_EQ(provider.saveCalls, 2) << "the third save had nothing to write";
    // The delete comes first although it was made last. The update names just the edited field,
    // and the insert just the two fields that were given values.
    EXPECT_EQ(provider.written,
        QStringList(
            { QStringLiteral("DELETE 2"), QStringLiteral("UPDATE 1 Name"), QStringLiteral("INSERT 4 ID,Code") }));
    EXPECT_FALSE(dataSet.HasChanges());
    EXPECT_FALSE(updated->Modified());
    EXPECT_FALSE(dataSet.Records(2)->IsNew());
    EXPECT_TRUE(updated->AssignedValues().empty());
}

TEST_F(Saving, AProviderWithoutStorageLeavesTheListsAsTheyAre)
{
    makeChanges();
    // Save returns normally here, yet the lists must survive: clearing them would lose changes
    // that were stored nowhere.
    provider.result = TndSaveResult::NothingStored;
    dataSet.Save();
    EXPECT_EQ(dataSet.ChangedRecords().size(), 2u);
    EXPECT_EQ(dataSet.DeletedRecords().size(), 1u);
    EXPECT_TRUE(dataSet.Records(0)->Modified());
}

TEST_F(Saving, OpenBracketsAreClosedBeforeWriting)
{
    TndDataRecord* pending = dataSet.AddRecord(true);
    pending->ValueByName(QStringLiteral("ID"))->SetAsInteger(9);
    TndDataRecord* editing = dataSet.Records(0);
    editing->BeginUpdate();
    // Opened twice on purpose: Save has to close every nested level, not just the innermost one.
    editing->BeginUpdate();
    editing->ValueByName(QStringLiteral("Qty"))->SetAsFloat(8);
    dataSet.Save();
    EXPECT_FALSE(pending->InUpdate());
    EXPECT_FALSE(editing->InUpdate());
    // Record 0 is closed before the added record at the end, so the update precedes the insert
    // even though the insert was begun first.
    EXPECT_EQ(provider.written, QStringList({ QStringLiteral("UPDATE 1 Qty"), QStringLiteral("INSERT 9 ID") }))
        << "closed in record order";
}

TEST_F(Saving, AFailedSaveLeavesAnOwnerOnlyDumpWithoutSecrets)
{
    dataSet.FindField(QStringLiteral("Name"))->SetSecret(true);
    makeChanges();
    provider.failOnStatement = 1;
    EXPECT_THROW(dataSet.Save(), EQmError);

    EXPECT_TRUE(TndDataSet::FailureDumpFolder().startsWith(QDir::cleanPath(qEnvironmentVariable("QUMETRA_HOME"))));
    const QStringList files = dumpFiles();
    ASSERT_EQ(files.size(), 1);
    // The name carries the data set name and a time down to milliseconds. Dots separate the time
    // parts because Windows does not allow colons in file names.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral(R"(^ndLog\[nddItems\]\(\d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d\.\d{3}\)\.log$)"))
            .match(files.first())
            .hasMatch())
        << files.first().toStdString();
    QFile file(TndDataSet::FailureDumpFolder() + files.first());
    // Qt may report the current user's rights in addition to the owner's, so those two bits are
    // masked out. Any group, other or execute bit still fails the comparison.
    EXPECT_EQ(file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"gb2312\"?>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<TolvaDataSet_data_list DataSet=\"nddItems\">")));
    EXPECT_EQ(text.count(QStringLiteral("<Record ")), 3);
    // Record 1 was edited only in Name, which is secret, so its line shows the other four fields
    // and no trace of the edit.
    EXPECT_TRUE(text.contains(QStringLiteral("<Record ID=\"1\" Code=\"A1\" Qty=\"2.5\" Price=\"10\"/>")));
    EXPECT_FALSE(text.contains(QStringLiteral("Name=")));
}

TEST_F(Saving, ADumpThatCannotBeWrittenDoesNotHideTheFailure)
{
    // A file where the folder should be: the dump cannot be made.
    const QString folder = QDir::cleanPath(qEnvironmentVariable("QUMETRA_HOME")) + QStringLiteral("/Blocked");
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TndDataSet::SetFailureDumpFolder(folder);
    makeChanges();
    provider.failOnStatement = 1;
    try {
        dataSet.Save();
        // ADD_FAILURE does not return from the test as FAIL would, so the folder setting below is
        // still put back for the tests that follow.
        ADD_FAILURE() << "no error";
    } catch (const EQmError& e) {
        EXPECT_EQ(e.userMessage(), QStringLiteral("statement rejected"));
    }
    TndDataSet::SetFailureDumpFolder(QString());
}

TEST(DataSetStream, FieldDefinitionsHaveTheirByteForm)
{
    TndDataSet dataSet(QStringLiteral("nddTender"));
    TndField* id = dataSet.Fields().Add();
    id->SetFieldName(QStringLiteral("ID"));
    id->SetDataType(TndFieldType::Integer);

    QByteArray expected("\x01\x01", 2);
    // Appends one length byte, the name, then the value bytes. "Name" gives 04, the four letters
    // and whatever value was passed.
    const auto pair = [&](const char* name, const QByteArray& value) {
        expected.append(char(qstrlen(name)));
        expected.append(name);
        expected.append(value);
    };
    // Only FieldName was set above; Name is expected to follow it.
    pair("Name", QByteArray("\x06\x02ID", 4));
    pair("FieldName", QByteArray("\x06\x02ID", 4));
    pair("DataType", QByteArray("\x02\x03", 2));
    // No size was set above either: the 4 comes with the Integer type.
    pair("DataSize", QByteArray("\x02\x04", 2));
    pair("IsKey", QByteArray("\x08", 1));
    pair("NeedProcessName", QByteArray("\x08", 1));
    pair("Precision", QByteArray("\x02\x00", 2));
    pair("Size", QByteArray("\x02\x00", 2));
    // The length is passed explicitly because a plain literal would end at its first zero byte.
    expected.append(QByteArray("\x00\x00", 2));
    EXPECT_EQ(dataSet.FieldListData(), expected);
}

TEST(DataSetStream, IndexDefinitionsHaveTheirByteForm)
{
    TndDataSet dataSet(QStringLiteral("nddTender"));
    TndField* tender = dataSet.Fields().Add();
    tender->SetFieldName(QStringLiteral("TenderID"));
    tender->SetDataType(TndFieldType::Integer);
    dataSet.AddIndex(QStringLiteral("idxTenderID"), QStringLiteral("TenderID"));

    QByteArray expected("\x01", 1);
    expected.append("\x04Name\x06\x0bidxTenderID");
    // The literal is split because F is a hex digit: written in one piece, the escape would
    // swallow it and no longer mean the length 10.
    expected.append("\x0a"
                    "FieldNames\x06\x08TenderID");
    expected.append(QByteArray("\x00\x00", 2));
    EXPECT_EQ(dataSet.IndexListData(), expected);
}

TEST(DataSetStream, DefinitionsRoundTrip)
{
    TndDataSet source(QStringLiteral("nddSource"));
    const QString longName = QString(300, QLatin1Char('x'));
    // The values go past the easy cases: a name outside ASCII, a name of 300 characters that no
    // single length byte can hold, and a size of 70000 that exceeds 16 bits. A size of 0 means
    // SetDataSize is not called.
    const struct {
        QString name;
        TndFieldType type;
        int size;
    } fields[] = { { QStringLiteral("编号"), TndFieldType::String, 40 },
        { QStringLiteral("Amount"), TndFieldType::Currency, 0 }, { longName, TndFieldType::Memo, 70000 } };
    for (const auto& f : fields) {
        TndField* field = source.Fields().Add();
        field->SetFieldName(f.name);
        field->SetDataType(f.type);
        if (f.size)
            field->SetDataSize(f.size);
    }
    source.FindField(QStringLiteral("Amount"))->SetIsKey(true);
    source.FindField(QStringLiteral("Amount"))->SetPrecision(19);
    source.FindField(QStringLiteral("Amount"))->SetSize(4);
    source.AddIndex(QStringLiteral("idx编号"), QStringLiteral("编号;Amount"));

    TndDataSet copy(QStringLiteral("nddCopy"));
    copy.LoadDefinitions(source.SaveDefinitions());
    ASSERT_EQ(copy.FieldCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const TndField* a = source.Fields().Items(i);
        const TndField* b = copy.Fields().Items(i);
        EXPECT_EQ(b->Name(), a->Name());
        EXPECT_EQ(b->FieldName(), a->FieldName());
        EXPECT_EQ(b->DataType(), a->DataType());
        EXPECT_EQ(b->DataSize(), a->DataSize());
        EXPECT_EQ(b->IsKey(), a->IsKey());
        EXPECT_EQ(b->Precision(), a->Precision());
        EXPECT_EQ(b->Size(), a->Size());
    }
    ASSERT_EQ(copy.IndexList().Count(), 1);
    EXPECT_EQ(copy.IndexList().Items(0)->Name(), QStringLiteral("idx编号"));
    EXPECT_EQ(copy.IndexList().Items(0)->KeyCount(), 2);
    // Saving the copy again must give identical bytes, which also covers properties not compared
    // one by one above.
    EXPECT_EQ(copy.SaveDefinitions(), source.SaveDefinitions());
}

TEST(DataSetStream, ATruncatedStreamIsRefused)
{
    TndDataSet source(QStringLiteral("nddSource"));
    source.Fields().Add()->SetFieldName(QStringLiteral("ID"));
    const QByteArray data = source.FieldListData();
    TndDataSet copy(QStringLiteral("nddCopy"));
    // The data ends in two zero bytes after the last pair, so cutting three reaches into that
    // pair's value. Reading must throw instead of accepting the shortened definition.
    EXPECT_THROW(copy.ReadFieldListData(data.left(data.size() - 3)), EndDataSet);
}
