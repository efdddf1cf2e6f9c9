#pragma once

#include <QString>

// A named formula of a template ("计算式信息"): its number and its
// expression text. The template keeps it as read; compiling and evaluating
// the expression over fields and parameters belong to the formula evaluator.
class TPrintComFormula
{
public:
    QString Name;
    int ID = -1;
    QString Expression;
};
