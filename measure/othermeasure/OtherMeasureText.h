#pragma once

// The typing rules the two lists of other measurement items share: code and
// name may not both be empty, a row without either takes nothing else, and
// amounts are rounded to the tender's amount digits and must fit them. Zero
// amounts show blank.

#include "project/util/RoundUtils.h"

#include <QString>

class TndDataRecord;
class TndValue;

enum class OtherMeasureInput {
    Accept, // store the (possibly rewritten) text
    Refuse, // store nothing; the row stays as it was
    RefuseAndDelete, // store nothing and delete the row, which has neither code nor name
};

// Checks a text typed into a value of the row; an error box tells a refusal.
// An amount's text is rewritten as its rounded number; an amount the digits
// cannot hold (FigureRangeError), or a period's amount whose end amount they
// cannot hold, is refused.
OtherMeasureInput checkOtherMeasureText(
    const TndDataRecord& row, const TndValue& value, QString& text, const RoundingDigits& digits);

// A display text of a float value 0 becomes blank.
void blankZeroDisplay(QString& text, const TndValue* value, bool displayText);

// The row as a delete names it: its code and name.
QString otherMeasureLabel(const TndDataRecord& row);
