#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class TKXGrid;

// "标段划分-距离模式": the number of tenders and the end chainage of each
// but the last, between the road's start and end. The grid has a title row,
// then one row per tender: its start (grey, taken from the row above) and its
// end (typed; the last one is the road's end, grey).
class TtpPegPartSettingForm : public QDialog
{
public:
    // The grey of the cells that cannot be typed in ($00C0C0C0).
    static constexpr int kReadOnlyColor = 12632256;

    // ranges: "station~station" per tender; the first start and the last
    // end are the road's.
    explicit TtpPegPartSettingForm(const QStringList& ranges, QWidget* parent = nullptr);

    // As typing the count does: above 30 warns and changes nothing (false);
    // else the hint and the grid follow, keeping the ends typed so far.
    bool SetCount(int count);
    int Count() const { return m_count; }
    // Types an end into row 1 .. count - 1; it becomes the next row's start.
    void SetEnd(int row, const QString& peg);
    QString StartOf(int row) const;
    QString EndOf(int row) const;
    QString Hint() const;

    // "确 定": every row needs a start and an end; then the ranges are set.
    bool Confirm();
    // One "start~end" per row, after Confirm.
    const QStringList& Ranges() const { return m_ranges; }

    void done(int result) override;

    QLineEdit* CountEdit() const { return m_leCount; }
    TKXGrid* Grid() const { return m_zgTenders; }

private:
    void buildGrid(int count);
    void countEdited();

    QString m_roadStart;
    QString m_roadEnd;
    int m_count = 0;
    QStringList m_ranges;
    QLineEdit* m_leCount;
    QLabel* m_labHint;
    TKXGrid* m_zgTenders;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
};
