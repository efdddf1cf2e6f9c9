/*
 * Enforces the rules for change orders and bills edited through the two views, and keeps order
 * totals in step with their bills. Attach hooks the handlers to the view record sets;
 * before-handlers refuse or adjust an edit, after-handlers carry its consequences to the order.
 * For bills, the before-post handler records which fields changed in m_billChanges and the
 * after-post handler acts on that set, so the two must run as a pair. Likewise m_deletedBillOrder
 * carries the order's ID across a bill's delete. Bookkeeping on orders goes through TBGLData's own
 * writes, which do not trigger these rules.
 */
#include "measure/changes/TBGLDataRules.h"

#include "dataset/recordset/TRecordField.h"
#include "dataset/recordset/TRecordSet.h"
#include "measure/changes/IChangeOrderOwner.h"
#include "measure/changes/TBGLData.h"
#include "measure/changes/TBGLDataColumns.h"
#include "platform/UserInteraction.h"
#include "project/util/RecordIDs.h"
#include "project/util/UtilityLib.h"

#include <optional>
#include <utility>

namespace
{

const QString kCode = QStringLiteral("Code");
// The bill fields whose changes the rules look at.
const char* const kMarkedBillFields[] = { "B_Code", "Name", "Units", "Price", "Quantity" };

// The figure a typed text gives: 0 for an empty one. A text that is no
// number is refused as the record set refuses it, and the field keeps its
// value.
double typedFigure(const TRecordField& field, const QString& text)
{
    // Clearing a cell therefore stores 0, not null.
    if (CheckStringNull(text))
        return 0;
    if (const std::optional<double> number = ParseNumberText(text))
        return *number;
    throw EDatabaseError(QStringLiteral("“%1”不是字段“%2”的有效数值。").arg(text, field.DisplayName()));
}

// The field's value differs from the one its row holds (a new row: it has one).
bool changedInEdit(const TRecordField& field)
{
    const QVariant now = field.AsVariant();
    const QVariant before = field.OldValue();
    // Null against a value counts as a change, even when the value is 0 or empty text; null
    // against null does not.
    if (now.isNull() || before.isNull())
        return now.isNull() != before.isNull();
    if (ndIsTextType(field.DataType()))
        return now.toString() != before.toString();
    return now.toDouble() != before.toDouble();
}

} // namespace

TBGLDataRules::TBGLDataRules(TBGLData& data, IChangeOrderOwner& owner)
    : m_data(data)
    , m_owner(owner)
{
}

// The handlers capture this object, so it has to exist whenever either record set fires one of
// them.
void TBGLDataRules::Attach(TRecordSet& orders, TRecordSet& bills)
{
    orders.OnNewRecord = [this](TRecordSet& set) { bglNewRecord(set); };
    orders.BeforePost = [this](TRecordSet& set, bool& allow) { bglBeforePost(set, allow); };
    orders.BeforeDelete = [this](TRecordSet& set, bool&) { bglBeforeDelete(set); };
    // OnScroll is looked up at each scroll, so it may be set or replaced after Attach, or left
    // empty.
    orders.AfterScroll = [this](TRecordSet&) {
        if (m_data.OnScroll)
            m_data.OnScroll();
    };
    orders.FieldByName(kCode).OnChange = [this](TRecordField&) { m_codeChanged = true; };

    bills.AfterInsert = [this](TRecordSet& set) { billsAfterInsert(set); };
    bills.BeforePost = [this](TRecordSet& set, bool& allow) { billsBeforePost(set, allow); };
    bills.AfterPost = [this](TRecordSet& set) { billsAfterPost(set); };
    bills.BeforeDelete = [this](TRecordSet& set, bool&) { billsBeforeDelete(set); };
    bills.AfterDelete = [this](TRecordSet& set) { billsAfterDelete(set); };
    for (const char* name : kMarkedBillFields)
        bills.FieldByName(QString::fromLatin1(name)).OnChange
            = [this](TRecordField& field) { m_billChanges.insert(field.FieldName()); };
    bills.FieldByName(QStringLiteral("Quantity")).OnSetText
        = [this](TRecordField& field, const QString& text) { quantitySetText(field, text); };
    bills.FieldByName(QStringLiteral("Price")).OnSetText
        = [this](TRecordField& field, const QString& text) { priceSetText(field, text); };
}

