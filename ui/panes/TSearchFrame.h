#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class QRadioButton;
class TKXGrid;
class TKxGridDBA;
class TSearchData;

// The assistant pane "查找定位": finds bills by text, the over-measured or
// unfinished bills items or the bills with attachments, lists them and goes
// to a found bill in the ledger or the measurement view.
class TSearchFrame : public QWidget
{
public:
    enum class Mode { Text, OverMeasured, Unfinished, Attachment };

    TSearchFrame(TSearchData& data, QWidget* parent = nullptr);
    ~TSearchFrame() override;

    // 0 the ledger (compile) view, 1 the measurement view; the work area sets
    // it as it shows its pages.
    int SearchTarget = 0;

    Mode CheckedMode() const;
    void SetMode(Mode mode);
    // "搜索": the search of the checked mode replaces the results.
    void btnSearchClick();
    // The double click of the result grid: its current result located in
    // the target's view.
    void zgSearchResultDblClick();

    QLineEdit& KeywordEdit() const { return *m_keyword; }
    QPushButton& SearchButton() const { return *m_search; }
    QRadioButton& ModeButton(Mode mode) const { return *m_modes[static_cast<int>(mode)]; }
    TKXGrid& Grid() const { return *m_grid; }
    TKxGridDBA& Adapter() const { return *m_adapter; }

private:
    void updateKeyword();

    TSearchData& m_data;
    QRadioButton* m_modes[4];
    QLineEdit* m_keyword;
    QPushButton* m_search;
    TKXGrid* m_grid;
    TKxGridDBA* m_adapter;
};
