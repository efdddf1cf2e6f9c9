#pragma once

#include "reports/TReportConfig.h"

#include <QDialog>
#include <array>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class TProjProperties;

// "报表设置": the print settings of the reports on four pages (paper with
// margins and printer, lines and switches with the six report fonts, report
// format switches, gather level and matching rules). OK writes them into
// the settings, fonts included, and saves "Report.ini"; Cancel leaves both
// as they were. The two column switches of the format page are the open
// tender's (tender null: none is open, and they are off).
class TReportAdjustForm : public QDialog
{
public:
    explicit TReportAdjustForm(TReportConfig& config, QWidget* parent = nullptr, TProjProperties* tender = nullptr);

    // Shows the settings.
    void Init();
    // Takes the dialog's values into the settings and saves them.
    void Save();

    // Shows the page with the index (0 paper, 1 page, 2 format, 3 gather).
    void ShowPage(int index);
    // Selects a font tile (0..5) and shows its font.
    void SelectFontTile(int tile);
    int SelectedFontTile() const { return m_fontTile; }

    QComboBox* cbPageName = nullptr;
    QComboBox* cbPrinter = nullptr;
    QLabel* lblWidth = nullptr;
    QLabel* lblHeight = nullptr;
    QSpinBox* seUpEdge = nullptr;
    QSpinBox* seDownEdge = nullptr;
    QSpinBox* seLeftEdge = nullptr;
    QSpinBox* seRightEdge = nullptr;
    QLineEdit* edtReportCellLine = nullptr;
    QSpinBox* seBorderLine = nullptr;
    QCheckBox* chkRepBorderUnderLine = nullptr;
    QCheckBox* chkRepBorderVerLine = nullptr;
    QCheckBox* chkRepCellVerLine = nullptr;
    QCheckBox* chkRepCellHorLine = nullptr;
    QCheckBox* chkAutoRetLine = nullptr;
    QCheckBox* chkNarrow = nullptr;
    QLabel* imgFontType = nullptr;
    QComboBox* cbFontName = nullptr;
    QComboBox* cbFontSize = nullptr;
    QToolButton* sbBold = nullptr;
    QToolButton* sbItalic = nullptr;
    QToolButton* sbUnderline = nullptr;
    QCheckBox* cbShowPriceChange = nullptr;
    QCheckBox* cbShowBGLCode = nullptr;
    QButtonGroup* rgGatherLevel = nullptr;
    QButtonGroup* gbXmjCompare = nullptr;
    QButtonGroup* gbGclCompare = nullptr;
    QStackedWidget* jpsReportAdjust = nullptr;

private:
    QWidget* buildPaperPage();
    QWidget* buildPagePage();
    QWidget* buildTemplatePage();
    QWidget* buildGatherPage();
    void paperChosen(const QString& name);
    void drawFontTiles();
    // The font of the selected tile takes what the font controls show.
    void fontEdited();
    bool eventFilter(QObject* watched, QEvent* event) override;

    TReportConfig& m_config;
    TProjProperties* m_tender = nullptr;
    QList<QToolButton*> m_pageButtons;
    int m_fontTile = 0;
    // The six fonts as edited, kept by OK.
    std::array<TReportFont, 6> m_fonts;
    bool m_showingFont = false;
};

// Shows the settings dialog; true when confirmed (the settings then saved,
// and the column switches into the tender when one is given).
bool ShowReportAdjust(TReportConfig& config, QWidget* parent, TProjProperties* tender = nullptr);
