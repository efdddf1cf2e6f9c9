/*
 * Writes ledger rows straight into a database and opens the ledger modules over them, so that
 * tests can edit cells and read records by bill ID. Rows are collected in memory first; their
 * sibling links are worked out only when they are written. The tender helpers look up record, row
 * and column anew on each call and throw on an unknown name or ID, which fails the test with a
 * readable message. The rest makes tender files on disk and installs the ledger modules for whole
 * projects.
 */
#include "tests/measure/LedgerFixture.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndValue.h"
#include "dataset/TndViewColumn.h"
#include "measure/ledger/TLedgerModules.h"
#include "platform/ZipArchive.h"
#include "project/records/TBillsRecord.h"
#include "project/storage/TUpdateDB.h"
#include "project/util/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

LedgerRows& LedgerRows::add(int id, int parentId, const QString& code, const QString& bCode, const QString& name)
{
    Row row { id, parentId, {} };
    // An empty code is left out of the insert, so the column gets the table's default and not an
    // empty text.
    if (!code.isEmpty())
        row.columns[QStringLiteral("Code")] = code;
    if (!bCode.isEmpty())
        row.columns[QStringLiteral("B_Code")] = bCode;
    row.columns[QStringLiteral("Name")] = name.isEmpty() ? QStringLiteral("节点%1").arg(id) : name;
    m_rows.push_back(std::move(row));
    return *this;
}

LedgerRows& LedgerRows::with(const char* column, const QVariant& value)
{
    // Needs a row added before it: back() of an empty list is undefined.
    m_rows.back().columns[QString::fromLatin1(column)] = value;
    return *this;
}

// Replaces a value given earlier. An ID that no row has changes nothing and is not reported.
LedgerRows& LedgerRows::set(int id, const char* column, const QVariant& value)
{
    for (Row& row : m_rows) {
        if (row.id == id)
            row.columns[QString::fromLatin1(column)] = value;
    }
    return *this;
}

void LedgerRows::write(SqlDatabase& db) const
{
    SqlTransaction transaction(db);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows[i];
        int next = -1;
        // The next sibling is the first later row with the same parent. In the standard ledger 100
        // links to 110 across its own bills, 1 links to 7, and 105, the last of its parent, keeps
        // -1.
        for (size_t j = i + 1; j < m_rows.size(); ++j) {
            if (m_rows[j].parentId == row.parentId) {
                next = m_rows[j].id;
                break;
            }
        }
        // Names and values are filled in step, since each value is bound by position. The three
        // columns here must not be set through with() or set(), or they would be named twice.
        QStringList names { QStringLiteral("ID"), QStringLiteral("ParentID"), QStringLiteral("NextSiblingID") };
        QVariantList values { row.id, row.parentId, next };
        for (const auto& [name, value] : row.columns) {
            names << name;
            values << value;
        }
        const QString marks = QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','));
        db.execute(
            QStringLiteral("INSERT INTO Bills (%1) VALUES (%2)").arg(names.join(QLatin1Char(',')), marks), values);
    }
    transaction.commit();
}

LedgerTender::LedgerTender(RoundingDigits digits)
    : db(SqlDatabase::openMemory())
{
    owner.digits = digits;
    // Creates the tables, which have to be there before open() inserts rows.
    EXPECT_TRUE(TUpdateProjectDB().Update(db));
}

LedgerTender::~LedgerTender()
{
    // The compile module was built on *bills, so it has to go first.
    compile.reset();
    bills.reset();
}

void LedgerTender::open(const LedgerRows& rows)
{
    rows.write(db);
    reopen();
}

void LedgerTender::reopen()
{
    // The old modules go before the new ones are made, again compile first; on the first open both
    // are still null and the resets do nothing. The database stays, so only what was written to it
    // comes back, and references to old records are no longer valid.
    compile.reset();
    bills.reset();
    bills = std::make_unique<TBillsData>(owner);
    compile = std::make_unique<TBillsCompileData>(owner, *bills);
    bills->Open(db);
    compile->Open();
}

TBillsRecord& LedgerTender::record(int id) const
{
    TBillsRecord* found = bills->FindRecord(id);
    if (!found)
        throw std::runtime_error("no bill " + std::to_string(id));
    return *found;
}

int LedgerTender::rowOf(int id) const
{
    // Looked up on each call, as an edit can move the rows.
    return compile->ndvBillsCompile().IndexOfRecord(&record(id));
}

