#include "measure/compare/TStageCompareData.h"

#include "dataset/TndADOProvider.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndValue.h"
#include "platform/SqlDatabase.h"
#include "platform/StepClock.h"
#include "project/records/TStageCompareRecord.h"
#include "project/tender/TPhaseData.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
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

// BillsID, GatherQuantity and GatherTotalPrice of every row of a stage.
SqlStatement selectStage(SqlDatabase& db, int stage)
{
    return db.prepare(QStringLiteral("SELECT BillsID, GatherQuantity, GatherTotalPrice FROM %1")
                          .arg(SqlDatabase::quoteIdentifier(TPhaseData::GetStageTableName(stage))));
}

// The figures of the bills of the latest stage, stage by stage: a quantity
// and an amount per stage, NaN where the stage has no row for the bill or
// its value is null (the engine never stores a NaN).
class CompareRows
{
public:
    explicit CompareRows(int stages)
        : m_width(static_cast<size_t>(2 * stages))
    {
    }

    // A row for every bill of the latest stage, in its stored order.
    void readLatest(SqlDatabase& db, int stage)
    {
        SqlStatement select = selectStage(db, stage);
        while (select.step()) {
            m_ids.push_back(select.int64(0));
            m_values.resize(m_values.size() + m_width, std::numeric_limits<double>::quiet_NaN());
            put(m_ids.size() - 1, stage, select);
        }
        buildIndex();
    }

    // The stage's figures of the bills that have a row.
    void readEarlier(SqlDatabase& db, int stage)
    {
        SqlStatement select = selectStage(db, stage);
        while (select.step()) {
            const qint64 row = rowOf(select.int64(0));
            if (row >= 0)
                put(static_cast<size_t>(row), stage, select);
        }
    }

    // Inserts the rows with a figure other than 0 into the table's columns
    // (BillsID, then the figures in order), by ascending BillsID so that the
    // key's index grows at its end, several rows per statement.
    void insert(SqlDatabase& db, const QString& table, const QStringList& columns) const
    {
        std::vector<size_t> rows;
        for (size_t row = 0; row < m_ids.size(); ++row) {
            if (hasFigure(&m_values[row * m_width]))
                rows.push_back(row);
        }
        std::sort(rows.begin(), rows.end(), [this](size_t a, size_t b) { return m_ids[a] < m_ids[b]; });
        const QString oneRow
            = QStringLiteral("(?") + QStringLiteral(", ?").repeated(qsizetype(m_width)) + QLatin1Char(')');
        const auto statementFor = [&](size_t count) {
            QStringList values;
            for (size_t i = 0; i < count; ++i)
                values << oneRow;
            return db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                                  .arg(SqlDatabase::quoteIdentifier(table), columns.join(u", "), values.join(u", ")));
        };
        // Under the oldest limit of 999 parameters per statement.
        const size_t batch = std::max<size_t>(1, 999 / (m_width + 1));
        std::optional<SqlStatement> full;
        for (size_t first = 0; first < rows.size(); first += batch) {
            const size_t count = std::min(batch, rows.size() - first);
            std::optional<SqlStatement> rest;
            if (count == batch && !full)
                full = statementFor(batch);
            SqlStatement& statement = count == batch ? *full : rest.emplace(statementFor(count));
            int parameter = 1;
            for (size_t i = first; i < first + count; ++i) {
                const size_t row = rows[i];
                statement.bind(parameter++, m_ids[row]);
                for (size_t k = 0; k < m_width; ++k)
                    statement.bindReal(parameter++, m_values[row * m_width + k]); // NaN binds NULL
            }
            statement.execute();
        }
    }

