#pragma once

#include <QWidget>

class QLabel;
class QStackedWidget;
class QToolButton;
class TtpPartTender;
class TtpPeg_GclFrame;
class TtpPegGclGatherFrame;

// One range of the road: the result line, and by the pressed button its
// inside chainage items, the merged bills of those, or the items crossing
// its ends.
class TtpPartTenderFrame : public QWidget
{
public:
    enum Page { InsidePegs = 0, MergedBills = 1, CrossPegs = 2 };

    explicit TtpPartTenderFrame(QWidget* parent = nullptr);

    // Shows a range whose tables are filled (none: nothing).
    void SetPartTender(TtpPartTender* range);
    TtpPartTender* PartTender() const { return m_range; }
    // The result line follows the range.
    void RefreshResult();
    QString ResultText() const;
    bool ResultVisible() const;

    // Presses only that page's button and shows the page.
    void ShowPage(int page);
    int CurrentPage() const;

    TtpPeg_GclFrame& InsideFrame() const { return *m_inside; }
    TtpPegGclGatherFrame& MergedFrame() const { return *m_merged; }
    TtpPeg_GclFrame& CrossFrame() const { return *m_cross; }
    QToolButton& PageButton(int page) const { return *m_buttons[page]; }

private:
    TtpPartTender* m_range = nullptr;
    QLabel* m_labResult;
    QToolButton* m_buttons[3] {};
    QStackedWidget* m_pages;
    TtpPeg_GclFrame* m_inside;
    TtpPegGclGatherFrame* m_merged;
    TtpPeg_GclFrame* m_cross;
};
