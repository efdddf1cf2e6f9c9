#include "measure/compare/TStageCompareData.h"

#include "dataset/TndADOProvider.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndValue.h"
#include "platform/SqlDatabase.h"
#include "project/records/TStageCompareRecord.h"
#include "project/tender/TPhaseData.h"

#include <QStringList>
#include <optional>
#include <unordered_map>
#include <vector>

namespace
{

const QString kTable = QStringLiteral("StageCompare");

QString quantityColumn(int stage)
{
    return QStringLiteral("Quantity%1").arg(stage);
}

QString totalPriceColumn(int stage)
{
    return QStringLiteral("TotalPrice%1").arg(stage);
}

// The empty table: BillsID, then a quantity and an amount per stage column.
void createTable(SqlDatabase& db)
{
    QStringList columns { QStringLiteral("BillsID %1 NOT NULL").arg(sqlDeclaredType(JetType::Integer)) };
    for (int k = 0; k < TStageCompareData::kStageColumns; ++k) {
        columns << QStringLiteral("%1 %2").arg(quantityColumn(k), sqlDeclaredType(JetType::Double))
                << QStringLiteral("%1 %2").arg(totalPriceColumn(k), sqlDeclaredType(JetType::Double));
    }
    columns << QStringLiteral("CONSTRAINT PrimaryKey PRIMARY KEY (BillsID)");
    db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(SqlDatabase::quoteIdentifier(kTable), columns.join(u", ")));
}

// One bill's figures per stage; nullopt where its stage row or value is null.
struct Row {
    qint64 billsID = 0;
    std::vector<std::optional<double>> values; // quantity, amount per stage

    bool hasFigure() const
    {
        for (const std::optional<double>& value : values) {
            if (value && *value != 0)
                return true;
        }
        return false;
    }
};

std::optional<double> realOf(const SqlStatement& statement, int column)
{
    if (statement.isNull(column))
        return std::nullopt;
    return statement.real(column);
}

SqlStatement selectStage(SqlDatabase& db, int stage)
{
    return db.prepare(QStringLiteral("SELECT BillsID, GatherQuantity, GatherTotalPrice FROM %1")
                          .arg(SqlDatabase::quoteIdentifier(TPhaseData::GetStageTableName(stage))));
}

} // namespace

TStageCompareData::TStageCompareData(TPhaseData& phase)
    : TStageCompareData(phase.GetConnection(), [&phase] { return phase.GetAuditCount(); })
{
}

TStageCompareData::TStageCompareData(SqlDatabase& connection, std::function<int()> auditCount)
    : m_connection(connection)
    , m_auditCount(std::move(auditCount))
    , m_provider(std::make_unique<TndADOProvider>())
    , m_stageCompare(std::make_unique<TndDataSet>(QStringLiteral("nddStageCompare")))
{
    m_provider->SetName(QStringLiteral("ndpStageCompare"));
    m_provider->SetTableName(kTable);
    m_provider->SetConnection(&m_connection);
    m_stageCompare->SetProvider(m_provider.get());
    m_stageCompare->OnGetRecordClass
        = [](TndRecordClass& recordClass) { recordClass = ndRecordClass<TStageCompareRecord>(); };
}

TStageCompareData::~TStageCompareData()
{
    m_stageCompare.reset();
    m_provider.reset();
}

void TStageCompareData::RebuildTable(SqlDatabase& db, int auditCount)
{
    if (auditCount >= kStageColumns) {
        throw EQmError(QStringLiteral("本期共有%1轮审核，审核比较最多只能比较%2轮，无法生成比较数据。")
                           .arg(auditCount)
                           .arg(kStageColumns - 1),
            QStringLiteral("StageCompare holds stages 0 to %1, the period has %2")
                .arg(kStageColumns - 1)
                .arg(auditCount));
    }
    const int stages = std::max(0, auditCount) + 1;
    SqlTransaction transaction(db);
    if (db.hasTable(kTable))
        db.exec(QStringLiteral("DROP TABLE %1").arg(SqlDatabase::quoteIdentifier(kTable)));
    createTable(db);

    // One row per bill of the latest stage, in its stored order; the earlier
    // stages fill in their figures by BillsID.
    std::vector<Row> rows;
    std::unordered_map<qint64, size_t> rowOf;
    {
        SqlStatement latest = selectStage(db, stages - 1);
        while (latest.step()) {
            Row& row = rows.emplace_back();
            row.billsID = latest.int64(0);
            row.values.assign(static_cast<size_t>(2 * stages), std::nullopt);
            row.values[static_cast<size_t>(2 * (stages - 1))] = realOf(latest, 1);
            row.values[static_cast<size_t>(2 * (stages - 1) + 1)] = realOf(latest, 2);
            rowOf.emplace(row.billsID, rows.size() - 1);
        }
    }
    for (int stage = 0; stage + 1 < stages; ++stage) {
        SqlStatement earlier = selectStage(db, stage);
        while (earlier.step()) {
            const auto found = rowOf.find(earlier.int64(0));
            if (found == rowOf.end())
                continue;
            Row& row = rows[found->second];
            row.values[static_cast<size_t>(2 * stage)] = realOf(earlier, 1);
            row.values[static_cast<size_t>(2 * stage + 1)] = realOf(earlier, 2);
        }
    }

    QStringList columns { QStringLiteral("BillsID") };
    QStringList marks { QStringLiteral("?") };
    for (int stage = 0; stage < stages; ++stage) {
        columns << quantityColumn(stage) << totalPriceColumn(stage);
        marks << QStringLiteral("?") << QStringLiteral("?");
    }
    SqlStatement insert
        = db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(SqlDatabase::quoteIdentifier(kTable), columns.join(u", "), marks.join(u", ")));
    for (const Row& row : rows) {
        // A bill without any figure gets no row.
        if (!row.hasFigure())
            continue;
        insert.bind(1, row.billsID);
        for (size_t i = 0; i < row.values.size(); ++i)
            insert.bind(static_cast<int>(i) + 2, row.values[i] ? QVariant(*row.values[i]) : QVariant());
        insert.execute();
    }
    transaction.commit();
}

void TStageCompareData::Open()
{
    if (m_stageCompare->Active())
        m_stageCompare->Close();
    RebuildTable(m_connection, m_auditCount());
    m_stageCompare->Open();
    if (!m_stageCompare->FindIndex(QStringLiteral("idxID")))
        m_stageCompare->AddIndex(QStringLiteral("idxID"), QStringLiteral("BillsID"));
}

void TStageCompareData::Close()
{
    m_stageCompare->Close();
}

bool TStageCompareData::IsOpen() const
{
    return m_stageCompare->Active();
}

bool TStageCompareData::HasAmounts(int billsID) const
{
    if (!m_stageCompare->Active())
        return false;
    const auto* record
        = static_cast<const TStageCompareRecord*>(m_stageCompare->FindKey(QStringLiteral("idxID"), billsID));
    if (!record)
        return false;
    for (int stage = 0; stage < TStageCompareRecord::StageCount; ++stage) {
        const TndValue* value = record->TotalPrice(stage);
        if (value && !value->IsNull() && value->AsFloat() != 0)
            return true;
    }
    return false;
}
