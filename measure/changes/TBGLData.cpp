// The change orders: opening and saving, the reads of the stored rows, the
// writes of totals, execution rates and used quantities, and the import from
// the web service. The rules of the views are in TBGLDataRules.cpp.

#include "measure/changes/TBGLData.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndIndex.h"
#include "dataset/TndValue.h"
#include "dataset/recordset/TRecordField.h"
#include "dataset/recordset/TRecordSet.h"
#include "measure/changes/IChangeOrderOwner.h"
#include "measure/changes/TBGLDataColumns.h"
#include "measure/changes/TBGLDataRules.h"
#include "measure/changes/TBGLSelectInfo.h"
#include "platform/UserInteraction.h"
#include "project/util/RecordIDs.h"
#include "project/util/UtilityLib.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <optional>
#include <variant>

// Only the objects are made here. Tables, indexes, clones and column handles wait for Open, so the
// readers check for an open state or a resolved index where they need one.
TBGLData::TBGLData(IChangeOrderOwner& owner)
    : m_owner(owner)
    , m_bgl(std::make_unique<TRecordSet>(QStringLiteral("cdsBGL")))
    , m_bills(std::make_unique<TRecordSet>(QStringLiteral("cdsBGBills")))
    , m_bglView(std::make_unique<TRecordSet>(QStringLiteral("cdsBGLView")))
    , m_billsView(std::make_unique<TRecordSet>(QStringLiteral("cdsBGBillsView")))
    , m_columns(std::make_unique<Columns>())
    , m_rules(std::make_unique<TBGLDataRules>(*this, owner))
{
}

// The bills view goes first because Open made the orders view its master.
TBGLData::~TBGLData()
{
    // The views go before the record sets whose rows they show.
    m_billsView.reset();
    m_bglView.reset();
}

// ---- open and save ------------------------------------------------------------------

void TBGLData::Open(SqlDatabase& connection)
{
    // Makes Open repeatable: a second call drops the rows of the previous connection, while the
    // indexes and the cloned views are kept under m_viewsMade.
    Close();
    m_bgl->SetTable(&connection, QStringLiteral("BGL"));
    m_bills->SetTable(&connection, QStringLiteral("BGBills"));
    // The indexes are added once in the lifetime of the object; on later opens they are already
    // there.
    if (!m_viewsMade) {
        m_bgl->AddIndex(QStringLiteral("idxID"), QStringLiteral("ID"));
        m_bgl->AddIndex(QStringLiteral("idxCode"), QStringLiteral("Code"));
        // The bills of one order, in the order the view shows them.
        m_bills->AddIndex(QStringLiteral("idxBGID"), QStringLiteral("BGID;ID"));
    }
    m_bgl->SetIndexName(QStringLiteral("idxID"));
    m_bills->SetIndexFieldNames(QStringLiteral("ID"));
    m_bgl->Open();
    m_bills->Open();
    // The first open clones the views from the open sets and links them; later opens only activate
    // the same views again.
    if (!m_viewsMade) {
        m_bglView->CloneCursor(*m_bgl);
        m_billsView->CloneCursor(*m_bills);
        m_bglView->SetIndexName(QStringLiteral("idxID"));
        m_billsView->SetIndexFieldNames(QStringLiteral("BGID;ID"));
        // Ties the bills view to the current order: it shows the bills whose BGID equals the ID of
        // that order, sorted by ID.
        m_billsView->SetMasterSource(m_bglView.get(), QStringLiteral("ID"));
        // The rules are given the views, not m_bgl and m_bills. Code that writes through the data
        // cursors, such as the import, has to set totals itself.
        m_rules->Attach(*m_bglView, *m_billsView);
        m_viewsMade = true;
    } else {
        m_bglView->Open();
        m_billsView->Open();
    }
    // Repeated on every open, after both sets are active. The reads below depend on these index
    // and column handles and find nothing through an index that is not resolved.
    m_columns->resolve(m_bgl->Rows(), m_bills->Rows());
    // These three fields are kept for WriteRowValue, which setOrderTotal, updateExecutionRate and
    // applyOne call without looking a name up.
    m_usedQuantity = &m_bills->FieldByName(QStringLiteral("UsedQuantity"));
    m_totalPrice = &m_bgl->FieldByName(QStringLiteral("TotalPrice"));
    m_executionRate = &m_bgl->FieldByName(QStringLiteral("ExecutionRate"));
}

