#pragma once
// Figures and texts as the shipped forms print them, for the tests that read
// the forms back from their PDFs.

#include <QString>

// An amount: thousands grouped, two decimals ("1,132.00").
QString amountText(double value);

// A quantity: thousands grouped, three decimals ("28.300").
QString quantityText(double value);

// Some faces map ideographs to their Kangxi radicals in the PDF's text: the
// ideographs again (the rest of the text, full-width colons too, stays).
QString withoutRadicals(const QString& text);
