#pragma once

#include <QString>

// An amount as the partition tool's labels write it: thousands grouped by
// ",", at most two decimals, no trailing zeros ("1,234,567.5"); "0" for 0.
QString FormatAmountText(double amount);
