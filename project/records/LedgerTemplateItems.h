#pragma once

#include <QString>

class TndIDTreeNode;

// The items of the ledger template (0号台账) keep the IDs the template gives
// them, all below 100; the items made in the program take IDs from 100 up.
// The ledger counts the figures of a leaf where the template's top-level item
// it stands under puts them: among the bills under 第100章至700章清单合计 (1)
// and 计日工合计 (2), in that item's own row under any other (7-2 价格指数调差
// in 价格调整, a sub-item of the user's in 暂估价调整, 索赔, 奖励 or
// 发包人索赔（扣减）, with or without a bill code).
constexpr int kLedgerTemplateIDLimit = 100;
constexpr int kLedgerBillsOfChapters = 1; // 第100章至700章清单合计
constexpr int kLedgerDaywork = 2; // 计日工合计
// 7-1 材料价差调整: its amount is what the material price adjustment computes,
// so no row goes below it.
constexpr int kLedgerMaterialAdjustment = 54;

// Whether the ledger's total deducts the amounts of an item of the ledger
// template, by its ID: the employer's claims, 发包人索赔（扣减）, which the
// ledger shows as entered and takes off its total.
constexpr bool LedgerDeducts(int templateItemId)
{
    return templateItemId == 16;
}

// The items of the ledger template whose figures make the ledger's total
// (the 合计 of 0号台账), in the order it adds them: 第100章至700章清单合计,
// 计日工合计, 暂列金额, 价格调整, 奖励, 发包人索赔（扣减） (taken off, see
// LedgerDeducts), 暂估价调整 and 索赔.
constexpr int kLedgerTotalItems[] = { 1, 2, 3, 7, 15, 16, 34, 9 };

// The ledger's total of one amount, from that amount of each item of
// kLedgerTotalItems (amountOf(id), 0 for an item the ledger lacks), the
// items it deducts taken off.
template <class AmountOf> double LedgerTotalOf(AmountOf amountOf)
{
    double total = 0;
    for (const int id : kLedgerTotalItems)
        total += LedgerDeducts(id) ? -amountOf(id) : amountOf(id);
    return total;
}

// Whether the work items below an item of the ledger template hold bills of
// quantities that the ledger counts as bills: the chapters of 第100章至700章
// 清单合计 and the labour, materials and machinery of 计日工合计. Below the
// other fixed items a bill would count as a price adjustment, a claim, a
// provisional sum or a deduction, or not at all.
constexpr bool HoldsBillItems(int templateItemId)
{
    return templateItemId == kLedgerBillsOfChapters || templateItemId == kLedgerDaywork;
}

// The chapter (1 for 第100章 … 9 for 第900章) an item's name heads, 0 when it
// names none; "第100章至700章清单合计" names a range, not one chapter.
int ChapterOfItemName(const QString& name);

// The top-level items of the ledger template besides those two, each
// counting its leaves in its own row: 已包含在清单合计中的…暂估价 (10),
// 清单合计减去…暂估价 (11), 暂列金额（不含计日工总额） (3), 投标报价 (12),
// 价格调整 (7), 暂估价调整 (34), 索赔 (9), 奖励 (15), 发包人索赔（扣减） (16).
constexpr int kLedgerItemsOutsideBills[] = { 10, 11, 3, 12, 7, 34, 9, 15, 16 };

// The item of the ledger template a top-level item of the ledger is, by its
// ID and name: the ID when it is one of the template's top-level items, 0
// for any other (an item of the user's, or of a ledger of another layout).
// A chapter that a ledger of another layout keeps at the top ("第300章
// 路面") is no item of the template, whatever its ID.
int LedgerTemplateItemOf(int topID, const QString& topName);

// The template item whose figures the ledger counts a node's figures in: the
// template item of the top-level item it stands under (the node itself at
// the top), 0 under an item of the user's. Reads the nodes' bills records.
int LedgerTemplateItemOf(const TndIDTreeNode& node);

// LedgerTemplateItemOf for the nodes of a walk in tree order, as a list over
// every leaf of a large ledger makes one: the top-level item is read once
// while the walk stays under it. For one walk over a tree left unchanged.
class TLedgerTemplateItemWalk
{
public:
    int Of(const TndIDTreeNode& node);

private:
    const TndIDTreeNode* m_top = nullptr;
    int m_item = 0;
};

// Whether the leaves under a top-level item of the ledger, by its template
// item (LedgerTemplateItemOf), are bills: under 第100章至700章清单合计, under
// 计日工合计, or under an item of the user's.
constexpr bool CountsAsBills(int templateItem)
{
    return templateItem == 0 || HoldsBillItems(templateItem);
}
