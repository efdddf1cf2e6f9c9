#pragma once

#include "printcom/formula/FormulaValue.h"

// The function groups of report formulas, by operation code.

// Serial numbers, integer extraction, text conversion, joining and splitting
// of texts (codes 500 to 509).
void RunTextFunction(int code, std::vector<TOperandValues>& args);
// Counting, shrinking, tree ordering, look-ups, joins and the query (900s).
void RunListFunction(int code, std::vector<TOperandValues>& args, QVector<QVariant>& result, IFormulaOwner* owner);
// "convertdatecap"(source, target, format).
void convertDateCapFunction(const std::vector<TOperandValues>& args);
// The byte length of a text in the double-byte code page the templates were
// made for: one byte below U+0080, two above, four for a surrogate pair.
int CodePageLength(const QString& text);
