#pragma once

#include "exchange/excel/ExcelColumnTables.h"
#include "exchange/excel/TExcelExportBase.h"

class TndDataSet;

// Writes the records of a master data set, each followed by the records of a
// detail data set that link to it (the tender partition tool). Values are
// written as they are typed: numbers as number cells.
class TMasterExcelExportor : public TExcelExportBase
{
public:
    // Without detail columns the master columns serve the detail rows too.
    void SetColumns(const TColInfoTable& masterCols, const TColInfoTable* detailCols = nullptr);
    void SetMasterDataSet(const TndDataSet& dataSet, const QString& keyField);
    void SetDetailDataSet(const TndDataSet& dataSet, const QString& linkField);

    // Nothing at all (no file, no question) without a master data set.
    void ExportToFile(const QString& fileName);

private:
    TColInfoTable m_masterCols;
    TColInfoTable m_detailCols;
    bool m_hasDetailCols = false;
    const TndDataSet* m_master = nullptr;
    QString m_keyField;
    const TndDataSet* m_detail = nullptr;
    QString m_linkField;
};
