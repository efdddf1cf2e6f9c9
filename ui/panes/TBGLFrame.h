#pragma once

#include <QWidget>
#include <memory>

class QAction;
class TKxComboBox;
class QPlainTextEdit;
class QSplitter;
class TBGLData;
class TKXGrid;
class TKxGridDBA;
class TPanePopup;
class TProjectData;
class TVokPage;
struct TGridRect;

// The assistant pane " 变更令": the tender's change orders, the two memos of
// the current order and, below a splitter, the change bills of that order.
// Besides the grids' own text copy and paste, "复制整块" copies whole change
// orders with their bills as one block, and pasting such a block into the
// order grid adds them as new change orders, in this tender or another.
class TBGLFrame : public QWidget
{
public:
    // The memos under the order grid, by the field they edit.
    enum Memo { mPosReason = 0, mDirection = 1 };

    TBGLFrame(TProjectData& tender, TBGLData& data, QWidget* parent = nullptr);
    ~TBGLFrame() override;

    // "复制整块": the orders of the grid's selection with their bills onto
    // the clipboard; whole rows are selected afterwards. Off (and doing
    // nothing) while the selection holds no order.
    void actnCopyBGLBlockExecute();
    bool HasOrdersSelected() const;
    // Pastes the clipboard's change-order block as new orders.
    void PasteBGLBlock();
    // What leaving a memo does: its text into the current order.
    void StoreMemo(Memo memo);
    // The memos show the current order again (read-only without one).
    void LoadMemos();
    // "插入" on the order grid: a new order with the code NewChangeOrderCode
    // (numbered on when taken), made current with its code cell selected.
    // False when the grid takes no insert.
    bool InsertOrder();
    // Before a delete on the order grid or the bills grid: the user confirms
    // the selected orders (with their bills) or bills. Where the data would
    // refuse some of them, the reasons show once instead, with no question.
    // Confirmed orders taken from the web service are deleted there first,
    // all of them; when the service keeps one, no order goes and the user
    // hears which. False keeps them.
    bool AskDeleteOrders();
    bool AskDeleteBills();

    TKXGrid& BGLGrid() const { return *m_zgBGL; }
    TKXGrid& BillsGrid() const { return *m_zgBGBills; }
    TKxGridDBA& BGLAdapter() const { return *m_bglAdapter; }
    TKxGridDBA& BillsAdapter() const { return *m_billsAdapter; }
    QPlainTextEdit& MemoEdit(Memo memo) const { return *m_memos[memo]; }
    TKxComboBox& TypeCombo() const { return *m_cbbBGLType; }
    TPanePopup& BGLPopup() const { return *m_bglPopup; }
    TPanePopup& BillsPopup() const { return *m_billsPopup; }
    QAction* CopyBlockAction() const { return m_actnCopyBGLBlock; }

private:
    QWidget* buildOrders();
    void buildBills();
    void buildPopups();
    void hookOrderGrid();
    void hookBillsGrid();
    void gridCopy(const TGridRect& bounds, bool& allow);
    void gridPaste(bool& allow);
    // The order of the grid's current row; -1 on the extension row.
    int currentOrderIndex() const;
    // The bills grid shows the bills of the order of the grid's current
    // row; none on the extension row.
    void showBillsOfCurrentRow();
    // Says that a change bill needs an order first.
    void tellNoOrder();
    // Makes the order of a grid row current (nothing for a row without
    // one), with its bills and memos.
    void showOrderAtRow(int row);

    TProjectData& m_tender;
    TBGLData& m_data;
    TKXGrid* m_zgBGL = nullptr;
    TKXGrid* m_zgBGBills = nullptr;
    TKxGridDBA* m_bglAdapter = nullptr;
    TKxGridDBA* m_billsAdapter = nullptr;
    QPlainTextEdit* m_memos[2] = {};
    TKxComboBox* m_cbbBGLType = nullptr;
    QSplitter* m_splitter = nullptr;
    TPanePopup* m_bglPopup = nullptr;
    TPanePopup* m_billsPopup = nullptr;
    QAction* m_actnCopyBGLBlock = nullptr;
    class OrderLink;
    std::unique_ptr<OrderLink> m_orderLink;
    // Set while "复制整块" runs the grid's copy, so that the copy event
    // copies the block instead of the cells' text.
    bool m_copyingBlock = false;
    // The top row of the text paste under way.
    int m_pasteTop = -1;
};

// What a bill typed or pasted where no order stands is told.
QString NoChangeOrderText();
// The code of an order "插入" makes.
QString NewChangeOrderCode();

// Makes the change-order pane over the tender's change orders and docks it
// into the page; false when the tender has no open change orders.
bool DockBGLFrame(TProjectData& tender, TVokPage* page);
