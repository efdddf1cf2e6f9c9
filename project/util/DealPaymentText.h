#pragma once

#include "platform/QmError.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// "DealPayment.txt" beside the program lists the payment items a new tender
// starts with, one item a line:
//
//   名称;CalcType;IsMinus;起扣金额;付(扣)款限额;公式;PreDefined
//
// Fields are separated by ";"; a field may be quoted with double quotes
// (a doubled quote inside stands for one). Outside quotes blanks and control
// characters also end a field, so a name holding a blank must be quoted.
// Empty lines and lines with fewer than seven fields are ignored; fields after
// the seventh are ignored.

// The default payment items file could not be read.
QM_DECLARE_ERROR(EDealPaymentFile, EQmError);

// One payment item as its line gives it.
struct DealPaymentDefault {
    QString name;
    int calcType = 0; // field 2; 0 when it is no whole number
    bool isMinus = false; // field 3 is exactly "1"
    std::optional<double> startedPrice; // field 4 when it is a number ...
    QString sFormula; // ... else its text, a formula
    std::optional<double> rangePrice; // field 5 likewise
    QString rFormula;
    QString formula; // field 6
    bool lockedFormula = false; // field 6 is "bqwc", in any case
    bool preDefined = false; // field 7 as a Boolean text
};

// The program folder's "DealPayment.txt".
QString dealPaymentTxtPath();

// Splits one line into its fields.
QStringList splitDealPaymentLine(const QString& line);

// The item of one line; none for a line with fewer than seven fields or
// without a name.
std::optional<DealPaymentDefault> parseDealPaymentLine(const QString& line);

// Every item of the file in file order. The file is UTF-8; a file that is not
// valid UTF-8 is read as GB18030 (GBK). Throws EDealPaymentFile when the file
// cannot be read.
std::vector<DealPaymentDefault> readDealPaymentFile(const QString& path);