// ---- change orders --------------------------------------------------------------------

void TBGLDataRules::bglNewRecord(TRecordSet& set)
{
    set.FieldByName(QStringLiteral("ID")).SetAsInteger(GetNewIDOfIndex(*m_data.m_bgl));
    // The order belongs to the period on view when it was created; period totals depend on this
    // value.
    set.FieldByName(QStringLiteral("CreatePhaseID")).SetAsInteger(m_owner.ViewedPhase());
    m_codeChanged = false;
}

void TBGLDataRules::bglBeforePost(TRecordSet& set, bool& allow)
{
    TRecordField& code = set.FieldByName(kCode);
    m_codeChanged = changedInEdit(code);
    // Orders from the web service are read-only here: Cancel drops the pending edit and allow
    // stops the post.
    if (set.FieldByName(QStringLiteral("IsCloud")).AsBoolean()) {
        ShowWarning(QStringLiteral("当前变更令不允许编辑。"));
        set.Cancel();
        allow = false;
        return;
    }
    // A new row left without a code is dropped silently. The warning appears only when an existing
    // code was erased, and the cancel then brings the old code back.
    if (code.AsString().isEmpty()) {
        if (!code.OldValue().toString().isEmpty())
            ShowWarning(QStringLiteral("变更令号不允许为空，如需删除，请点击右键进行删除。"));
        set.Cancel();
        allow = false;
        return;
    }
    if (!m_codeChanged)
        return;
    const int orderID = set.FieldByName(QStringLiteral("ID")).AsInteger();
    // Only an existing order can have bills that were drawn upon, so a newly inserted one skips
    // this check.
    if (set.State() == TRecordSetState::Edit && m_data.anyBillUsed(orderID)) {
        RejectWithError(allow, QStringLiteral("当前变更令下变更清单已被应用到清单，不可修改！"));
        return;
    }
    if (code.AsString().contains(QLatin1Char(';'))) {
        RejectWithError(allow, QStringLiteral("变更令号不可输入';'，请使用其他符号代替！"));
        return;
    }
    const QString typed = code.AsString();
    // A code already used by another order is altered rather than refused; passing the order's own
    // ID keeps it from clashing with itself.
    const QString unique = m_data.uniqueCode(typed, orderID);
    if (unique != typed)
        code.SetAsString(unique);
    // Cleared last, because assigning the unique code can fire the field's OnChange, which sets
    // the flag again.
    m_codeChanged = false;
}

// The order of steps matters. The local refusal comes first, so nothing is deleted on the service
// for an order that must stay. The service comes next, as it can fail, and its error leaves the
// local bills untouched. The ID is forgotten last, so if removing the bills fails, a later try
// does not ask the service again.
void TBGLDataRules::bglBeforeDelete(TRecordSet& set)
{
    const int orderID = set.FieldByName(QStringLiteral("ID")).AsInteger();
    if (const QString refusal = m_data.OrderDeleteRefusal(orderID); !refusal.isEmpty())
        throw EQmError(refusal);
    // An order from the web service goes there first (unless it has gone
    // there already).
    m_data.DeleteOnService({ orderID });
    m_data.deleteBillsOf(orderID);
    m_data.m_goneFromService.remove(orderID);
}

// ---- change bills ---------------------------------------------------------------------

void TBGLDataRules::billsAfterInsert(TRecordSet& set)
{
    set.FieldByName(QStringLiteral("ID")).SetAsInteger(GetNewIDOfIndex(*m_data.m_bills));
    // The new bill joins the order that is current in the order view at this moment.
    set.FieldByName(QStringLiteral("BGID"))
        .SetAsVariant(m_data.m_bglView->FieldByName(QStringLiteral("ID")).AsVariant());
    m_billChanges.clear();
}

