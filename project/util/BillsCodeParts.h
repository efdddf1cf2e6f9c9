#pragma once

#include <QString>

// The columns of a ledger record that derive from its codes.

// The level parts of a work-breakdown code ("1-2-3-4-5"): each record keeps
// only the part of its own level, the others stay empty.
//   two parts:   XiangCode, the second part in Chinese numerals ("1-3" gives 三)
//   three parts: MuCode, the third part
//   four parts:  JieCode, the fourth part
//   five or more parts: XimuCode, the fifth and later parts joined with "-"
struct BillsCodeParts {
    QString xiangCode;
    QString muCode;
    QString jieCode;
    QString ximuCode;

    friend bool operator==(const BillsCodeParts&, const BillsCodeParts&) = default;
};

// Splits the code at "-" (blanks separate parts as well) into its level parts.
BillsCodeParts SplitBillsCodeParts(const QString& code);

// The chapter of a bill code: its leading decimal digits (after leading
// blanks) as a number, divided by 100 ("203-1" is chapter 2, "0101" chapter 1,
// "99" chapter 0); -1 for an empty code or one without a leading number of 1
// or more.
int BCodeChapterOf(const QString& bCode);
