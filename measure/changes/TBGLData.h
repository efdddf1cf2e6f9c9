#pragma once

#include "measure/measurement/IStageHooks.h"
#include "project/util/RoundUtils.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class IChangeOrderOwner;
class SqlDatabase;
class TBGLDataRules;
class TndDataRecord;
class TRecordField;
class TRecordSet;

// The change orders of a tender (变更令, table BGL) and their change bills
// (变更清单, table BGBills): each order lists bills with a quantity and a
// price the contract gains or loses. A measured change quantity draws on the
// change bills; the drawn quantity is kept per change bill (UsedQuantity) and
// the order's share executed (ExecutionRate, per cent).
//
// cdsBGL and cdsBGBills hold the rows (the orders by ID, with the indexes
// idxID and idxCode; the bills by ID); cdsBGLView and cdsBGBillsView are the
// cursors the change-order page shows, the second one the bills of the first
// one's current order. The rules of typed orders and bills (TBGLDataRules)
// run on the views.
class TBGLData final : public IChangeOrderHook
{
public:
    explicit TBGLData(IChangeOrderOwner& owner);
    ~TBGLData() override;
    TBGLData(const TBGLData&) = delete;
    TBGLData& operator=(const TBGLData&) = delete;

    TRecordSet& cdsBGL() const { return *m_bgl; }
    TRecordSet& cdsBGBills() const { return *m_bills; }
    TRecordSet& cdsBGLView() const { return *m_bglView; }
    TRecordSet& cdsBGBillsView() const { return *m_billsView; }

    void Open(SqlDatabase& connection);
    // Posts pending edits and writes the orders and bills in one transaction.
    void Save();
    void Close();
    bool IsOpen() const;

    // Appends an order with that code through the view, so its rules run.
    void AddBGL(const QString& code);
    // Gives back the quantities of the old selection, then takes those of the
    // new one; codes without an order or an order without the bill are
    // skipped.
    void ApplySelection(const TBGLSelectInfo& oldInfo, const TBGLSelectInfo& newInfo) override;
    // Every order's position and reason := its name.
    void CopyNameToReason();
    double GetTotalPrice() const { return SumTotalPrice(); }
    double SumTotalPrice() const;
    // The orders made up to that period.
    double GetTotalPriceToPhase(int phaseID) const;
    // The web IDs of the orders taken from the web service, joined by ",".
    QString GetCloudIDs() const;
    // Adds the orders of a JSON array from the web service with their bills.
    // They pass the rules of typed ones: an order whose code is empty or
    // holds ";", whose numbers are no numbers or do not fit the tender's
    // digits (BillFiguresError) or whose bills repeat a code is left out
    // whole, with its reason; a code already in use gets "[n]". Returns the
    // reasons (also shown as one warning).
    QStringList ImportCloudJson(const QString& text);
    // Row index of the view exists and was typed here (not taken from the
    // web service): only such rows may be edited.
    bool IsLocalRow(int index) const;

    // Every change bill as stored, and the order of an ID (nullptr when
    // none), read without moving a cursor.
    std::vector<const TndDataRecord*> AllBills() const;
    const TndDataRecord* FindOrder(int orderID) const { return orderByID(orderID); }

    // Why deleting an order, or a change bill, would be refused: an order
    // whose bills the measurement has drawn upon; a bill drawn upon or taken
    // from the web service. The text names the order by its code, the bill
    // by its code and name. Empty when the delete may go. The delete itself
    // refuses with the same text; a pane asks this before its question.
    QString OrderDeleteRefusal(int orderID) const;
    QString BillDeleteRefusal(const TndDataRecord& bill) const;

    // The first step of deleting orders, the one that can fail: each order
    // among them taken from the web service is deleted there, in turn. On
    // the first the service does not delete (refused, unreachable, or the
    // wait cancelled after others went) it stops and raises EQmError naming
    // that order, saying that no order was deleted here and which ones the
    // service has deleted already. The orders the service has deleted are
    // remembered while the tender is open: their local delete, now or in a
    // later try, asks the service no more.
    void DeleteOnService(const std::vector<int>& orderIDs);

    // The first figure of a change bill the tender's digits cannot hold
    // (FigureRangeError): its price, its quantity, its amount and the total
    // of its order once the bill holds that amount. Empty when all fit.
    static QString BillFiguresError(
        const RoundingDigits& digits, double price, double quantity, double amount, double orderTotal);

    // The view's current order changed.
    std::function<void()> OnScroll;

private:
    // The rules read the stored rows and write the bookkeeping through the
    // reads and writes below.
    friend class TBGLDataRules;
    friend class TBGLClipboard;
    struct Columns;

    // Reads of the stored rows, without moving a cursor.
    std::vector<TndDataRecord*> billsOf(int orderID) const;
    TndDataRecord* orderByCode(const QString& code) const;
    TndDataRecord* orderByID(int orderID) const;
    QString orderCode(int orderID) const;
    bool codeTakenByOther(const QString& code, int orderID) const;
    QString uniqueCode(const QString& code, int orderID, const QStringList& alsoTaken = {}) const;
    bool anyBillUsed(int orderID) const;

    // Writes through the data cursors, where the view rules do not run.
    void setOrderTotal(int orderID, double total);
    void updateExecutionRate(int orderID);
    void updateExecutionRate(TndDataRecord* order, const std::vector<TndDataRecord*>& bills);
    void applyOne(const TBGLSelectInfo& info);
    void deleteBillsOf(int orderID);

    IChangeOrderOwner& m_owner;
    std::unique_ptr<TRecordSet> m_bgl;
    std::unique_ptr<TRecordSet> m_bills;
    std::unique_ptr<TRecordSet> m_bglView;
    std::unique_ptr<TRecordSet> m_billsView;
    std::unique_ptr<Columns> m_columns;
    // The fields the bookkeeping writes.
    TRecordField* m_usedQuantity = nullptr;
    TRecordField* m_totalPrice = nullptr;
    TRecordField* m_executionRate = nullptr;
    std::unique_ptr<TBGLDataRules> m_rules;
    bool m_viewsMade = false;
    // Orders from the web service that the service has deleted; they are
    // still here until their local delete.
    QSet<int> m_goneFromService;
};
