/*
 * Turns a table of column descriptions into adapter columns, in table order and inside one update
 * bracket.
 */
#include "ui/pages/materials/MaterialGridColumns.h"

#include "controls/adapters/TndGridColumn.h"

#include <QString>

void AddMaterialGridColumns(TndGridColumnList& list, std::initializer_list<MaterialGridColumn> columns)
{
    list.BeginUpdate();
    for (const MaterialGridColumn& spec : columns) {
        TndGridColumn* column = list.Add();
        column->SetFieldName(QLatin1String(spec.field));
        // Captions hold Chinese text and are read as UTF-8; field names and spans must stay within
        // Latin-1.
        column->Title().SetCaption(QString::fromUtf8(spec.caption));
        column->Title().SetCaptionAcrossCols(QLatin1String(spec.spans));
        column->Title().SetCaptionAcrossRows(spec.rows);
        if (spec.width > 0)
            column->SetWidth(spec.width);
        column->SetAlignment(spec.align);
        column->SetReadOnly(spec.readOnly);
    }
    list.EndUpdate();
}
