#pragma once

#include "printcom/template/PrintComTypes.h"

#include <QString>

// The key lists the program writes back into a template: Chinese keys, reals
// with two decimals, yes/no as "T"/"F", alignments as words, references as
// the referred object's ID (-1 for none). Brackets inside texts become their
// full-width forms, so that a written list always reads back.

QString FormatTemplateReal(double value); // two decimals, halves away from zero

QString SumKeyList(const TSumRec& sum);
QString ColumnKeyList(const TColumnRec& column);
QString ContentKeyList(const TContentRec& content);
QString CrossTabKeyList(const TCrossContentRec& cross);
QString TitleKeyList(const TTitleRec& title);
QString HeadKeyList(const THeadRec& head);
QString ShapeKeyList(const TPicRec& shape);
QString PageNoKeyList(const TPageRec& page);
QString ParamKeyList(const TParamRec& param);
QString TextItemKeyList(const TTextRec& text);
QString DisplayAdjustKeyList(
    bool continuous, int columnsPerPage, double scaling, bool moveEmptyRowsUp, bool showEmptyRows);