void TBGLData::Save()
{
    if (!IsOpen())
        return;
    // Views and data cursors can each hold an unfinished edit, so all four are settled before the
    // update; otherwise an edit in progress would be missed.
    m_billsView->CheckBrowseMode();
    m_bglView->CheckBrowseMode();
    m_bills->CheckBrowseMode();
    m_bgl->CheckBrowseMode();
    // Both sets go in one call, the orders ahead of the bills that refer to them by BGID.
    TRecordSet::ApplyUpdates({ m_bgl.get(), m_bills.get() });
}

void TBGLData::Close()
{
    // The remembered IDs are valid for this tender only; in the next one the same number may
    // belong to another order.
    m_goneFromService.clear();
    m_bills->Close();
    m_bgl->Close();
}

bool TBGLData::IsOpen() const
{
    return m_bgl->Active() && m_bills->Active();
}

// ---- reads of the stored rows ------------------------------------------------------

std::vector<const TndDataRecord*> TBGLData::AllBills() const
{
    // Goes over the stored rows, so the bills of all orders come, not just those the view shows
    // for its current order. Closed data gives an empty list.
    std::vector<const TndDataRecord*> result;
    if (!IsOpen())
        return result;
    const TndDataSet& rows = m_bills->Rows();
    result.reserve(rows.RecordCount());
    for (int i = 0; i < rows.RecordCount(); ++i)
        result.push_back(rows.Records(i));
    return result;
}

// Example: with BGID 3, 5, 5, 6 in the index, a call for 5 starts at position 1, takes positions 1
// and 2 and stops at the 6. An order without bills gives a negative start and an empty list. The
// pointers are the stored rows, but the list is a snapshot, which deleteBillsOf relies on. No
// cursor moves.
std::vector<TndDataRecord*> TBGLData::billsOf(int orderID) const
{
    std::vector<TndDataRecord*> result;
    const TndIndex* index = m_columns->idxBGID;
    if (!index)
        return result;
    // The bills of an order stand together in the index.
    for (int p = index->FindKeyIndex(orderID); p >= 0 && p < index->RecordCount(); ++p) {
        TndDataRecord* bill = index->Records(p);
        const TndValue* owner = bill->Values(m_columns->billBGID);
        if (!owner || owner->IsNull() || owner->AsInteger() != orderID)
            break;
        result.push_back(bill);
    }
    return result;
}

// An empty code finds no order, even if an order without a code is stored.
TndDataRecord* TBGLData::orderByCode(const QString& code) const
{
    const TndIndex* index = m_columns->idxCode;
    return index && !code.isEmpty() ? index->FindKey(code) : nullptr;
}

TndDataRecord* TBGLData::orderByID(int orderID) const
{
    const TndIndex* index = m_columns->idxID;
    return index ? index->FindKey(orderID) : nullptr;
}

// Walks through all orders that share the code, since the first hit may be the order asked about.
// Leaving out orderID lets an order keep its own code.
bool TBGLData::codeTakenByOther(const QString& code, int orderID) const
{
    const TndIndex* index = m_columns->idxCode;
    if (!index)
        return false;
    const int first = index->FindKeyIndex(code);
    // When the code is not found both ends are -1 and the loop does not run.
    const int last = first < 0 ? -1 : index->FindLastKeyIndex(code);
    for (int p = first; p >= 0 && p <= last; ++p)
        if (m_columns->integer(index->Records(p), m_columns->bglID) != orderID)
            return true;
    return false;
}

// Example: if another order has "A" and alsoTaken holds "A[1]", the answer is "A[2]". The suffix
// is always put on the original code, so suffixes do not pile up, and a free code comes back
// unchanged.
QString TBGLData::uniqueCode(const QString& code, int orderID, const QStringList& alsoTaken) const
{
    QString candidate = code;
    for (int n = 1; codeTakenByOther(candidate, orderID) || alsoTaken.contains(candidate); ++n)
        candidate = QStringLiteral("%1[%2]").arg(code).arg(n);
    return candidate;
}

