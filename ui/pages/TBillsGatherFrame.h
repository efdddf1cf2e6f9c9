#pragma once

#include "controls/grid/model/TColor.h"
#include "ui/ledger/BillsRowColors.h"

#include <QWidget>
#include <functional>

class QAction;
class QStackedWidget;
class QToolButton;
class TBillsGatherData;
class TKXGrid;
class TPanePopup;
class TProjectData;
class TndDataRecord;
class TndGridDBA;
struct RoundingDigits;

// The main page "清单汇总": the tender's bills items gathered by code, name,
// unit and price with their contract, measured and changed quantities, the
// doubtful and over-measured rows marked, and below them the work-breakdown
// items, signed-contract bills or change bills of the current item.
class TBillsGatherFrame : public QWidget
{
public:
    // The detail pages, in the order of their buttons.
    enum DetailPage { dpXmj = 0, dpDealBills = 1, dpBGLBills = 2 };
    // Doubtful duplicates, and items measured beyond their range.
    static constexpr TColor kDoubtful = billscolors::rgb(255, 255, 0);
    static constexpr TColor kOverMeasured = billscolors::rgb(255, 90, 80);

    TBillsGatherFrame(TProjectData& tender, TBillsGatherData& data, QWidget* parent = nullptr);
    ~TBillsGatherFrame() override;

    // Gathers again; the period columns follow whether the tender has
    // periods.
    void Refresh();
    // The "本期…" and "截止本期…" columns are shown while set; the
    // price-change ones only while price changes are shown too.
    void SetMeasured(bool measured);
    // "变更单价" and the price-change columns (of a measured tender).
    void SetShowPriceChange(bool show);
    bool Measured() const { return m_measured; }
    bool ShowPriceChange() const { return m_showPriceChange; }

    // Shows the detail page of that number and presses only its button.
    void ShowDetailPage(int page);
    int CurrentDetailPage() const;

    // The colour of a cell of the gather grid (rows of the records after the
    // total row; the others keep theirs).
    void zgGclBillsCellGetColor(const QPoint& coord, TColor& color) const;
    // Whether an item's accumulated contract quantity passes the range the
    // options set: OverRangeType 0 the ledger quantity, 1 the signed-contract
    // quantity, 2 either, any other never; OverRangePercent of it, compared
    // at the tender's quantity digits.
    static bool IsOverMeasured(double endDealQuantity, double quantity, double dealQuantity, int overRangeType,
        double overRangePercent, const RoundingDigits& digits);

    // Go to a bill (by ID) in the measurement or the ledger view.
    std::function<bool(int billsID)> OnLocateMeasureBills;
    std::function<bool(int billsID)> OnLocateCompileBills;
    // The enabling of the locate commands (before the pop-up menu shows).
    void UpdateActions();

    TKXGrid& Grid() const { return *m_zgGclBills; }
    TndGridDBA& Adapter() const { return *m_adapter; }
    TKXGrid& DetailGrid(int page) const { return *m_details[page].grid; }
    TndGridDBA& DetailAdapter(int page) const { return *m_details[page].adapter; }
    QToolButton& DetailButton(int page) const { return *m_details[page].button; }
    QAction* LocateMeasureAction() const { return m_actnLocateMeasureBills; }
    QAction* LocateCompileAction() const { return m_actnLocateCompileBills; }
    TPanePopup& Popup() const { return *m_popup; }

private:
    struct Detail {
        TKXGrid* grid = nullptr;
        TndGridDBA* adapter = nullptr;
        QToolButton* button = nullptr;
    };
    void createGatherGrid();
    QWidget* createDetails();
    void createDetailColumns();
    void applyColumnVisibility();
    bool isOverMeasured(const TndDataRecord& item) const;
    // The ledger bill of the current work-breakdown detail row (-1 for none).
    int currentRelaBillsID() const;

    TProjectData& m_tender;
    TBillsGatherData& m_data;
    bool m_measured = true;
    bool m_showPriceChange = false;
    TKXGrid* m_zgGclBills;
    TndGridDBA* m_adapter;
    QStackedWidget* m_detailPages;
    Detail m_details[3];
    QAction* m_actnLocateMeasureBills;
    QAction* m_actnLocateCompileBills;
    TPanePopup* m_popup = nullptr;
};
