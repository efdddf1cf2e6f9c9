#pragma once

// The wording every grid of the work area shares around a delete of the
// selected rows: the reason once when some row must stay, else one question
// naming what goes.

#include <QString>
#include <QStringList>

// Rows as the questions and refusals name them: the first five quoted and
// joined with "、", then how many in all ("“a”、“b”、“c”、“d”、“e”等 7 项").
QString NamedRows(const QStringList& names);

// The question before a delete takes rows the user typed: what goes is
// named (kind "变更令", names its codes; beyond the first five the rows are
// counted, "等 7 项"), with what goes along ("及其下 2 条变更清单"). True
// when the user confirms.
bool AskDeleteRows(const QString& kind, const QStringList& names, const QString& along = {});

// Before that question: where the data would refuse rows of the selection,
// their reasons (each naming its row) are said once, at once, and nothing
// goes. Each row that must stay is named with its own reason (the first
// five, then how many in all); a selection of several rows also hears how
// many of them cannot go and that none went. True when a reason was said
// (the delete stops there).
bool TellDeleteRefused(const QStringList& refusals, int selectedRows);
