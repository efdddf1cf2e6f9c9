// The report data of one tender on generated tenders opened as a user would:
//   report.per_period: the per-period completion table (data type 7) of a
//     tender of 20 periods and 20,000 ledger records, against opening the
//     20 period databases through the program's connection and reading
//     every row of each one's last audit round. Goal: ratio at most 1.5.
//   report.bills_bg: the grouped bills measurement (data type 2) of a tender
//     of 50,000 ledger records, against grouping the same leaves (code, name
//     and unit lower-cased, exact price) of the viewed round in a QHash and
//     summing their eight current amounts. Goal: ratio at most 2.
#include "bench/BenchReport.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndValue.h"
#include "measure/TenderModules.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TMeasureModules.h"
#include "measure/measurement/TStageData.h"
#include "platform/QmError.h"
#include "platform/SqlDatabase.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/storage/TEncryptConnection.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "reports/memory/TrmGclBillsAddData.h"
#include "reports/memory/TrmGclBillsBGData.h"
#include "tools/TenderGenerator.h"

#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{

int fail(const char* text)
{
    std::fprintf(stderr, "bench_reports_memory: %s\n", text);
    return 1;
}

std::unique_ptr<TProjectData> openGenerated(const QString& simpleName, const TenderSpec& spec)
{
    writeTenderFile(GetProjectsPath() + simpleName, spec);
    auto tender = std::make_unique<TProjectData>();
    TTenderListRecord record;
    record.ID = 1;
    record.Name = QStringLiteral("基准标段");
    record.FileName = simpleName;
    tender->Open(record);
    return tender;
}

// Every row of the last round of each period, through the program's
// connection to a period database.
qint64 readLastRounds(TProjectData& tender, int periods, int auditRounds)
{
    qint64 values = 0;
    const QString table = TPhaseData::GetStageTableName(auditRounds);
    for (int n = 1; n <= periods; ++n) {
        TEncryptConnection connection;
        connection.Open(tender.GetPhaseFilePath(n));
        SqlStatement select = connection.GetConnection().prepare(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
        const int columns = select.columnCount();
        while (select.step()) {
            for (int c = 0; c < columns; ++c)
                values += select.isNull(c) ? 0 : 1;
        }
        connection.Close();
    }
    return values;
}

// The baseline of the grouped measurement: the viewed round's leaves with a
// gathered amount, grouped by their lower-cased texts and exact price.
int groupInHashMap(TProjectData& tender)
{
    const TndDataSet& bills = TLedgerModules::Of(tender)->BillsData().nddBills();
    const TStageData& stage = *TMeasureModule::Of(tender)->StageData();
    QHash<QString, std::array<double, 8>> groups;
    for (int r = 0; r < bills.RecordCount(); ++r) {
        const auto* record = static_cast<const TBillsRecord*>(bills.Records(r));
        if (!record->IsLeaf()->AsBoolean() || record->B_Code()->AsString().isEmpty())
            continue;
        const TStageRecord* values = stage.FindRecord(record->ID()->AsInteger());
        if (!values || values->GatherTotalPrice()->AsFloat() == 0)
            continue;
        const double price = record->Price()->AsFloat();
        char bits[sizeof price];
        std::memcpy(bits, &price, sizeof bits);
        const QString key = record->B_Code()->AsString().toCaseFolded() + QChar(0x1f)
            + record->Name()->AsString().toCaseFolded() + QChar(0x1f) + record->Units()->AsString().toCaseFolded()
            + QChar(0x1f) + QLatin1String(QByteArray(bits, sizeof bits).toHex());
        std::array<double, 8>& sums = groups[key];
        const TndValue* amounts[]
            = { values->DealQuantity(), values->DealTotalPrice(), values->QcQuantity(), values->QcTotalPrice(),
                  values->PcQuantity(), values->PcTotalPrice(), values->GatherQuantity(), values->GatherTotalPrice() };
        for (size_t i = 0; i < sums.size(); ++i)
            sums[i] += amounts[i]->AsFloat();
    }
    return static_cast<int>(groups.size());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    if (!home.isValid())
        return fail("no temporary folder");
    qputenv("QUMETRA_HOME", QFile::encodeName(home.path()));
    PrepareProgramFolder();
    InstallTenderModules();
    try {
        // ---- report.per_period
        constexpr int kPeriods = 20;
        const TenderSpec periodSpec { .bills = 20000, .seed = 37, .periods = kPeriods, .auditRounds = 1 };
        auto periodTender = openGenerated(QStringLiteral("{PERIODS}"), periodSpec);
        TrmGclBillsAddData addData;
        int rows = 0;
        qint64 values = 0;
        const BenchTimes perPeriod
            = bestAlternating({ [&] { rows = addData.GetDataSet(*periodTender)->RecordCount(); } },
                { [&] { values = readLastRounds(*periodTender, kPeriods, periodSpec.auditRounds); } });
        if (rows <= 0 || values <= 0)
            return fail("the per-period table came out empty");
        reportBench("report.per_period", perPeriod.ours, perPeriod.base);
        noteBench("report.per_period",
            "goal: ratio at most 1.5; 20 periods, 20000 ledger records, " + std::to_string(rows) + " bills items");
        periodTender.reset();

        // ---- report.bills_bg
        const TenderSpec bgSpec { .bills = 50000, .seed = 38, .periods = 1, .auditRounds = 1 };
        auto bgTender = openGenerated(QStringLiteral("{BG}"), bgSpec);
        TrmGclBillsBGData bgData;
        int groups = 0;
        int baseGroups = 0;
        const BenchTimes grouped
            = bestAlternating({ [&] { groups = bgData.GetDataSet(*bgTender, 3, 0)->RecordCount(); } },
                { [&] { baseGroups = groupInHashMap(*bgTender); } });
        if (groups <= 0 || groups != baseGroups)
            return fail("the grouped measurement and its baseline disagree");
        reportBench("report.bills_bg", grouped.ours, grouped.base);
        noteBench("report.bills_bg",
            "goal: ratio at most 2; 50000 ledger records, " + std::to_string(groups) + " measured bills items");
    } catch (const EQmError& error) {
        std::fprintf(stderr, "bench_reports_memory: %s %s\n", qUtf8Printable(error.userMessage()),
            qUtf8Printable(error.detail()));
        return 1;
    }
    return 0;
}