// Tests for not zero rather than above zero, so a negative used quantity also blocks the deletion.
bool TBGLData::anyBillUsed(int orderID) const
{
    for (const TndDataRecord* bill : billsOf(orderID))
        if (m_columns->real(bill, m_columns->billUsedQuantity) != 0)
            return true;
    return false;
}

// Empty text means that the order may be deleted; BillDeleteRefusal answers in the same way.
QString TBGLData::OrderDeleteRefusal(int orderID) const
{
    if (anyBillUsed(orderID))
        return QStringLiteral("变更令“%1”下变更清单已被应用到清单，不可删除！").arg(orderCode(orderID));
    return {};
}

QString TBGLData::BillDeleteRefusal(const TndDataRecord& bill) const
{
    const QString label
        = QStringLiteral("%1 %2")
              .arg(m_columns->text(&bill, m_columns->billB_Code), m_columns->text(&bill, m_columns->billName))
              .trimmed();
    // Use is tested before origin, so a used bill of a cloud order is refused for its use.
    if (m_columns->real(&bill, m_columns->billUsedQuantity) != 0)
        return QStringLiteral("变更清单“%1”已被应用至清单，不可删除！").arg(label);
    if (m_columns->boolean(orderByID(m_columns->integer(&bill, m_columns->billBGID)), m_columns->bglIsCloud))
        return QStringLiteral("云端获取的变更清单“%1”不允许删除！").arg(label);
    return {};
}

QString TBGLData::orderCode(int orderID) const
{
    return m_columns->text(orderByID(orderID), m_columns->bglCode);
}

// Deletes on the service only; no local row is touched. The message that no order was deleted
// holds as long as the caller removes local rows only after this method has returned normally.
void TBGLData::DeleteOnService(const std::vector<int>& orderIDs)
{
    QStringList gone;
    for (const int orderID : orderIDs) {
        const TndDataRecord* order = orderByID(orderID);
        // Passes over unknown orders, local ones and those the service has already deleted in an
        // earlier attempt.
        if (!order || !m_columns->boolean(order, m_columns->bglIsCloud) || m_goneFromService.contains(orderID))
            continue;
        const QString field = QStringLiteral("cid=%1").arg(m_columns->integer(order, m_columns->bglWebID));
        QString reply;
        // Stays -1 when the request throws, so a caught exception runs into the same failure path
        // as a refusal.
        int result = -1;
        try {
            result = m_owner.PostGetInfoJson(QStringLiteral("change/delete"), { field }, reply);
        } catch (const EAbort&) {
            // Cancelled by the user: said nothing more unless the service has
            // already deleted some of the orders.
            if (gone.isEmpty())
                throw;
            // With some orders already gone from the service, a silent cancel would hide that, so
            // it becomes an error that lists them.
            reply = QStringLiteral("已取消");
        } catch (const EQmError& error) {
            reply = error.userMessage();
        }
        if (result == 1) {
            // Makes a retry possible. Of the orders 4, 5 and 6, say 4 succeeds and 5 fails: the
            // next call skips 4 and goes on with 5.
            m_goneFromService.insert(orderID);
            gone << orderCode(orderID);
            continue;
        }
        QString text = QStringLiteral("变更令“%1”同步删除云端数据失败，请重试").arg(orderCode(orderID));
        if (!reply.isEmpty())
            text += QStringLiteral("\n原因：%1").arg(reply);
        // Needed only for several orders, where the user might think that the ones before the
        // failure are gone locally.
        if (orderIDs.size() > 1)
            text += QStringLiteral("\n本次未删除任何变更令。");
        if (!gone.isEmpty())
            text += QStringLiteral("\n变更令%1已在云端删除，再次删除时只在本地删除。")
                        .arg(QStringLiteral("“%1”").arg(gone.join(QStringLiteral("”、“"))));
        throw EQmError(text, reply);
    }
}

double TBGLData::SumTotalPrice() const
{
    double sum = 0;
    const TndDataSet& rows = m_bgl->Rows();
    for (int i = 0; i < rows.RecordCount(); ++i)
        sum += m_columns->real(rows.Records(i), m_columns->bglTotalPrice);
    return sum;
}

