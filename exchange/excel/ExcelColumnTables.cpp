/*
 * Holds the column layouts of the exports as ordered tables that pair a record field with a
 * caption, a width and an alignment. Each function builds its table on the first call and
 * afterwards hands out a const reference to that same table, so callers share it and cannot alter
 * it. The order of the entries is the order of the columns. Two of the tables are derived from the
 * peg table by position, so moving a column there changes them too.
 */
#include "exchange/excel/ExcelColumnTables.h"

namespace
{

constexpr int L = 1, C = 2, R = 3;

// Key and lookup fields stay empty and the lookup index is -1, so each column made here reads its
// value from the row's own record. Field names must be plain Latin-1, while captions are decoded
// as UTF-8.
TColInfo col(const char* field, const char* caption, int width, int alignment)
{
    return TColInfo { QString::fromLatin1(field), {}, {}, -1, QString::fromUtf8(caption), width, alignment };
}

} // namespace

const TColInfoTable& LedgerExportCols()
{
    static const TColInfoTable cols
        = { col("Code", "项目节编号", 120, L), col("B_Code", "清单编号", 80, L), col("Name", "名称", 200, L),
              col("Units", "单位", 40, C), col("Price", "单价", 60, R), col("OrgQuantity", "数量", 80, R),
              col("OrgTotalPrice", "金额", 80, R), col("DrawingCode", "图号", 100, L), col("MemoStr", "备注", 80, L) };
    return cols;
}

const TColInfoTable& LedgerExportColsWithMis()
{
    // Differs from the plain table in the amount as well: with the two extra quantities shown it
    // takes TotalPrice, not OrgTotalPrice.
    static const TColInfoTable cols
        = { col("Code", "项目节编号", 120, L), col("B_Code", "清单编号", 80, L), col("Name", "名称", 200, L),
              col("Units", "单位", 40, C), col("Price", "单价", 60, R), col("OrgQuantity", "施工图数量", 90, R),
              col("MisQuantity", "设计错漏数量", 90, R), col("OthQuantity", "其他错漏数量", 90, R),
              col("TotalPrice", "金额", 80, R), col("DrawingCode", "图号", 100, L), col("MemoStr", "备注", 80, L) };
    return cols;
}

const TColInfoTable& FxBillsExportCols()
{
    static const TColInfoTable cols = { col("Code", "预算项目节", 120, L), col("B_Code", "清单子目号", 80, L),
        col("Name", "名称", 200, L), col("Units", "单位", 40, C), col("OrgQuantity", "清单数量", 80, R),
        col("DgnQuantity1", "设计数量1", 80, R), col("DgnQuantity2", "设计数量2", 80, R), col("Price", "单价", 60, R),
        col("OrgTotalPrice", "合价", 80, R), col("DrawingCode", "图号", 100, L), col("MemoStr", "备注", 80, L) };
    return cols;
}

const TColInfoTable& FxBillsExportColsWithMis()
{
    static const TColInfoTable cols = { col("Code", "预算项目节", 120, L), col("B_Code", "清单子目号", 80, L),
        col("Name", "名称", 200, L), col("Units", "单位", 40, C), col("OrgQuantity", "清单数量", 90, R),
        col("MisQuantity", "设计错漏数量", 90, R), col("OthQuantity", "其他错漏数量", 90, R),
        col("DgnQuantity1", "设计数量1", 80, R), col("DgnQuantity2", "设计数量2", 80, R), col("Price", "单价", 60, R),
        col("TotalPrice", "合价", 80, R), col("DrawingCode", "图号", 100, L), col("MemoStr", "备注", 80, L) };
    return cols;
}

const TColInfoTable& PegExportCols()
{
    static const TColInfoTable cols = { col("Code", "项目节编号", 120, L), col("B_Code", "清单编号", 80, L),
        col("Name", "名称", 200, L), col("Units", "单位", 40, C), col("Price", "单价", 60, R),
        col("Quantity", "数量", 90, R), col("TotalPrice", "金额", 80, R), col("Peg", "桩号", 80, L),
        col("DrawingCode", "图号", 80, L), col("MemoStr", "备注", 80, L) };
    return cols;
}

const TColInfoTable& GclGatherExportCols()
{
    static const TColInfoTable cols = [] {
        TColInfoTable swapped = PegExportCols();
        // Works on a copy, so the peg table keeps its order. B_Code comes first and Code second,
        // each taking its own width and alignment along.
        std::swap(swapped[0], swapped[1]);
        return swapped;
    }();
    return cols;
}

const TColInfoTable& GclRelaExportCols()
{
    static const TColInfoTable cols = [] {
        TColInfoTable rela = { col("B_Code", "清单编号", 80, L), col("PegXmjCode", "项目节编号", 120, L),
            col("PegXmjName", "名称", 200, L), col("PegXmjUnits", "单位", 40, C) };
        const TColInfoTable& peg = PegExportCols();
        // Skips the peg table's first four columns, Code, B_Code, Name and Units, whose place the
        // four above take. Price to MemoStr follow, which makes ten columns in all. The offset has
        // to change with any column put in or removed before Price.
        rela.insert(rela.end(), peg.begin() + 4, peg.end());
        return rela;
    }();
    return cols;
}
