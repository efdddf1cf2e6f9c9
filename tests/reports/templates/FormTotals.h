#pragma once
// Whether the figures of a laid-out form add up as a supervisor checks them:
// every summary row (found by its caption, under Name or else Item) is the
// sum of the rows it names,
// a row of a coded tree the sum of the rows under it, a totals cell of the
// template the sum of rows that are all items (no summary or parent row in
// them), and a row that shows a unit price, a quantity and an amount of one
// kind shows three that agree.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TPrintCom;

// The parts of a summary row: the block's items, the items since the
// previous row of the same caption (a chapter's subtotal), or other summary
// rows by their captions.
inline constexpr const char* kItemRows = "";
inline constexpr const char* kItemsSincePrevious = "\x01";

// A summary row of a form and the rows it sums. Rows are read in blocks:
// one per tender where the form lists tenders one after another (its
// ProjectID), else the whole flow.
struct SummaryRow {
    const char* Caption; // a pattern of the whole caption
    // kItemRows or captions of summary rows; none: a figure of its own. A
    // caption after a '-' is deducted (the employer's claims): its rows count
    // against the sum, and an item row among them (or the item rows under
    // it, its sub-items) is also taken back out of the items the sum adds.
    std::vector<const char*> Parts;
    // The amount fields it closes; none: every one the flow shows.
    std::vector<const char*> Columns = {};
};

// The summary rows of a form, and why they add up so.
struct FormSummaries {
    const char* Form;
    std::vector<SummaryRow> Rows;
    const char* Why;
};

// The figures that do not add up, as readable lines; empty when all do.
// tolerance: half a unit of the tenders' amount digits.
QStringList RowSumProblems(const TPrintCom& report, const std::vector<SummaryRow>& summaries, double tolerance);

// The rows whose unit price (as printed, to its decimals) times quantity is
// not their amount, within the tolerance. A quantity column X…Quantity goes
// with the amount column X…TotalPrice beside it and the unit price P_Price
// for a tender's own columns (P_), else Price. exempt(row, amount field)
// says which amounts may legitimately differ (a unit-price change).
QStringList PriceProblems(const TPrintCom& report, double tolerance,
    const std::function<bool(int row, const QString& amountField)>& exempt = {});