// The order's total is held to the same limit as a single amount, and it is checked last.
QString TBGLData::BillFiguresError(
    const RoundingDigits& digits, double price, double quantity, double amount, double orderTotal)
{
    const TenderFigureValue figures[] = { { TenderFigure::Price, price }, { TenderFigure::Quantity, quantity },
        { TenderFigure::Amount, amount }, { TenderFigure::Amount, orderTotal } };
    return FigureRangeError(digits, figures);
}

// The given period is included: for orders made in periods 1, 2 and 3, a call with 2 adds up the
// first two.
double TBGLData::GetTotalPriceToPhase(int phaseID) const
{
    double sum = 0;
    const TndDataSet& rows = m_bgl->Rows();
    for (int i = 0; i < rows.RecordCount(); ++i)
        if (m_columns->integer(rows.Records(i), m_columns->bglCreatePhaseID) <= phaseID)
            sum += m_columns->real(rows.Records(i), m_columns->bglTotalPrice);
    return sum;
}

// Lists the service's numbers, not the local IDs, though in the order of the local IDs, for
// example "12,15". Without cloud orders the text is empty.
QString TBGLData::GetCloudIDs() const
{
    QStringList ids;
    const TndIndex* index = m_columns->idxID;
    for (int p = 0; index && p < index->RecordCount(); ++p) {
        const TndDataRecord* order = index->Records(p);
        if (m_columns->boolean(order, m_columns->bglIsCloud))
            ids.append(QString::number(m_columns->integer(order, m_columns->bglWebID)));
    }
    return ids.join(QLatin1Char(','));
}

// index is a row of the view. A row that does not exist counts as not local.
bool TBGLData::IsLocalRow(int index) const
{
    const TndDataRecord* order = m_bglView->RecordAt(index);
    return order && !m_columns->boolean(order, m_columns->bglIsCloud);
}

// ---- writes through the data cursors -----------------------------------------------

void TBGLData::setOrderTotal(int orderID, double total)
{
    // An unknown ID is passed over silently. The row is handed over directly, so no Locate is
    // needed.
    if (TndDataRecord* order = orderByID(orderID))
        m_bgl->WriteRowValue(order, *m_totalPrice, RoundTotalPrice(m_owner.ChangeOrderDigits(), total));
}

void TBGLData::updateExecutionRate(int orderID)
{
    if (TndDataRecord* order = orderByID(orderID))
        updateExecutionRate(order, billsOf(orderID));
}

// The share of the order's total that its bills have used, in percent. Example: 3 used at a price
// of 50 and 1 at 100 make 250; with a total of 1000 the rate is 25. It is not capped, so use
// beyond the total gives more than 100.
void TBGLData::updateExecutionRate(TndDataRecord* order, const std::vector<TndDataRecord*>& bills)
{
    const RoundingDigits digits = m_owner.ChangeOrderDigits();
    const double total = m_columns->real(order, m_columns->bglTotalPrice);
    double rate = 0;
    // An order with a total of 0 keeps the rate 0, which avoids dividing by zero.
    if (total != 0) {
        double executed = 0;
        // Each bill is rounded as an amount before it is added, so the sum is one of rounded
        // amounts.
        for (const TndDataRecord* bill : bills)
            executed += RoundTotalPrice(digits,
                m_columns->real(bill, m_columns->billUsedQuantity) * m_columns->real(bill, m_columns->billPrice));
        rate = AdvRoundTo(executed / total * 100, -2);
    }
    m_bgl->WriteRowValue(order, *m_executionRate, rate);
}

// Each selection says by its Release flag whether it gives back or takes. Example: with 5 used, an
// old selection releasing 5 leads to 0 and a new one taking 8 leads to 8. The second step reads
// the stored quantity afresh, so it builds on the first.
void TBGLData::ApplySelection(const TBGLSelectInfo& oldInfo, const TBGLSelectInfo& newInfo)
{
    applyOne(oldInfo);
    applyOne(newInfo);
}

