#pragma once

#include <QDialog>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QWidget;
struct TConfigValues;

// The options dialog "选项": auto-save and its interval, the over-range
// marking of the bills gather, the error-and-omission columns of the Excel
// exports and the selection level of the certificate gather. It loads from
// and stores into the options the program keeps in memory.
class TOptionForm : public QDialog
{
public:
    explicit TOptionForm(QWidget* parent = nullptr);

    void LoadOptions(const TConfigValues& values);
    void StoreOptions(TConfigValues& values) const;

    // The percent edit's text as it is kept when the edit is left: a number
    // below 50 (or no number) becomes "50", above 100 "100".
    static QString ClampPercentText(const QString& text);
    // The interval text as stored: a number of minutes between 1 and 1440, 15
    // when the text is no number.
    static int IntervalFromText(const QString& text);

    QCheckBox* AutoSaveBox() const { return m_cbAutoSave; }
    QComboBox* IntervalBox() const { return m_cbbSaveIntervall; }
    QLabel* IntervalLabel() const { return m_lblInterval; }
    QLabel* MinutesLabel() const { return m_lblMinutes; }
    QLineEdit* PercentEdit() const { return m_edtOverRangePercent; }
    QRadioButton* OverRangeButton(int tag) const;
    QCheckBox* ExcelWithMisBox() const { return m_cbExcelWithMis; }
    QButtonGroup* GatherZJJLSelect() const { return m_rgGatherZJJLSelect; }
    QTabWidget* Pages() const { return m_pcOptions; }
    QAbstractButton* HelpButton() const { return m_imgHelp; }
    QWidget* HintPanel() const { return m_pnlGatherZJJLSelectHint; }

private:
    QWidget* makeGeneralPage();
    QWidget* makeAdvancedPage();
    void autoSaveClicked();
    void percentLeft();

    QTabWidget* m_pcOptions;
    QCheckBox* m_cbAutoSave = nullptr;
    QLabel* m_lblInterval = nullptr;
    QComboBox* m_cbbSaveIntervall = nullptr;
    QLabel* m_lblMinutes = nullptr;
    QRadioButton* m_rbLedger = nullptr;
    QRadioButton* m_rbDeal = nullptr;
    QRadioButton* m_rbBoth = nullptr;
    QLineEdit* m_edtOverRangePercent = nullptr;
    QCheckBox* m_cbExcelWithMis = nullptr;
    QButtonGroup* m_rgGatherZJJLSelect = nullptr;
    QAbstractButton* m_imgHelp = nullptr;
    QWidget* m_pnlGatherZJJLSelectHint = nullptr;
};

// Shows the options dialog over the main window; OK stores the options.
// Returns whether it closed with OK.
bool ShowOptionsDialog(TConfigValues& values);
