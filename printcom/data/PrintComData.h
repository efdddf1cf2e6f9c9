#pragma once

#include "platform/SqlQueryGuard.h"
#include "printcom/template/PrintComTypes.h"

#include <QList>
#include <QString>
#include <functional>

class SqlDatabase;
class TndDataSet;
class TndDataView;

// The events a data fetch raises, copied from the report component before
// each fetch; an empty one is skipped.
struct TDataSourceHandlers {
    // (ConditionType, DataType, the value as text) of each bound parameter.
    std::function<void(int, int, const QString&)> OnSetParam;
    // The stream type of the picture at (source, row): 0 bmp, 1 jpg, 2 jpeg,
    // 3 ico, 4 wmf, 5 emf, 100 ole.
    std::function<void(int source, int row, int& streamType)> OnSetStreamType;
    std::function<void(const TDatasetInfoRec&, TndDataSet*&)> OnGetDataSet;
    std::function<void(const TDatasetInfoRec&, TndDataView*&)> OnGetDataView;
    // The host's connection for queries; the fetch never closes it.
    std::function<void(SqlDatabase*&)> OnGetConnection;
};

// One fetch of a report level: where pictures go, which template it is (for
// messages) and the handlers.
struct TFetchContext {
    TDataSourceHandlers Handlers;
    QString TempFolder; // ends with a separator
    QString TemplateName;
    // What each of the template's queries may cost.
    SqlQueryBounds QueryBounds;
};

// The report data sources. The fields of a level are filled by position: each
// source fills the fields from a running column offset on and advances it by
// its column count; columns beyond the last field are dropped.
namespace PrintComData
{
// Kinds 0 to 3 (database engines that do not exist here): fetch nothing and
// say so once per fetch.
void RunBdeQueries(const TDBInfoRec& dbInfo, const QList<TParamRec*>& params, const QList<TSQLRec*>& queries,
    const QList<TFieldRec*>& fields, TFetchContext& context);
// Kind 4: queries on the host's SQLite connection (or a database file named
// by the template's connection text, opened read-only). Only a single SELECT
// (or WITH … SELECT) runs, its placeholders bound from the parameters in
// order; anything else raises EPrintComError naming the template. A query
// beyond the context's bounds raises EQmError and fills none of its fields.
void RunAdoQueries(const TDBInfoRec& dbInfo, const QList<TParamRec*>& params, const QList<TSQLRec*>& queries,
    const QList<TFieldRec*>& fields, TFetchContext& context);
// Kind 5: the host's data sets, one per binding.
void FetchFromDataSets(
    const QList<TDatasetInfoRec*>& bindings, const QList<TFieldRec*>& fields, TFetchContext& context);
// Kind 6: the host's data views, one per binding.
void FetchFromDataViews(
    const QList<TDatasetInfoRec*>& bindings, const QList<TFieldRec*>& fields, TFetchContext& context);

// Reads one data set into the fields from columnOffset on; false (after one
// message) when it failed, the offset then unchanged.
bool ReadDataSetIntoFields(
    TndDataSet& dataSet, const QList<TFieldRec*>& fields, TFetchContext& context, int sourceIndex, int& columnOffset);
// Reads one data view by its columns' field names; a failure ends the
// reading silently.
bool ReadDataViewIntoFields(TndDataView& view, const QList<TFieldRec*>& fields, int columnOffset);

// The connection a report's queries run on: the host's (OnGetConnection),
// else the database file the template's connection text names, opened
// read-only into owned.
SqlDatabase& QueryConnection(const TDBInfoRec& dbInfo, const TDataSourceHandlers& handlers, SqlDatabase& owned);

// Runs a report query read-only and returns its columns (the "sql" formula
// function); the same checks and bounds as RunAdoQueries.
QList<QVariantList> RunQueryColumns(SqlDatabase& db, const QString& sql, const QVariantList& params,
    const QString& templateName, const SqlQueryBounds& bounds = {});
// True when sql is one read-only SELECT or WITH … SELECT statement.
bool IsReadOnlyQuery(SqlDatabase& db, const QString& sql);
// The value a field of the type holds for v (an invalid variant when the type
// is not filled from a data set).
QVariant ConvertForField(int dataType, const QVariant& v, bool fromView);
} // namespace PrintComData