int LedgerTender::columnOf(const char* field) const
{
    // Knows only the columns of the view. The readers of record values below go by field name and
    // also reach fields the view doesn't show.
    const TndViewColumn* column = compile->ndvBillsCompile().FindColumn(QString::fromLatin1(field));
    if (!column)
        throw std::runtime_error(std::string("no column ") + field);
    return column->Index();
}

void LedgerTender::type(int id, const char* field, const QString& text)
{
    compile->ndvBillsCompile().SetCellText(rowOf(id), columnOf(field), text);
}

QString LedgerTender::display(int id, const char* field) const
{
    return compile->ndvBillsCompile().GetDisplayText(rowOf(id), columnOf(field));
}

QString LedgerTender::editText(int id, const char* field) const
{
    return compile->ndvBillsCompile().GetEditText(rowOf(id), columnOf(field));
}

QVariant LedgerTender::variant(int id, const char* field) const
{
    const TndValue* value = record(id).ValueByName(QString::fromLatin1(field));
    if (!value)
        throw std::runtime_error(std::string("no field ") + field);
    return value->AsVariant();
}

double LedgerTender::number(int id, const char* field) const
{
    // A null or a text that is no number gives 0 too; use variant() to tell them apart.
    return variant(id, field).toDouble();
}

QString LedgerTender::text(int id, const char* field) const
{
    return variant(id, field).toString();
}

void LedgerTender::set(int id, const char* field, const QVariant& value)
{
    // The field must exist; unlike variant(), this doesn't check it.
    record(id).ValueByName(QString::fromLatin1(field))->SetAsVariant(value);
}

LedgerRows standardLedger()
{
    LedgerRows rows;
    rows.add(1, -1, QStringLiteral("1"), {});
    rows.add(100, 1, QStringLiteral("1-1"), {});
    rows.add(101, 100, {}, QStringLiteral("101-1"))
        .with("Price", 10.0)
        .with("OrgQuantity", 2.0)
        .with("OrgTotalPrice", 20.0)
        .with("Quantity", 2.0)
        .with("TotalPrice", 20.0)
        .with("CalcType", 0);
    rows.add(102, 100, {}, QStringLiteral("101-2"))
        .with("OrgTotalPrice", 500.0)
        .with("TotalPrice", 500.0)
        .with("CalcType", 1);
    rows.add(103, 100, {}, QStringLiteral("101-3")).with("Price", 5.0).with("LockedInfo", true);
    rows.add(104, 100, {}, QStringLiteral("101-4"))
        .with("Price", 3.0)
        .with("AddDealTotalPrice", 50.0)
        .with("AddGatherTotalPrice", 50.0);
    rows.add(105, 100, {}, QStringLiteral("101-5")).with("IsMeasureAdd", true);
    rows.add(110, 1, QStringLiteral("1-2"), {});
    rows.add(7, -1, QStringLiteral("7"), {});
    rows.add(54, 7, QStringLiteral("7-1"), {});
    rows.add(120, 54, {}, QStringLiteral("5401"));
    // The parents hold the sums of their children.
    for (const int parent : { 1, 100 })
        rows.set(parent, "OrgTotalPrice", 520.0).set(parent, "TotalPrice", 520.0);
    return rows;
}

TTenderListRecord newTenderFile(const QString& simpleName)
{
    // Only a place to pack from: the folder is removed on return, when the archive has already
    // been written.
    QTemporaryDir folder;
    EXPECT_TRUE(QFile::copy(QStringLiteral(QM_BASE_DAT), folder.filePath(QStringLiteral("Main.dat"))));
    QDir().mkpath(GetProjectsPath());
    // The name is appended as it is, so the projects path has to end with a separator.
    zipFolder(folder.path(), GetProjectsPath() + simpleName);
    // QFile::copy refuses to overwrite and returns false, so without this check the second call in
    // the same place would fail.
    if (!QFileInfo::exists(GetTemplateXlsPath())) {
        QDir().mkpath(GetDataPath());
        EXPECT_TRUE(QFile::copy(QStringLiteral(QM_DATA_SOURCE_DIR "/Template.xls"), GetTemplateXlsPath()));
    }
    TTenderListRecord record;
    // The same ID for each file; a test that lists several must set its own.
    record.ID = 1;
    record.Name = simpleName;
    record.FileName = simpleName;
    return record;
}

InstalledLedger::InstalledLedger()
{
    // The installer is one setting for all projects, so this must exist before the project that
    // needs it is made.
    TProjectData::SetModuleInstaller(&TLedgerModules::Install);
}

InstalledLedger::~InstalledLedger()
{
    // Clears the setting and doesn't bring back an earlier one, so two of these must not overlap.
    TProjectData::SetModuleInstaller(nullptr);
}
