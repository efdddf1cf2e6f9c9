#pragma once

// An amount of a ledger bill as the ledger's totals read it: the contract
// amount (TotalPrice) or an accumulated measured amount (AddDealTotalPrice,
// AddQcTotalPrice, AddPcTotalPrice, AddGatherTotalPrice).
enum class BillsAmount { TotalPrice = 0, AddDeal = 1, AddQc = 2, AddPc = 3, AddGather = 4 };

// Whether the ledger's total deducts the amounts of an item of the ledger
// template, by its ID: the employer's claims, 发包人索赔（扣减）, which the
// ledger shows as entered and takes off its total.
constexpr bool LedgerDeducts(int templateItemId)
{
    return templateItemId == 16;
}

// Whether the work items below an item of the ledger template hold bills of
// quantities that the ledger counts as bills: the chapters of 第100章至700章
// 清单合计 and the labour, materials and machinery of 计日工合计. Below the
// other fixed items a bill would count as a price adjustment, a claim, a
// provisional sum or a deduction, or not at all.
constexpr bool HoldsBillItems(int templateItemId)
{
    return templateItemId == 1 || templateItemId == 2;
}
