#pragma once

#include <QString>

// One report font as the settings keep it.
struct TReportFont {
    QString Name = QStringLiteral("TolvaSumSun");
    int Size = 9; // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;

    // The height in pixels at 96 dpi: size × 4 / 3, rounded.
    int PixelHeight() const;
};

// The print settings of every report, kept in "Report.ini" of the program
// folder: paper and margins (section "纸张"), the six report fonts, line
// widths and switches (section "页面"), and the settings of gathers over
// several tenders (section "汇总"), the report window's output switches
// (section "输出") and the report format switches (section "报表格式").
// Every line of the file the program does
// not write stays as it was.
class TReportConfig
{
public:
    // Reads "Report.ini" of the program folder.
    TReportConfig();
    // Reads another file (tests).
    explicit TReportConfig(const QString& iniFile);

    // Reads the three sections; a missing key or a value that is no number
    // keeps its default.
    void LoadFromIni();
    // Writes every section (the gathers read their settings from the file).
    // Raises EQmError when the file cannot be written.
    void SaveToIni() const;

    // The border line width when the border's horizontal lines are drawn, else 0.
    int GetBorderLineWidth() const { return BorderHorzLines ? BorderLineWidth : 0; }
    double GetGridHorzLineWidth() const { return GridHorzLines ? GridLineWidth : 0.0; }
    double GetGridVertLineWidth() const { return GridVertLines ? GridLineWidth : 0.0; }

    const QString& FileName() const { return m_fileName; }

    QString PaperName = QStringLiteral("A4");
    int TopMargin = 12; // millimetres
    int BottomMargin = 12;
    int LeftMargin = 12;
    int RightMargin = 12;

    TReportFont TitleFont; // 表标题
    TReportFont ColumnTitleFont; // 列标题
    TReportFont BodyFont; // 表正文
    TReportFont TotalFont; // 表合计
    TReportFont TableHeadFootFont; // 表眉/表脚
    TReportFont PageHeadFootFont; // 页眉/页脚

    double GridLineWidth = 0.75;
    int BorderLineWidth = 2;
    bool BorderHorzLines = true;
    bool BorderVertLines = false;
    bool GridHorzLines = true;
    bool GridVertLines = true;
    bool AutoWrapPrint = false;
    bool NarrowContent = false;

    // The report window's output switches (section "输出"): decimals
    // filled with zeros, Excel output on one sheet, Excel 2010 workbooks.
    bool FillZero = false;
    bool ExcelSinglePage = true;
    bool Excel2010 = false;

    // Lowest level the gathers of several tenders show: 0 项, 1 目, 2 节,
    // 3 细目, 4 项目节, 5 最底层.
    int GatherLevel = 5;
    // How gathers match work items and bills: 0 code, 1 name, 2 both.
    int XmjRule = 0;
    int BillsRule = 0;

private:
    QString m_fileName;
};
