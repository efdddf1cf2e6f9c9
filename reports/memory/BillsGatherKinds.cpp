#include "reports/memory/BillsGatherKinds.h"

#include <iterator>

namespace
{

using Read = TGatherRead;
using Out = TGatherOutput;
using Roles = TGatherRoles;
using Amount = TGatherAmount;

// Fixed items the kinds start at or show in amount rows. The shipped ledger
// template has no item 21 (ledgers of another layout hold land acquisition
// and demolition compensation there): a tender made from it adds nothing to
// that kind.
constexpr int kFixedLand = 21; // land acquisition and demolition compensation
constexpr int kFixedEquipment = 51;
// The closing rows of the bills lists, on the nodes of the shipped ledger
// template: 计日工合计, 暂列金额（不含计日工总额）, 索赔 and the employer's
// claims the ledger deducts, 发包人索赔（扣减）.
constexpr int kTemplateDaywork = 2;
// 价格调整: 材料价差调整 (54) and 价格指数调差 below it.
constexpr int kTemplatePriceAdjustment = 7;
// The template's bills of chapters 100 to 700, whose children are the
// chapters: the parts of the works the chapter forms are read by.
constexpr int kTemplateChapters = 1;
constexpr int kTemplateProvisionalSum = 3;
constexpr int kTemplateClaims = 9;
constexpr int kTemplateEmployerClaims = 16;
constexpr int kTemplateEstimateAdjustment = 34; // 暂估价调整
constexpr int kTemplateReward = 15; // 奖励

// clang-format off
// The amount rows of a tender's block of the bills lists.
constexpr TGatherAmountRow kTotalRows[] = {
    { "合计", 1, Amount::ListTotal },
};
constexpr TGatherAmountRow kPaymentRows[] = {
    { "小计", 1, Amount::ListTotal },
    { "变更引起调整合计", 2, Amount::Caption },
    { "工程项目调价合计", 3, Amount::FixedItem, kTemplatePriceAdjustment },
    { "工程项目索赔合计", 3, Amount::FixedItem, kTemplateClaims },
    // The claims the ledger deducts, with the ledger's sign: 金额合计 takes
    // them off.
    { "发包人索赔（扣减）", 3, Amount::FixedItem, kTemplateEmployerClaims },
    { "计日工支出合计", 3, Amount::FixedItem, kTemplateDaywork },
    // The provisional sums, the provisional-estimate adjustment and the
    // reward count in the ledger's total below, so each has a row of its
    // own: the block's rows then add up to it.
    { "暂列金额合计", 3, Amount::FixedItem, kTemplateProvisionalSum },
    { "暂估价调整合计", 3, Amount::FixedItem, kTemplateEstimateAdjustment },
    { "奖励合计", 3, Amount::FixedItem, kTemplateReward },
    // The tender's ledger totals, as its 0号台账 gives them: the rows above
    // are their parts.
    { "金额合计", 3, Amount::FixedItem, kGatherTenderTotals },
    { "设备费", 4, Amount::FixedItem, kFixedEquipment },
};
constexpr TGatherAmountRow kBillsTotalsRows[] = {
    { "第100章至900章清单合计", 1, Amount::ListTotal },
    { "计日工合计", 2, Amount::FixedItem, kTemplateDaywork },
    { "暂列金额合计", 2, Amount::FixedItem, kTemplateProvisionalSum },
    { "其他类别费用合计", 2, Amount::FixedItemLessAbove, kGatherTenderTotals },
    { "金额合计", 3, Amount::FixedItem, kGatherTenderTotals },
};

// The fixed items whose bills an amount row of the list shows (the daywork's
// labour, materials and machinery count there, not among the bills as well).
// The leaves under the template's other items are no bills of any list.
constexpr int kPaymentOwnRows[] = { kTemplateDaywork };
constexpr int kBillsTotalsOwnRows[] = { kTemplateDaywork };

constexpr const char* kBasicCost = "公路基本造价";
constexpr const char* kAmountTotal = "金额合计";

constexpr TBillsGatherKind kKinds[] = {
    /*  0 */ { .Output = Out::FxBills },
    /*  1 */ { .WithoutBills = true, .Output = Out::FxBills },
    /*  2 */ { .Read = Read::BillsList, .Output = Out::GclBills },
    /*  3 */ { .WithoutBills = true, .Output = Out::ProjectBills },
    /*  4 */ { .WithoutBills = true, .SplitByPrice = false, .Output = Out::EstimateBills,
               .Roles = Roles::DesignStages, .TotalCaption = kBasicCost },
    /*  5 */ { .WithoutBills = true, .SplitByPrice = false, .Output = Out::EstimateBills,
               .Roles = Roles::ApprovedEstimate, .TotalCaption = kBasicCost },
    /*  6 */ { .Read = Read::BillsList, .FixedItems = true, .TenderTotals = true, .Output = Out::ProjectGclBills,
               .AmountRows = kPaymentRows, .OwnRowItems = kPaymentOwnRows },
    /*  7 */ { .Read = Read::FixedChildren, .FixedItem = kTemplateChapters, .WithoutBills = true,
               .Output = Out::FxBills, .TotalCaption = kAmountTotal },
    /*  8 */ { .Read = Read::FixedChildren, .FixedItem = kTemplateChapters, .WithoutBills = true,
               .Output = Out::FxBills },
    /*  9 */ { .Read = Read::BillsList, .PricedBillsOnly = true, .FixedItems = true, .TenderTotals = true,
               .Output = Out::ProjectGclBills, .AmountRows = kBillsTotalsRows,
               .OwnRowItems = kBillsTotalsOwnRows },
    /* 10 */ { .Read = Read::ChangeOrders, .Output = Out::BGLFlow },
    // Each tender's chapters (各标段项目节工程量对比汇总表（按章）), its 金额合计
    // the ledger's bills of chapters 100 to 700.
    /* 11 */ { .Read = Read::FixedSubtree, .FixedItem = kTemplateChapters, .Output = Out::ProjectBills,
               .TotalCaption = kAmountTotal, .GrandTotalCaption = "金额总计：%1" },
    // The unit works of a highway contract are its chapters, each with its
    // work items and bills (多标段分项工程量汇总表（按单位工程）).
    /* 12 */ { .Read = Read::FixedChildren, .FixedItem = kTemplateChapters, .Output = Out::FxBills },
    // The whole of each tender (多标段分项工程量汇总表（合计）).
    /* 13 */ { .Read = Read::WholeTree, .Output = Out::FxBills },
    /* 14 */ { .Read = Read::BillsList, .FixedItems = true, .Output = Out::ProjectGclBills,
               .AmountRows = kTotalRows },
    /* 15 */ { .Read = Read::FixedSubtree, .FixedItem = kFixedLand, .SplitByPrice = false,
               .Output = Out::EstimateBills, .Roles = Roles::DesignStages,
               .FirstTopCaption = "土地征用及拆迁补偿费用合计" },
    /* 16 */ { .Output = Out::FxBills, .TotalCaption = kBasicCost },
    /* 17 */ { .WithoutBills = true, .SplitByPrice = false, .Output = Out::EstimateBills,
               .Roles = Roles::DesignStages },
};
// clang-format on

} // namespace

const TBillsGatherKind* BillsGatherKindOf(int kind)
{
    return kind >= 0 && kind < int(std::size(kKinds)) ? &kKinds[kind] : nullptr;
}
