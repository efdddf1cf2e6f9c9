#pragma once

#include "printcom/draw/TPageCellSink.h"
#include "printcom/layout/TPagePlacement.h"

#include <QList>
#include <QSet>
#include <QVariant>

class QPainter;
class TTextFaces;

// A report value as a number for sums: empty values and texts that are no
// number count 0.
double ReportNumber(const QVariant& value);

// The state of one DrawPage call: the page, the mode and its target, where
// the page's objects stand and the running figures of the object groups. The
// template is only read while a page is drawn: all a drawing changes is here.
struct TPageDrawState {
    int Page = 0; // 1-based, after the cross-tab page order
    int AskedPage = 0; // as the caller asked (page numbers print it)
    TDrawMode Mode = TDrawMode::Canvas;
    QPainter* Painter = nullptr;
    TTextFaces* Faces = nullptr; // the canvas modes' fonts
    TPageCellSink* Sink = nullptr;
    QList<int>* Xs = nullptr;
    QList<int>* Ys = nullptr;
    TPagePlacement Place;
    QList<int> ExportColumns; // the x grid of the page being exported
    QSet<QString>* Warned = nullptr; // the messages the report run has shown
    int EmptyBefore = 0;
    int EmptyHere = 0;
    int TotalRows = 0;
    int FirstRow = 0; // row slots of the page [FirstRow, EndRow)
    int EndRow = 0;
    int Bottom = -1; // the running largest bottom
    int LastCellBottom = -1; // of the object group being drawn
    bool Placed = false; // the group placed a cell

    bool canvas() const { return Mode == TDrawMode::Canvas || Mode == TDrawMode::Layout; }
    bool exporting() const { return Mode == TDrawMode::Workbook || Mode == TDrawMode::OutputData; }
};