private:
    void put(size_t row, int stage, const SqlStatement& select)
    {
        double* figures = &m_values[row * m_width + static_cast<size_t>(2 * stage)];
        figures[0] = select.isNull(1) ? std::numeric_limits<double>::quiet_NaN() : select.real(1);
        figures[1] = select.isNull(2) ? std::numeric_limits<double>::quiet_NaN() : select.real(2);
    }

    bool hasFigure(const double* figures) const
    {
        for (size_t i = 0; i < m_width; ++i) {
            if (!std::isnan(figures[i]) && figures[i] != 0)
                return true;
        }
        return false;
    }

    // Bills IDs are dense in a ledger: a table by ID when they are, else a
    // hash.
    void buildIndex()
    {
        if (m_ids.empty())
            return;
        const auto [low, high] = std::minmax_element(m_ids.begin(), m_ids.end());
        m_low = *low;
        if (static_cast<quint64>(*high - *low) < 8 * m_ids.size() + 1024) {
            m_dense.assign(static_cast<size_t>(*high - *low) + 1, -1);
            for (size_t row = 0; row < m_ids.size(); ++row)
                m_dense[static_cast<size_t>(m_ids[row] - m_low)] = static_cast<qint64>(row);
        } else {
            m_sparse.reserve(static_cast<qsizetype>(m_ids.size()));
            for (size_t row = 0; row < m_ids.size(); ++row)
                m_sparse.insert(m_ids[row], static_cast<qint64>(row));
        }
    }

    qint64 rowOf(qint64 billsID) const
    {
        if (!m_dense.empty()) {
            const qint64 offset = billsID - m_low;
            return offset >= 0 && offset < static_cast<qint64>(m_dense.size()) ? m_dense[static_cast<size_t>(offset)]
                                                                               : -1;
        }
        return m_sparse.value(billsID, -1);
    }

    size_t m_width;
    std::vector<qint64> m_ids;
    std::vector<double> m_values;
    qint64 m_low = 0;
    std::vector<qint64> m_dense;
    QHash<qint64, qint64> m_sparse;
};

// The engine of this system overwrites every page a delete frees; the old
// comparison rows repeat what the stage tables hold, so its table is dropped
// without that. The setting comes back when this goes.
class PlainDelete
{
public:
    explicit PlainDelete(SqlDatabase& db)
        : m_db(db)
        , m_previous(db.scalar(QStringLiteral("PRAGMA main.secure_delete")).value_or(QVariant(0)).toInt())
    {
        m_db.exec(QStringLiteral("PRAGMA main.secure_delete = 0"));
    }
    ~PlainDelete()
    {
        try {
            m_db.exec(QStringLiteral("PRAGMA main.secure_delete = %1").arg(m_previous));
        } catch (...) {
            // The setting only decides how freed pages are wiped.
        }
    }
    PlainDelete(const PlainDelete&) = delete;
    PlainDelete& operator=(const PlainDelete&) = delete;

private:
    SqlDatabase& m_db;
    int m_previous;
};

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
    {
        const StepClock::Step step(QStringLiteral("drop and create"));
        if (db.hasTable(kTable)) {
            PlainDelete plain(db);
            db.exec(QStringLiteral("DROP TABLE %1").arg(SqlDatabase::quoteIdentifier(kTable)));
        }
        createTable(db);
    }

    // One row per bill of the latest stage; the earlier stages fill in their
    // figures by BillsID.
    CompareRows rows(stages);
    {
        const StepClock::Step step(QStringLiteral("latest stage"));
        rows.readLatest(db, stages - 1);
    }
    {
        const StepClock::Step step(QStringLiteral("earlier stages"));
        for (int stage = 0; stage + 1 < stages; ++stage)
            rows.readEarlier(db, stage);
    }

    QStringList columns { QStringLiteral("BillsID") };
    for (int stage = 0; stage < stages; ++stage)
        columns << quantityColumn(stage) << totalPriceColumn(stage);
    {
        // A bill without any figure gets no row.
        const StepClock::Step step(QStringLiteral("insert"));
        rows.insert(db, kTable, columns);
    }
    const StepClock::Step step(QStringLiteral("commit"));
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
