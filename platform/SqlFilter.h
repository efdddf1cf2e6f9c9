#pragma once

// A table filter in the short condition syntax the data modules write
// (PhaseID = 3 AND (Code LIKE 'A*' OR Name <> 'x')), turned into a
// parameterised WHERE condition. Every literal becomes a bound parameter and
// every field name must be one of the table's columns; anything else is
// refused, so a filter text can never change what the statement does.
//
// Grammar (keywords in any letter case):
//   condition := term { (AND | OR) term }
//   term      := '(' condition ')' | field op literal
//   field     := name | [name with any characters but ']']
//   op        := = | <> | != | < | > | <= | >= | LIKE
//   literal   := 'text with '' for a quote' | number
// In LIKE patterns * and % match any run of characters; no other character
// is a wildcard.

#include "platform/QmError.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

QM_DECLARE_ERROR(ESqlFilterError, EQmError);

struct SqlFilter {
    QString condition; // SQL for after WHERE; empty for an empty filter
    QVariantList params; // bound in order to the condition's '?' markers

    // Raises ESqlFilterError for text outside the grammar or a field that is
    // not among columns (compared ignoring letter case; the column's own
    // spelling goes into the SQL).
    static SqlFilter parse(const QString& text, const QStringList& columns);
};
