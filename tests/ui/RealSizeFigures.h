#pragma once

// Tenders with the figures of real ones, and what a grid shows of them.

#include "tools/TenderGenerator.h"

#include <QList>
#include <QStringList>
#include <string>

class TKXGrid;

// A generated tender with the figures of a real one: its first bill a lump
// sum (quantity 1) priced so that the ledger's total is totalYuan, its
// second 1,234,567.89 units at 100.00. Written as the tender file, replacing
// it.
struct RealSizeTender {
    GeneratedTender ledger;
    int lumpSumId = 0;
    int largeQuantityId = 0;
};
RealSizeTender writeRealSizeTender(const QString& tenderFile, const TenderSpec& spec, qint64 totalYuan);

// The cells of the grid columns in the data rows in view that draw their
// number as "#" marks (in the plain or the bold font), a line "col,row text"
// each; empty when there is none. The row-number column counts with the
// numbers it shows.
std::string FiguresShownAsMarks(TKXGrid& grid, const QList<int>& cols);
