#pragma once

#include "measure/gathers/TGclGatherModel.h"

#include <QString>
#include <functional>

class SqlDatabase;
class TProjectData;

// The preparation tables ("rdp_") of one report window: any left behind are
// dropped when it is made, the tables are built at most once on the first
// template that asks for them, and dropped again when it is freed.
class TReportPrepare
{
public:
    // Runs a gather and hands its result to the callback.
    using GatherRunner = std::function<void(const TGclGatherModel::GatheredEvent& onGathered)>;

    // Over the tender's working main database and its bills gather (with the
    // signed-contract and change-order bills).
    explicit TReportPrepare(TProjectData& tender);
    TReportPrepare(SqlDatabase& db, GatherRunner runner);
    ~TReportPrepare();
    TReportPrepare(const TReportPrepare&) = delete;
    TReportPrepare& operator=(const TReportPrepare&) = delete;

    // The template's "数据准备" mode: 1 builds the bills gather tables (once);
    // other modes do nothing. False when the build failed: then no rdp_
    // table is left half made, and the next template tries again.
    bool Prepare(int mode);
    bool Prepared() const { return m_prepared; }

    // Test seam, handed to the writer (TrdpBillsGatherData::BeforeTable).
    std::function<void(const QString& table)> BeforeTable;

private:
    bool prepareBillsGather();
    void buildTables();
    void dropRdpTables() noexcept;

    SqlDatabase& m_db;
    GatherRunner m_runner;
    bool m_prepared = false;
};
