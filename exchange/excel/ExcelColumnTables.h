#pragma once

#include <QString>
#include <vector>

// One column of a table export: the field that fills it, where the value
// comes from (LookupIndex -1: the row's own record; else the lookup data set
// of that index whose LookupFields equal the row's KeyField), its header,
// its width in pixels and the horizontal alignment of its data cells (1
// left, 2 centre, 3 right).
struct TColInfo {
    QString FieldName;
    QString KeyField;
    QString LookupFields;
    int LookupIndex = -1;
    QString Caption;
    int Width = 80;
    int Alignment = 1;
};
using TColInfoTable = std::vector<TColInfo>;

// The column tables of the ledger exports and the partition tool.
const TColInfoTable& LedgerExportCols();
const TColInfoTable& LedgerExportColsWithMis();
const TColInfoTable& FxBillsExportCols();
const TColInfoTable& FxBillsExportColsWithMis();
const TColInfoTable& PegExportCols();
const TColInfoTable& GclGatherExportCols();
const TColInfoTable& GclRelaExportCols();