void TBGLData::applyOne(const TBGLSelectInfo& info)
{
    if (!IsOpen())
        return;
    const RoundingDigits digits = m_owner.ChangeOrderDigits();
    // Codes and Nums run in parallel: entry i of one belongs to entry i of the other. An entry
    // whose order or bill is not found is passed over and the rest still apply.
    for (int i = 0; i < info.GetCount(); ++i) {
        TndDataRecord* order = orderByCode(info.Codes()[i]);
        if (!order)
            continue;
        const std::vector<TndDataRecord*> bills = billsOf(m_columns->integer(order, m_columns->bglID));
        TndDataRecord* bill = nullptr;
        // The first bill with the code wins, letter case aside. Import and paste both refuse a
        // code repeated within an order, so their orders leave no doubt here.
        for (TndDataRecord* candidate : bills)
            if (m_columns->text(candidate, m_columns->billB_Code).compare(info.B_Code, Qt::CaseInsensitive) == 0) {
                bill = candidate;
                break;
            }
        if (!bill)
            continue;
        // Text that is no number counts as 0 and leaves the used quantity as it was, apart from
        // rounding.
        const double n = RoundQuantity(digits, ParseNumberText(info.Nums()[i]).value_or(0));
        const double used = m_columns->real(bill, m_columns->billUsedQuantity);
        const double now = RoundQuantity(digits, info.Release ? used - n : used + n);
        m_bills->WriteRowValue(bill, *m_usedQuantity, now);
        // Has to follow the write, since the rate is summed from these same bills, the changed one
        // included.
        updateExecutionRate(order, bills);
    }
}

void TBGLData::deleteBillsOf(int orderID)
{
    // Runs over the list billsOf returned, not over the index, which changes with every deletion.
    // Locate is needed because Delete works on the cursor's row. Use is not tested here; callers
    // that must respect it ask for the refusal first.
    for (const TndDataRecord* bill : billsOf(orderID)) {
        if (m_bills->Locate(QStringLiteral("ID"), m_columns->integer(bill, m_columns->billID)))
            m_bills->Delete();
    }
}

void TBGLData::CopyNameToReason()
{
    m_bgl->DisableControls();
    // Switches the controls on again on every way out, also when an edit or a post throws.
    struct Enable {
        TRecordSet& set;
        ~Enable() { set.EnableControls(); }
    } enable { *m_bgl };
    // Overwrites reasons already filled in. Pos_Reason is no part of idxID, the index set by Open,
    // so posting does not move a row within the walk. The cursor ends up behind the last row.
    for (m_bgl->First(); !m_bgl->Eof(); m_bgl->Next()) {
        m_bgl->Edit();
        m_bgl->FieldByName(QStringLiteral("Pos_Reason"))
            .SetAsVariant(m_bgl->FieldByName(QStringLiteral("Name")).AsVariant());
        m_bgl->Post();
    }
}

// Appends through the view, so the rules attached there see the new row. Only the code is set
// here.
void TBGLData::AddBGL(const QString& code)
{
    m_bglView->Append();
    m_bglView->FieldByName(QStringLiteral("Code")).SetAsString(code);
    m_bglView->Post();
}

// ---- the import from the web service ------------------------------------------------

namespace
{

// One change order of the web service's answer, checked before anything of
// it is added.
struct CloudBill {
    QString code;
    QString name;
    QString units;
    double price = 0;
    double quantity = 0;
};
struct CloudOrder {
    QString code;
    QString name;
    QString reason;
    QString basis;
    QString drawingCode;
    QString approvalCode;
    QString nature;
    // The service's own number for the order; stored as WebID, it is what DeleteOnService later
    // sends as cid.
    int webID = 0;
    std::vector<CloudBill> bills;
};

// Codes and names may arrive as JSON numbers and are turned into text. Other kinds, such as null,
// true or a list, give empty text, which for an order's code leads to refusal.
QString textOfJson(const QJsonValue& value)
{
    if (value.isString())
        return value.toString().trimmed();
    if (value.isDouble())
        return FloatToText(value.toDouble());
    return {};
}

// A missing or null value counts as 0, whereas a value of the wrong kind gives no number, so the
// caller can refuse the order instead of storing a 0.
std::optional<double> numberOfJson(const QJsonValue& value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isString())
        return ParseNumberText(value.toString());
    if (value.isNull() || value.isUndefined())
        return 0.0;
    return std::nullopt;
}

