#pragma once
// Figures and texts as the shipped forms print them, for the tests that read
// the forms back from their PDFs.

#include <QString>

class TPrintCom;

// An amount: thousands grouped, two decimals ("1,132.00").
QString amountText(double value);

// A quantity: thousands grouped, three decimals ("28.300").
QString quantityText(double value);

// Some faces map ideographs to their Kangxi radicals in the PDF's text: the
// ideographs again (the rest of the text, full-width colons too, stays).
QString withoutRadicals(const QString& text);

// Writes every page of the laid-out report as <folder>/<shot>.pdf, with a
// PNG of each page beside it for a person to look at; answers the PDF's
// path.
QString PdfWithShots(TPrintCom& report, const QString& folder, const QString& shot);

// The text poppler reads from a PDF, laid out as printed, without radicals.
QString PdfText(const QString& pdf);