void TBGLDataRules::quantitySetText(TRecordField& field, const QString& text)
{
    // The text is parsed before the field is assigned, so a refused text leaves the old quantity,
    // and an accepted one is rounded to the tender's digits.
    field.SetAsFloat(RoundQuantity(m_owner.ChangeOrderDigits(), typedFigure(field, text)));
}

void TBGLDataRules::priceSetText(TRecordField& field, const QString& text)
{
    field.SetAsFloat(RoundPrice(m_owner.ChangeOrderDigits(), typedFigure(field, text)));
}

void TBGLDataRules::billsBeforePost(TRecordSet& set, bool& allow)
{
    // What this post changes, whatever was typed and typed back meanwhile.
    m_billChanges.clear();
    for (const char* name : kMarkedBillFields) {
        const TRecordField& field = set.FieldByName(QString::fromLatin1(name));
        if (changedInEdit(field))
            m_billChanges.insert(field.FieldName());
    }
    // The marks are dropped before the rejection is reported, so a refused post leaves none
    // behind.
    const auto refuse = [this, &allow](const QString& text) {
        m_billChanges.clear();
        RejectWithError(allow, text);
    };
    const double used = set.FieldByName(QStringLiteral("UsedQuantity")).AsFloat();
    const bool infoChanged = m_billChanges.contains(QStringLiteral("B_Code"))
        || m_billChanges.contains(QStringLiteral("Name")) || m_billChanges.contains(QStringLiteral("Units"))
        || m_billChanges.contains(QStringLiteral("Price"));
    // Once any quantity is drawn, the code, name, units and price are frozen; only the quantity
    // may still change.
    if (infoChanged && used != 0) {
        refuse(QStringLiteral("变更令已被应用至清单，不可修改！"));
        return;
    }
    // With 30 drawn, lowering the quantity from 100 to 20 is refused, while 30 itself passes.
    if (m_billChanges.contains(QStringLiteral("Quantity")) && used != 0
        && used > set.FieldByName(QStringLiteral("Quantity")).AsFloat()) {
        refuse(QStringLiteral("变更清单的清单数量应大于已变更数量！"));
        return;
    }
    // The figures are tested here because the after-post handler, which stores the amount and
    // order total, runs when the bill is already posted.
    if (m_billChanges.contains(QStringLiteral("Price")) || m_billChanges.contains(QStringLiteral("Quantity"))) {
        if (const QString error = figuresError(set); !error.isEmpty()) {
            refuse(error);
            return;
        }
    }
    if (!m_billChanges.contains(QStringLiteral("B_Code")))
        return;
    const QString bCode = set.FieldByName(QStringLiteral("B_Code")).AsString();
    const int id = set.FieldByName(QStringLiteral("ID")).AsInteger();
    // Codes must be unique within one order only, ignoring case, so "a-1" clashes with "A-1". The
    // bill's own stored row is skipped by ID.
    for (const TndDataRecord* other : m_data.billsOf(set.FieldByName(QStringLiteral("BGID")).AsInteger())) {
        if (m_data.m_columns->integer(other, m_data.m_columns->billID) != id
            && m_data.m_columns->text(other, m_data.m_columns->billB_Code).compare(bCode, Qt::CaseInsensitive) == 0) {
            refuse(QStringLiteral("不允许存在同编号变更清单！"));
            return;
        }
    }
}

