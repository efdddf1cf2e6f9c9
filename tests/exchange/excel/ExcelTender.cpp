/*
 * Builds the working environment of one Excel test and gives it ways to look into the ledger. The
 * constructor prepares folders, template and modules before it opens a tender, and the destructor
 * takes them down in reverse. The lookups and snapshots go through the ledger module of the
 * current tender, so they also work after a reopen, while record pointers taken before it do not.
 */
#include "tests/exchange/excel/ExcelTender.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndValue.h"
#include "measure/TenderModules.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tests/support/ListedTender.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <utility>
#include <vector>

ExcelTender::ExcelTender()
{
    PrepareTenderFolders();
    // QFile::copy never overwrites, so a template already at that path fails here.
    EXPECT_TRUE(QFile::copy(QStringLiteral(QM_DATA_SOURCE_DIR "/Template.xls"), GetTemplateXlsPath()));
    InstallTenderModules();
    tender = OpenNewListedTender(QStringLiteral("一标段.mtf"), QStringLiteral("一标段"));
}

ExcelTender::~ExcelTender()
{
    // Members are destroyed only after this body, so without the reset the tender would outlive
    // its modules.
    tender.reset();
    UninstallTenderModules();
}

TBillsData& ExcelTender::bills() const
{
    return TLedgerModules::Of(*tender)->BillsData();
}

TBillsRecord& ExcelTender::bill(int id) const
{
    TBillsRecord* record = bills().FindRecord(id);
    EXPECT_NE(record, nullptr) << "no bill " << id;
    // EXPECT_NE only records the failure; the throw ends the test before a null record is
    // dereferenced.
    if (!record)
        throw std::runtime_error("missing bill");
    return *record;
}

TBillsRecord* ExcelTender::billByCode(const QString& bCode) const
{
    TndDataSet& set = bills().nddBills();
    for (int i = 0; i < set.RecordCount(); ++i) {
        auto* record = static_cast<TBillsRecord*>(set.Records(i));
        // Exact, case-sensitive comparison.
        if (record->B_Code()->AsString() == bCode)
            return record;
    }
    return nullptr;
}

QStringList ExcelTender::ledgerRows() const
{
    QStringList rows;
    TndDataSet& set = bills().nddBills();
    for (int i = 0; i < set.RecordCount(); ++i) {
        auto* r = static_cast<TBillsRecord*>(set.Records(i));
        rows << QStringLiteral("%1|%2|%3|%4|%5")
                    .arg(r->ID()->AsInteger())
                    .arg(r->ParentID()->AsInteger())
                    .arg(r->Code()->AsString(), r->B_Code()->AsString(), r->Name()->AsString());
    }
    return rows;
}

QStringList ExcelTender::wholeLedger() const
{
    TndDataSet& set = bills().nddBills();
    std::vector<std::pair<int, QString>> rows;
    for (int i = 0; i < set.RecordCount(); ++i) {
        const TndDataRecord* record = set.Records(i);
        QStringList values;
        for (int field = 0; field < set.FieldCount(); ++field)
            values << record->Values(field)->AsString();
        rows.emplace_back(record->ValueByName(QStringLiteral("ID"))->AsInteger(), values.join(u'|'));
    }
    // Sorting by ID makes snapshots comparable even if the record order changed.
    std::sort(rows.begin(), rows.end());
    QStringList ledger;
    for (const auto& row : rows)
        ledger << row.second;
    return ledger;
}

void ExcelTender::saveAndReopen()
{
    tender->SaveProject();
    // Closed first, because the assignment below would open the file while the old tender still
    // held it.
    tender.reset();
    tender = OpenListedTender(QStringLiteral("一标段.mtf"), QStringLiteral("一标段"));
}
