#pragma once

#include "tests/ui/UiFixture.h"
#include "tools/TenderGenerator.h"

#include <QString>
#include <memory>

class TKXGrid;
class TndCustomGridDBA;
class TndDataRecord;
class TndIDTreeNode;

// A generated tender opened as the program opens it: by default two
// periods, each with two audit rounds, and payment items; the panes are
// made over it by each test.
class PaneTest : public UiTest
{
protected:
    TProjectData& open(int periods = 2, int rounds = 2);

    // Shows a pane as the active window, as a user sees it.
    static void showPane(QWidget& pane, int width, int height);
    // The grid column that shows a field.
    static int colOf(const TndCustomGridDBA& adapter, const char* field);
    static QString text(TKXGrid& grid, int col, int row);
    // The middle of a cell in the grid's viewport (no scrolling).
    static QPoint cellCenter(const TKXGrid& grid, int col, int row);
    // A double click of the left button on a cell, as the window system
    // delivers it to the grid's viewport.
    static void doubleClick(TKXGrid& grid, int col, int row);
    // Types text into a cell as a user does: the cell made current, the
    // keys, then Enter.
    static void typeInto(TKXGrid& grid, int col, int row, const QString& text);
    // Whether the grid lets the cell be edited.
    static bool canEdit(TKXGrid& grid, int col, int row);
    // A field of a record as text, and set from text.
    static QString field(const TndDataRecord* record, const char* name);
    static void setField(TndDataRecord* record, const char* name, const QString& value);

    // The first ledger leaf bill and its work-breakdown parent.
    TndIDTreeNode* firstLeafBill() const;

    TenderSpec spec;
    GeneratedTender generated;
    std::unique_ptr<TProjectData> tender;
};