QString TBGLDataRules::figuresError(TRecordSet& set) const
{
    const RoundingDigits digits = m_owner.ChangeOrderDigits();
    const double price = set.FieldByName(QStringLiteral("Price")).AsFloat();
    const double quantity = set.FieldByName(QStringLiteral("Quantity")).AsFloat();
    const double amount = RoundTotalPrice(digits, quantity * price);
    // The bill's amount is still the one its order's total holds.
    const double old = set.FieldByName(QStringLiteral("TotalPrice")).AsFloat();
    const int orderID = set.FieldByName(QStringLiteral("BGID")).AsInteger();
    // Swaps the bill's old amount for the new one. With an order total of 1000, an old amount of
    // 200, a price of 10 and a quantity of 25, the amount is 250 and the total tested is 1050.
    const double orderTotal
        = m_data.m_columns->real(m_data.orderByID(orderID), m_data.m_columns->bglTotalPrice) - old + amount;
    return TBGLData::BillFiguresError(digits, price, quantity, amount, orderTotal);
}

// Posts the same row again up to twice, and each post re-enters the before and after handlers.
// This ends because the ledger post leaves the code unchanged and the amount post touches no
// marked field.
void TBGLDataRules::billsAfterPost(TRecordSet& set)
{
    // The marks of this post; the posts made below bring their own.
    const QSet<QString> changes = std::exchange(m_billChanges, {});
    if (changes.contains(QStringLiteral("B_Code"))) {
        // A code found in the ledger overrides the typed name, units and price. If the price
        // changes, the nested post already updates the amount and the order total.
        if (const std::optional<TLedgerBillInfo> ledger
            = m_owner.FindLedgerBill(set.FieldByName(QStringLiteral("B_Code")).AsString())) {
            set.Edit();
            set.FieldByName(QStringLiteral("Name")).SetAsString(ledger->Name);
            set.FieldByName(QStringLiteral("Units")).SetAsString(ledger->Units);
            set.FieldByName(QStringLiteral("Price")).SetAsFloat(ledger->Price);
            set.Post();
        }
    }
    if (changes.contains(QStringLiteral("Price")) || changes.contains(QStringLiteral("Quantity"))) {
        const RoundingDigits digits = m_owner.ChangeOrderDigits();
        const double total = RoundTotalPrice(digits,
            set.FieldByName(QStringLiteral("Quantity")).AsFloat() * set.FieldByName(QStringLiteral("Price")).AsFloat());
        // Read after the ledger post, so nothing is counted twice. For a new bill with quantity
        // 10, typed price 5 and ledger price 8, the nested run adds 80 to the order; here total
        // and old are both 80, so 0 is added.
        const double old = set.FieldByName(QStringLiteral("TotalPrice")).AsFloat();
        const int orderID = set.FieldByName(QStringLiteral("BGID")).AsInteger();
        m_data.setOrderTotal(
            orderID, m_data.m_columns->real(m_data.orderByID(orderID), m_data.m_columns->bglTotalPrice) + total - old);
        m_data.updateExecutionRate(orderID);
        set.Edit();
        set.FieldByName(QStringLiteral("TotalPrice")).SetAsFloat(total);
        set.Post();
    }
    m_billChanges.clear();
}

void TBGLDataRules::billsBeforeDelete(TRecordSet& set)
{
    if (const TndDataRecord* bill = set.CurrentRecord()) {
        if (const QString refusal = m_data.BillDeleteRefusal(*bill); !refusal.isEmpty())
            throw EQmError(refusal);
    }
    // Kept now because after the delete the cursor no longer stands on this bill.
    m_deletedBillOrder = set.FieldByName(QStringLiteral("BGID")).AsInteger();
}

void TBGLDataRules::billsAfterDelete(TRecordSet&)
{
    // Taking the ID also resets it to -1, which means that no bill delete is pending.
    const int orderID = std::exchange(m_deletedBillOrder, -1);
    if (orderID < 0)
        return;
    // Sums the remaining bills afresh instead of subtracting: deleting the 250 from bills of 100,
    // 250 and 50 gives 150. An order left without bills gets 0.
    double total = 0;
    for (const TndDataRecord* bill : m_data.billsOf(orderID))
        total += m_data.m_columns->real(bill, m_data.m_columns->billTotalPrice);
    m_data.setOrderTotal(orderID, total);
    m_data.updateExecutionRate(orderID);
}
