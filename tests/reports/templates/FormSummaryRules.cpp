/*
 * Looks up, by a form's exact title, which captioned rows close which others, so the checks can
 * add the parts again and compare. RowSumProblems turns each caption and caption part into an
 * anchored pattern and uses them twice: to keep uncoded summary rows out of the items, and to find
 * the rows a sum adds. Sums may build on other sums, as 本期实际支付 on 本期应付金额 on 本期完成清单金额; each link is
 * checked against the figure the lower row shows, not against a recalculated one. A changed
 * caption therefore affects both what counts as an item and what is added.
 */
#include "tests/reports/templates/FormSummaryRules.h"

#include <algorithm>
#include <iterator>

namespace
{

// The payment items of the fixtures that add to the payable and those it
// takes off: the default items of one tender, the generated items of
// several (支付项2 and 支付项3 add, 支付项4 deducts).
constexpr const char* kAddingPayments = "支付项[23]|开工预付款|材料预付款";
// Only the first character is read as the deduction mark, so this one '-' takes off every caption
// of the alternation; a '-' further in would be matched as text. A matching row that is no item is
// subtracted once. A matching item was already added by kItemRows, so twice its leaves come off:
// other items of 100 and a claim of 10 give 110 - 20 = 90. The brackets in captions such as
// 发包人索赔（扣减） must stay full-width, since ASCII ones would form a regex group and no longer match
// the text.
constexpr const char* kDeductedPayments = "-(?:支付项4|扣回开工预付款|扣回材料预付款|质量保证金|违约金)";

// The certificate's columns of completion: to the end of the previous
// period, in the period, to its end.
const std::vector<const char*> kCompletedColumns { "PreAmount", "CurAmount", "EndAmount" };
// The measured columns of the chapter summaries: before the period, in it
// and to its end.
const std::vector<const char*> kMeasuredColumns { "PreGatherTotalPrice", "CurGatherTotalPrice", "EndGatherTotalPrice" };

// The column lists are copied in while this table is initialised, so they must stay defined above
// it. Captions match whole and keep their inner spaces: 合计 does not match 清单合计, nor 小计 the spaced
// 小  计. kItemsSincePrevious depends on row order: with 小计 rows at positions 3 and 7 of a block,
// the second sums the leaf items at 4 to 6. One pattern 第\d+章 serves all chapters so that each
// subtotal starts after the one before. Empty Parts leave a figure unchecked, yet the entry still
// keeps an uncoded row such as 设备费 out of the items.
const FormSummaries kSummaries[] = {
    { "清单支付报表", { { "本章小计", { kItemsSincePrevious } }, { "合计", { kItemRows } } },
        "本章小计 sums the chapter's bills, 合计 every bill" },
    { "中期支付证书",
        { { "清单合计", { kItemsSincePrevious } },
            { "本期完成清单金额",
                { "清单合计", "计日工", "暂列金额", "价格调整", "暂估价调整", "索赔", "奖励", "-发包人索赔（扣减）" },
                kCompletedColumns },
            { "本期应付金额", { "本期完成清单金额", kAddingPayments, kDeductedPayments }, kCompletedColumns },
            { "本期实际支付", { "本期应付金额" }, kCompletedColumns } },
        "清单合计 sums the chapters above it; 本期完成清单金额 is the ledger's total, 清单合计 and the ledger's "
        "items after it but 变更, which 清单合计 holds (its 备注 says so), the employer's claims taken off; "
        "本期应付金额 is the completion and the other payment items, those marked （减） taken off; "
        "本期实际支付 is what the payable pays. The payment items' 合同金额 is their limit: the payment rows "
        "close the completed columns only" },
    { "各标段工程量清单对比表",
        { { "小计", { kItemRows } },
            { "金额合计",
                { "小计", "工程项目调价合计", "工程项目索赔合计", "-发包人索赔（扣减）", "计日工支出合计",
                    "暂列金额合计", "暂估价调整合计", "奖励合计" } },
            { "变更引起调整合计", {} }, { "设备费", {} } },
        "金额合计 is the 0号台账's total: the bills, the price adjustment, the claims less the employer's, the "
        "daywork, the provisional sums, the provisional-estimate adjustment and the reward; the changes are in "
        "the bills and 设备费 is no part of the total" },
    { "各标段工程量清单对比表（按章）",
        { { "第100章至900章清单合计", { kItemRows } },
            { "金额合计", { "第100章至900章清单合计", "计日工合计", "暂列金额合计", "其他类别费用合计" } } },
        "金额合计 is the 0号台账's total and 其他类别费用合计 what the other rows leave of it" },
    { "各标段工程量清单对比表（按部位）", { { "合计", { kItemRows } } }, "合计 sums every bill" },
    { "多标段分项工程量汇总表（按部位）", { { "金额合计", { kItemRows } } }, "金额合计 sums the chapters" },
    { "各标段项目节工程量对比汇总表（按章）", { { "金额合计", { kItemRows } } }, "金额合计 sums the chapters" },
    { "合同信息汇总表", { { "合计", { kItemRows } } }, "合计 sums the tenders" },
    { "多标段计量支付统计表", { { "合计", { kItemRows } } }, "合计 sums the tenders" },
    { "多标段分项清单明细汇总表", { { "公路基本造价", { kItemRows, "-发包人索赔（扣减）" } } },
        "公路基本造价 sums the ledgers, the employer's claims taken off" },
    { "多标段设计数量汇总表", { { "公路基本造价", { kItemRows, "-发包人索赔（扣减）" } } },
        "公路基本造价 sums the ledgers of the tender of each stage, the employer's claims taken off" },
    { "多标段设计数量汇总表（按部位）", { { "公路基本造价", { kItemRows, "-发包人索赔（扣减）" } } },
        "公路基本造价 sums the ledgers of the tender of each stage, the employer's claims taken off" },
    { "多标段变更清单完成汇总表", { { "小计", { kItemsSincePrevious } }, { "合计", { "小计" } } },
        "a tender's 小计 sums its bills of change orders, 合计 the tenders' 小计" },
    { "项目工程量清单汇总表",
        { { "清单合计", { kItemRows } },
            { "合计",
                { "清单合计", "计日工合计", "暂列金额合计", "价格调整", "暂估价调整", "索赔", "奖励",
                    "-发包人索赔（扣减）" } } },
        "合计 is the ledgers' total: the bills, then the template's items, the employer's claims taken off" },
    { "分章清单变更计量表", { { "合计", { kItemRows } } }, "合计 sums the bills" },
    { "分章工程进度汇总表",
        { { "第100章至900章合计", { kItemRows } }, { "小  计", { kItemRows } },
            { "合  计", { "小  计", kAddingPayments }, kMeasuredColumns },
            { "支  付", { "合  计", kDeductedPayments }, kMeasuredColumns } },
        "第100章至900章合计 and 小  计 sum the chapters; 合  计 adds the payment items that add and 支  付 takes "
        "off the deductions, in the measured columns: a payment has no contract amount" },
    { "分章工程进度汇总表（含全部标段）",
        { { "第100章至900章合计", { kItemRows } }, { "小  计", { kItemRows } },
            { "合  计", { "小  计", kAddingPayments }, kMeasuredColumns },
            { "支  付", { "合  计", kDeductedPayments }, kMeasuredColumns } },
        "第100章至900章合计 and 小  计 sum the chapters; 合  计 adds the payment items that add and 支  付 takes "
        "off the deductions, in the measured columns: a payment has no contract amount" },
    { "分章计量汇总表",
        { { "小计", { kItemRows } }, { "合计", { "小计", "调配金" } },
            { "总计",
                { "合计", "计日工", "暂列金额", "价格调整", "暂估价调整", "索赔金额", "奖励", "-发包人索赔（扣减）",
                    "临时用地", "保险费" } },
            { "支付", { "总计", kAddingPayments, kDeductedPayments }, kMeasuredColumns } },
        "小计 sums the chapters and 合计 adds 调配金; 总计 adds the tenders' items outside the chapters as their "
        "ledgers count them (the employer's claims taken off) and 临时用地 and 保险费: the tenders' ledger totals; "
        "支付 is what their payables pay, 总计 with their other payment items, the deductions taken off, in the "
        "measured columns: a payment has no contract amount" },
    { "合同支付汇总表",
        { { "合计", { kItemRows } },
            { "支付", { "合计", kAddingPayments, kDeductedPayments },
                { "PreDealTotalPrice", "CurDealTotalPrice", "EndDealTotalPrice" } } },
        "合计 sums the tenders; 支付, what their payables pay, is 合计 (their completion) with their other payment "
        "items, the deductions taken off, in the measured columns: a payment has no contract amount" },
    { "分章清单进度明细表",
        { { "第\\d+章  小计", { kItemsSincePrevious } }, { "第100章～第900章  合计", { kItemRows } } },
        "a chapter's 小计 sums its bills, 合计 all of them" },
    { "分章清单进度明细表（含全部标段）",
        { { "第\\d+章  小计", { kItemsSincePrevious } }, { "第100章～第900章  合计", { kItemRows } } },
        "a chapter's 小计 sums its bills, 合计 all of them" },
    { "各标段清单进度对比表",
        { { "第\\d+章  小计", { kItemsSincePrevious } }, { "第100章至第900章  合计", { kItemRows } } },
        "a chapter's 小计 sums the tender's bills of it, 合计 all of them" },
    { "各标段清单进度对比表（含全部标段）",
        { { "第\\d+章  小计", { kItemsSincePrevious } }, { "第100章至第900章  合计", { kItemRows } } },
        "a chapter's 小计 sums the tender's bills of it, 合计 all of them" },
    { "各标段清单进度对比表（按章）", { { "第100章至第900章  合计", { kItemRows } } },
        "合计 sums the tender's chapters" },
    { "各标段清单进度对比表（含全部标段，按章）", { { "第100章至第900章  合计", { kItemRows } } },
        "合计 sums the tender's chapters" },
};

} // namespace

// An unknown title and a form without summary rows give the same empty result, so a mistyped title
// raises no error here; the caller then checks the form with no summary rules.
std::vector<SummaryRow> SummaryRowsOf(const QString& form)
{
    // The titles are UTF-8 literals and must be equal in full: 各标段工程量清单对比表 and its （按章） and （按部位）
    // variants have different rules, so a prefix match would pick the wrong ones. The first match
    // wins, so a second entry for a title would never be reached.
    const auto found = std::find_if(std::begin(kSummaries), std::end(kSummaries),
        [&](const FormSummaries& summaries) { return form == QString::fromUtf8(summaries.Form); });
    // The rows are returned as a copy, but their captions still point at string literals, which
    // live as long as the program, so the caller may keep them.
    return found != std::end(kSummaries) ? found->Rows : std::vector<SummaryRow> {};
}
