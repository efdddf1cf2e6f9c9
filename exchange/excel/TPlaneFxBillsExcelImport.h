#pragma once

#include "exchange/excel/TDetailExcelImport.h"

#include <memory>

class TBillsCacheNode;
class TBillsCacheTree;

// "导入台账(平面结构)至项目节": a flat sheet with up to seven level columns
// ("第1层" … "第7层", merged down over the rows of a level) and the bill
// columns becomes a sub-tree of work-breakdown items and bills under the
// selected ledger node. A level name met again under the same parent is the
// same item; the same bill (code, name, unit, price) twice under one item is
// one bill with the quantities added.
class TPlaneFxBillsExcelImport : public TDetailExcelImport
{
public:
    explicit TPlaneFxBillsExcelImport(TProjectData& tender);
    ~TPlaneFxBillsExcelImport() override;

    int ParentID = -1;

protected:
    void BeginImport() override;
    void EndImport() override;
    void ReadData() override;

private:
    bool findHeader();
    void readGroup(int level, TBillsCacheNode* parent);
    void readBill(TBillsCacheNode* parent);
    // Notes the bill of the current row when its figures do not fit.
    void checkBill(const TBillsCacheNode& bill);
    void write();

    std::unique_ptr<TBillsCacheTree> m_tree;
    int m_row = 0;
    int m_levelCols[7] = { -1, -1, -1, -1, -1, -1, -1 };
    int m_bCodeCol = -1, m_nameCol = -1, m_unitsCol = -1, m_quantityCol = -1, m_priceCol = -1;
    int m_drawingCol = -1, m_memoCol = -1;
};