// The order, or the reason it is left out.
std::variant<CloudOrder, QString> readCloudOrder(const QJsonObject& object)
{
    CloudOrder order;
    order.code = textOfJson(object.value(QStringLiteral("pnum")));
    if (order.code.isEmpty())
        return QStringLiteral("变更令号为空");
    // Measured amounts keep their order codes in a list separated by semicolons, so a code must
    // not contain one.
    if (order.code.contains(QLatin1Char(';')))
        return QStringLiteral("变更令号“%1”含有';'").arg(order.code);
    const std::optional<double> cid = numberOfJson(object.value(QStringLiteral("cid")));
    // Checked before the cast to int, which is undefined for values out of range. 12.5 is refused
    // as not whole and 3000000000 as too large; a missing number passes as 0.
    if (!cid || *cid != std::floor(*cid) || std::abs(*cid) > 2147483647.0)
        return QStringLiteral("变更令“%1”的云端编号不是整数").arg(order.code);
    order.webID = int(*cid);
    order.name = textOfJson(object.value(QStringLiteral("pname")));
    order.reason = textOfJson(object.value(QStringLiteral("description")));
    order.basis = textOfJson(object.value(QStringLiteral("basis")));
    order.drawingCode = textOfJson(object.value(QStringLiteral("cnum")));
    order.approvalCode = textOfJson(object.value(QStringLiteral("bnum")));
    order.nature = textOfJson(object.value(QStringLiteral("changeNature")));
    const QJsonValue bills = object.value(QStringLiteral("changeBills"));
    // A missing or null list means an order without bills; any other value that is not an array
    // refuses the order.
    if (!bills.isArray() && !bills.isUndefined() && !bills.isNull())
        return QStringLiteral("变更令“%1”的变更清单不是列表").arg(order.code);
    QStringList codes;
    for (const QJsonValue& item : bills.toArray()) {
        const QJsonObject bill = item.toObject();
        CloudBill row;
        row.code = textOfJson(bill.value(QStringLiteral("lnum")));
        row.name = textOfJson(bill.value(QStringLiteral("lname")));
        row.units = textOfJson(bill.value(QStringLiteral("unit")));
        const std::optional<double> price = numberOfJson(bill.value(QStringLiteral("unitprice")));
        const std::optional<double> quantity = numberOfJson(bill.value(QStringLiteral("samount")));
        // If both figures are bad, the message names the price.
        if (!price || !quantity)
            return QStringLiteral("变更清单“%1”的%2不是数值")
                .arg(row.code, price ? QStringLiteral("数量") : QStringLiteral("单价"));
        // Case is ignored because applyOne finds bills that way.
        if (codes.contains(row.code, Qt::CaseInsensitive))
            return QStringLiteral("不允许存在同编号变更清单“%1”").arg(row.code);
        codes.append(row.code);
        row.price = *price;
        row.quantity = *quantity;
        order.bills.push_back(row);
    }
    return order;
}

// The first figure of the order's bills, rounded as they are stored, that
// the tender's digits cannot hold; empty when all fit.
QString cloudFiguresError(const CloudOrder& order, const RoundingDigits& digits)
{
    // Works out price, quantity, amount and running total with the same rounding steps as
    // ImportCloudJson, so the figures checked are the ones stored. Example: price 2.5 and quantity
    // 4 give 10, and a second bill of 5 brings the total to 15. A change to one of the two places
    // needs the same change in the other.
    double total = 0;
    for (const CloudBill& bill : order.bills) {
        const double price = RoundPrice(digits, bill.price);
        const double quantity = RoundQuantity(digits, bill.quantity);
        const double amount = RoundTotalPrice(digits, quantity * price);
        total = RoundTotalPrice(digits, total + amount);
        if (QString error = TBGLData::BillFiguresError(digits, price, quantity, amount, total); !error.isEmpty())
            return error;
    }
    return {};
}

} // namespace

