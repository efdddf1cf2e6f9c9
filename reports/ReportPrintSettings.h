#pragma once

#include <QString>

class TPrintCom;
class TProjectData;
class TReportConfig;
class TTemplateNode;
struct TFontRec;

// The user's print settings (Report.ini) applied to a loaded template before
// its pages are laid out, and the two drawing adjustments the report window
// hooks into the engine. Every changed object is written back through the
// engine's save slots, so a template document that is saved keeps them.

// The stamp that marks a report of a tender not yet approved.
struct TReportStateStamp {
    bool Show = false;
    QString Text;
};

// Whether the tender's reports carry the state stamp, and its text: the
// tender's switch, limited by "only without a reply" to tenders whose last
// period has a reply (audit status other than -1) and is the one shown.
TReportStateStamp ReportStateStampOf(TProjectData& tender);

// Paper name (size code 8 for exactly "A3", 9 for exactly "A4", otherwise
// the template's) and the four margins (millimetres of the settings).
void ApplyPaper(TPrintCom& report, const TReportConfig& config);

// Line widths and line visibility of the table, unless the template keeps
// its own format ("自主格式" not 0).
void ApplyLineSettings(TPrintCom& report, const TReportConfig& config, const TTemplateNode* node);

// The decimals switch of the window, the paper, then the lines.
void ApplyReportSettings(TPrintCom& report, const TReportConfig& config, const TTemplateNode* node, bool padDecimals);

// The engine's content event (TPrintCom::OnContentDisplay): with narrow
// content on, cell texts take the narrow face or the body font at the body
// font's pixel height.
void NarrowContentFont(
    const TReportConfig& config, TFontRec& font, int dataType, bool reading, int drawType, bool printing);

// The cross-tab label rule: a label whose column value (field 6) is 15000 is
// hidden (show type 1) or stretched over the whole width (show type 2).
void CrossTabLabelShow(const TPrintCom& report, int valueIndex, double& left, double& right, bool& show, int showType);
