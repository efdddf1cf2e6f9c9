#pragma once

#include "printcom/draw/TPageCellSink.h"
#include "printcom/template/PrintComTypes.h"

#include <QString>
#include <QStringList>
#include <vector>

class QPaintDevice;

// The paper and margins of an export of pages.
struct TPageInfo {
    QString Title; // kept, not written to the workbook
    double PaperWidth = 0;
    double PaperHeight = 0;
    double LeftMargin = 0; // centimetres
    double RightMargin = 0;
    double TopMargin = 0;
    double BottomMargin = 0;
};

// One distinct report font of the exported cells.
struct TOutputFontRec {
    QString Name;
    int Size = 0; // pixels
    QString Color; // colour word
    QString Bold; // "T" or "F"
    QString Italic;
    QString Underline;
    QString StrikeOut;
    int Angle = 0;
};

// One distinct alignment and display setting.
struct TCtrlRec {
    QString Shrink; // "T" or "F"
    QString ShowZero;
    QString Horizontal; // "left", "center", "right" or empty
    QString Vertical; // "top", "center", "bottom" or empty
    QString Wrap;
};

// One border line: its width rounded up to a whole pixel.
struct TLineRec {
    int Width = 0;
    QString PenStyle = QStringLiteral("SOLID");
    QString Color = QStringLiteral("BLACK");
};

// The four border lines of a cell.
struct TStyleRec {
    TLineRec Left, Right, Top, Bottom;
};

// One text cell of a page; "|" in the text marks a line break.
struct TOutputCellRecord {
    QString FontKey; // "font_n"
    QString AlignKey; // "ctrl_n"
    QString BorderKey; // "style_n"
    QString Text;
    int Left = 0, Right = 0, Top = 0, Bottom = 0;
    TCellNumber Number; // valid when Text is the figure of a number
};

// One exported page.
struct TPageItem {
    int Number = 0; // 1 for the first exported page
    QString Orientation; // "portrait" or "landscape"
    std::vector<TOutputCellRecord> Cells;
    int BottomSpace = 0; // pixels free under the page's content
};

// The text cells of the exported pages of a report with their fonts,
// alignments and borders, which the .xlsx writer turns into a workbook. The
// key tables grow over the object's life; only the pages are cleared.
class TPrintComOutputData
{
public:
    TPageInfo PageInfo;
    int PageOffset = 0; // the number of the first exported page minus 1

    void SetTitle(const QString& title) { PageInfo.Title = title; }
    // Also turns every page already added to the paper's orientation.
    void SetPaperSize(double width, double height);
    // side "Left", "Right", "Top" or "Bottom"; any other changes nothing.
    void SetMargin(const QString& side, double value);
    void ClearPages() { m_pages.clear(); }
    // A page with no cells in the orientation of the paper; its index.
    int AddPage(int number);

    // Records one text cell of the page numbered page + 1 in the report (a
    // negative page records nothing). A text with "|" is fitted first: the
    // font shrinks a pixel at a time (not to 3 or less) until its lines fit
    // the cell inside the padding. device sizes the texts (nullptr: the
    // screen's metrics). number: the number the text is the figure of. A
    // figure (TPageCell::Figure) keeps one line: its font is the one the page
    // draws it with (FigureFontHeight), and it shrinks, never wraps.
    void AddCell(QPaintDevice* device, int page, const QString& text, const TPixelRect& cell, TFontRec font,
        const TShowInfoRec& show, const TBorderRec& lines, int alignCode, const TCellPadding& padding,
        const TCellNumber& number = {}, bool figure = false);
    void SetBottomSpace(int page, int pixels);

    QString FindOrAddFont(const TFontRec& font);
    QString FindOrAddControl(int alignCode, const TShowInfoRec& show);
    QString FindOrAddStyle(const TBorderRec& lines);
    // nullptr for a key not known.
    const TOutputFontRec* FontByKey(const QString& key) const;
    const TCtrlRec* ControlByKey(const QString& key) const;
    const TStyleRec* StyleByKey(const QString& key) const;

    const std::vector<TPageItem>& Pages() const { return m_pages; }
    std::vector<TPageItem>& Pages() { return m_pages; }

private:
    TPageItem& pageAt(int page);
    QString orientation() const;

    QStringList m_alignKeys, m_borderKeys, m_fontKeys;
    std::vector<TCtrlRec> m_controls;
    std::vector<TStyleRec> m_styles;
    std::vector<TOutputFontRec> m_fonts;
    std::vector<TPageItem> m_pages;
};

// The horizontal and vertical words of an alignment code 0..8 (row by row
// from the top left); empty words for any other code.
void AlignmentWords(int alignCode, QString* horizontal, QString* vertical);
