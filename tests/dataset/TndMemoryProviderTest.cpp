/*
 * Runs a data set over a provider that has no storage behind it, through opening, saving and
 * listing names, and checks which error a premature save raises.
 */
#include "dataset/TndMemoryProvider.h"

#include "dataset/TndDataSet.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(MemoryProvider, OpensEmptyAndSavesNothing)
{
    // Declared before the data set that is given its address, so it is destroyed after it.
    TndMemoryProvider provider;
    provider.SetName(QStringLiteral("mpGather"));
    TndDataSet dataSet(QStringLiteral("nddGather"));
    TndField* field = dataSet.Fields().Add();
    field->SetFieldName(QStringLiteral("ID"));
    field->SetDataType(TndFieldType::Integer);
    dataSet.SetProvider(&provider);
    dataSet.Open();
    EXPECT_TRUE(dataSet.Active());
    EXPECT_EQ(dataSet.RecordCount(), 0);

    TndDataRecord* record = dataSet.AddRecord(false);
    record->Values(0)->SetAsInteger(1);
    dataSet.Save();
    EXPECT_TRUE(record->IsNew()) << "nothing was stored, so nothing is marked";
    EXPECT_EQ(dataSet.ChangedRecords().size(), 1u);

    // The stray entry shows that both calls replace the list's contents instead of adding to them.
    QStringList list { QStringLiteral("x") };
    provider.GetTableNames(list);
    EXPECT_EQ(list, QStringList { QStringLiteral("mpGather") });
    provider.GetFieldNames(list);
    EXPECT_TRUE(list.isEmpty());
}

TEST(MemoryProvider, SavingAClosedDataSetIsRefused)
{
    TndMemoryProvider provider;
    EXPECT_THROW(provider.Save(), EndProvider) << "no data set";
    TndDataSet dataSet;
    dataSet.SetProvider(&provider);
    // A data set is attached now but not open, hence the other error type.
    EXPECT_THROW(provider.Save(), EndDataSet);
}
