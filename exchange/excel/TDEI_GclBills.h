#pragma once

#include "exchange/excel/TDetailExcelImport.h"

#include <memory>

class TGclCacheTree;

// "导入工程量清单至项目节": a list of bill items in fixed columns (A code, B
// name, C unit, D quantity, E unit price; the first row is skipped) becomes
// bills under the selected ledger node, nested by their codes and grouped
// under chapter rows ("第100章至…").
class TDEI_GclBills : public TDetailExcelImport
{
public:
    explicit TDEI_GclBills(TProjectData& tender);
    ~TDEI_GclBills() override;

    void ImportFileToParent(const QString& fileName, int parentID);

protected:
    void BeginImport() override;
    void EndImport() override;
    void ReadData() override;

private:
    void write();

    int m_parentID = -1;
    std::unique_ptr<TGclCacheTree> m_tree;
};
