/*
 * Hands the columns, master table and detail table of the chosen page to the exporter and returns
 * the name of the file it wrote.
 */
#include "gather/partition/TtpExcelExport.h"

#include "exchange/excel/ExcelColumnTables.h"
#include "exchange/excel/TMasterExcelExportor.h"
#include "gather/partition/TtpPartTender.h"
#include "gather/partition/TtpPegGclGatherData.h"
#include "gather/partition/TtpPeg_GclData.h"

QString ExportRangeToExcel(TtpPartTender& range, TtpExportPage page, const QString& fileName)
{
    TMasterExcelExportor exportor;
    if (page == TtpExportPage::InsidePegs) {
        const TtpPeg_GclData& data = range.InsideData();
        exportor.SetColumns(PegExportCols());
        exportor.SetMasterDataSet(data.nddPeg(), QStringLiteral("ID"));
        // Rows are joined by PegID: the item with ID 3 is followed by the bills whose PegID is 3.
        exportor.SetDetailDataSet(data.nddGclBills(), QStringLiteral("PegID"));
    } else {
        const TtpPegGclGatherData& data = range.GclGatherData();
        // This page passes a second column set as well, and its detail rows find their merged bill
        // by GclID.
        exportor.SetColumns(GclGatherExportCols(), &GclRelaExportCols());
        exportor.SetMasterDataSet(data.nddGclGather(), QStringLiteral("ID"));
        exportor.SetDetailDataSet(data.nddGclRela(), QStringLiteral("GclID"));
    }
    exportor.ExportToFile(fileName);
    return exportor.WrittenFile();
}
