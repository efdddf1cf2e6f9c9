#pragma once

// The program's one clipboard object for grids. It copies a block of cells
// as tab-separated text to the system clipboard and pastes such text back
// into a grid through a sheet it keeps (the last parsed text).

#include "controls/grid/clipboard/TKxSheet.h"
#include "controls/grid/model/TGridTypes.h"

class TKxGridModel;

class IKxClipboard
{
public:
    virtual ~IKxClipboard() = default;
    // Puts the block's display texts on the clipboard.
    virtual void Copy(TKxGridModel& grid, const TGridRect& bounds) = 0;
    // Copy, then clears every cell of the block that may be edited.
    virtual void Cut(TKxGridModel& grid, const TGridRect& bounds) = 0;
    // Parses the clipboard's text and writes it from the block's top-left
    // (PasteSheet); nothing when no cell was parsed.
    virtual void Paste(TKxGridModel& grid, const TGridRect& bounds) = 0;
    // Paste with the parsed block transposed: its rows become columns.
    virtual void RemapedPaste(TKxGridModel& grid, const TGridRect& bounds) = 0;
};

class TKxClipboard : public IKxClipboard
{
public:
    void Copy(TKxGridModel& grid, const TGridRect& bounds) override;
    void Cut(TKxGridModel& grid, const TGridRect& bounds) override;
    void Paste(TKxGridModel& grid, const TGridRect& bounds) override;
    void RemapedPaste(TKxGridModel& grid, const TGridRect& bounds) override;

    // The last parsed text.
    TKxSheet& Sheet() { return m_sheet; }

    // The block's text as Copy writes it.
    static QString BlockText(TKxGridModel& grid, const TGridRect& bounds);

private:
    // Parses the clipboard's text; false when it gave no cell.
    bool parse();

    TKxSheet m_sheet;
};

// The clipboard object, made on first use and kept until the program ends.
IKxClipboard& KxClipboard();
