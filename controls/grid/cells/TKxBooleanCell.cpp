/*
 * Filters each text on its way into the base cell: an empty one becomes "False", while "TRUE"
 * keeps its letter case.
 */
#include "controls/grid/cells/TKxBooleanCell.h"

const TkxCellClass& TKxBooleanCell::Class()
{
    static const TkxCellClass cellClass("TKxBooleanCell", &TkxCell::Class(), &TkxCellClass::Make<TKxBooleanCell>);
    return cellClass;
}

void TKxBooleanCell::DoSetText(const QString& value)
{
    const bool ticked = value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    TkxCell::DoSetText(ticked ? value : QStringLiteral("False"));
}