QStringList TBGLData::ImportCloudJson(const QString& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // An answer that is not a JSON array gives the same empty list as an import without refusals.
    if (!document.isArray() || !IsOpen())
        return {};
    const RoundingDigits digits = m_owner.ChangeOrderDigits();
    QStringList refused;
    QStringList importedCodes;
    for (const QJsonValue& item : document.array()) {
        std::variant<CloudOrder, QString> read = readCloudOrder(item.toObject());
        // A refused order does not stop the others: its reason is kept and the loop goes on with
        // the next one.
        if (const QString* reason = std::get_if<QString>(&read)) {
            refused.append(*reason);
            continue;
        }
        CloudOrder& order = std::get<CloudOrder>(read);
        if (const QString error = cloudFiguresError(order, digits); !error.isEmpty()) {
            refused.append(QStringLiteral("变更令“%1”：%2").arg(order.code, error));
            continue;
        }
        const int orderID = GetNewIDOfIndex(*m_bgl);
        // No row has orderID yet, so every stored order with this code counts as another one. The
        // code is replaced in the order itself, so importedCodes later receives the one really
        // used.
        order.code = uniqueCode(order.code, orderID, importedCodes);
        m_bgl->Append();
        try {
            m_bgl->FieldByName(QStringLiteral("ID")).SetAsInteger(orderID);
            m_bgl->FieldByName(QStringLiteral("Code")).SetAsString(order.code);
            m_bgl->FieldByName(QStringLiteral("Name")).SetAsString(order.name);
            m_bgl->FieldByName(QStringLiteral("Pos_Reason")).SetAsString(order.reason);
            m_bgl->FieldByName(QStringLiteral("Direction")).SetAsString(order.basis);
            m_bgl->FieldByName(QStringLiteral("DrawingCode")).SetAsString(order.drawingCode);
            m_bgl->FieldByName(QStringLiteral("ApprovalCode")).SetAsString(order.approvalCode);
            m_bgl->FieldByName(QStringLiteral("CreatePhaseID")).SetAsInteger(m_owner.ViewedPhase());
            m_bgl->FieldByName(QStringLiteral("BGLType")).SetAsString(order.nature);
            m_bgl->FieldByName(QStringLiteral("IsCloud")).SetAsBoolean(true);
            m_bgl->FieldByName(QStringLiteral("WebID")).SetAsInteger(order.webID);
            // Starts at 0, because the total is known only after the bills are added;
            // setOrderTotal writes it at the end.
            m_bgl->FieldByName(QStringLiteral("TotalPrice")).SetAsFloat(0);
            m_bgl->FieldByName(QStringLiteral("ExecutionRate")).SetAsFloat(0);
            m_bgl->Post();
        } catch (...) {
            m_bgl->Cancel();
            throw;
        }
        double total = 0;
        try {
            for (const CloudBill& bill : order.bills) {
                const double price = RoundPrice(digits, bill.price);
                const double quantity = RoundQuantity(digits, bill.quantity);
                // The amount comes from the rounded price and quantity, not from the raw figures
                // of the service.
                const double amount = RoundTotalPrice(digits, quantity * price);
                m_bills->Append();
                m_bills->FieldByName(QStringLiteral("ID")).SetAsInteger(GetNewIDOfIndex(*m_bills));
                m_bills->FieldByName(QStringLiteral("BGID")).SetAsInteger(orderID);
                m_bills->FieldByName(QStringLiteral("B_Code")).SetAsString(bill.code);
                m_bills->FieldByName(QStringLiteral("Name")).SetAsString(bill.name);
                m_bills->FieldByName(QStringLiteral("Units")).SetAsString(bill.units);
                m_bills->FieldByName(QStringLiteral("Price")).SetAsFloat(price);
                m_bills->FieldByName(QStringLiteral("Quantity")).SetAsFloat(quantity);
                m_bills->FieldByName(QStringLiteral("TotalPrice")).SetAsFloat(amount);
                m_bills->FieldByName(QStringLiteral("UsedQuantity")).SetAsFloat(0);
                m_bills->Post();
                total = RoundTotalPrice(digits, total + amount);
            }
        } catch (...) {
            // Nothing of an order is left half there.
            m_bills->Cancel();
            // The open append is cancelled before this, as the deletion uses the same cursor.
            // Orders finished earlier in the loop stay.
            deleteBillsOf(orderID);
            if (m_bgl->Locate(QStringLiteral("ID"), orderID))
                m_bgl->Delete();
            throw;
        }
        setOrderTotal(orderID, total);
        importedCodes.append(order.code);
    }
    // Shown once after the loop, so the user gets all refusals in a single message, one per line.
    if (!refused.isEmpty())
        ShowWarning(QStringLiteral("以下云端变更令未导入：\n%1").arg(refused.join(QLatin1Char('\n'))));
    return refused;
}
