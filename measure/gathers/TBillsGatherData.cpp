/*
 * Runs the gather model and keeps its result in four in-memory tables, each with a sorted view.
 * Refresh builds a model over the source function's inputs, and the model calls back into refill
 * while its nodes are alive. refill empties the tables, writes a row per group with its details,
 * then the totals row, and picks the former selection again. The detail tables hold the rows of
 * all groups together, tied to their group by BillsID, and a filter shows those of the gathered
 * view's current row. A flag keeps selection changes from refiltering half-written tables.
 */
#include "measure/gathers/TBillsGatherData.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndFieldDefs.h"
#include "dataset/TndMemoryProvider.h"
#include "dataset/TndValue.h"
#include "project/util/RoundUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <optional>

namespace
{

using FieldDef = TndFieldDef;

constexpr auto kInt = TndFieldType::Integer;
constexpr auto kText = TndFieldType::String;
constexpr auto kWide = TndFieldType::WideString;
constexpr auto kFloat = TndFieldType::Float;

// The current, Pre, Add and End quantity and amount of Deal, Qc and Gather,
// as both the gathered and the detail rows carry them.
#define QM_PERIOD_AMOUNT_FIELDS                                                                                        \
    { "CurDealQuantity", kFloat }, { "CurDealTotalPrice", kFloat }, { "CurQcQuantity", kFloat },                       \
        { "CurQcTotalPrice", kFloat }, { "CurGatherQuantity", kFloat }, { "CurGatherTotalPrice", kFloat },             \
        { "PreDealQuantity", kFloat }, { "PreDealTotalPrice", kFloat }, { "PreQcQuantity", kFloat },                   \
        { "PreQcTotalPrice", kFloat }, { "PreGatherQuantity", kFloat }, { "PreGatherTotalPrice", kFloat },             \
        { "AddDealQuantity", kFloat }, { "AddDealTotalPrice", kFloat }, { "AddQcQuantity", kFloat },                   \
        { "AddQcTotalPrice", kFloat }, { "AddGatherQuantity", kFloat }, { "AddGatherTotalPrice", kFloat },             \
        { "EndDealQuantity", kFloat }, { "EndDealTotalPrice", kFloat }, { "EndQcQuantity", kFloat },                   \
        { "EndQcTotalPrice", kFloat }, { "EndGatherQuantity", kFloat },                                                \
    {                                                                                                                  \
        "EndGatherTotalPrice", kFloat                                                                                  \
    }

// IndexCode carries the sort order of the view and is therefore a field of its own beside B_Code.
// The period columns bear the exact names of the amounts' members, because setPeriodAmounts copies
// by name.
const FieldDef kGclBillsFields[] = { { "ID", kInt }, { "IndexCode", kText, 100 }, { "B_Code", kText, 50 },
    { "Name", kWide, 200 }, { "Units", kWide, 20 }, { "Price", kFloat }, { "NewPrice", kFloat },
    { "DealQuantity", kFloat }, { "DealTotalPrice", kFloat }, { "BGLQuantity", kFloat }, { "BGLTotalPrice", kFloat },
    { "Quantity", kFloat }, { "TotalPrice", kFloat }, QM_PERIOD_AMOUNT_FIELDS, { "Deal_BGLQuantity", kFloat },
    { "Deal_BGLTotalPrice", kFloat }, { "Deal_BGLPercent", kFloat } };

// BillsID is the ID of the gathered row and RelaBillsID that of the ledger bill; the detail filter
// goes by the former. TreeSerialNo is the bill's place in the flat tree.
const FieldDef kDetailGclBillsFields[]
    = { { "ID", kInt }, { "BillsID", kInt }, { "TreeSerialNo", kInt }, { "RelaBillsID", kInt }, { "LeafXmjID", kInt },
          { "XmjCode", kText, 50 }, { "XmjName", kWide, 200 }, { "XmjUnits", kWide, 20 }, { "NameDanWei", kWide, 200 },
          { "NameFenBu", kWide, 200 }, { "NameFenXiang", kWide, 200 }, { "NameUnit", kWide, 200 },
          { "Peg", kWide, 200 }, { "Position", kWide, 200 }, { "DrawingCode", kWide, 50 }, { "Quantity", kFloat },
          { "TotalPrice", kFloat }, QM_PERIOD_AMOUNT_FIELDS, { "Percent", kFloat } };

#undef QM_PERIOD_AMOUNT_FIELDS

// Code, name, units and price are filled from the group, so a contract bill shows the spelling and
// price of the bill that made the group.
const FieldDef kDetailDealBillsFields[]
    = { { "ID", kInt }, { "BillsID", kInt }, { "DealID", kInt }, { "B_Code", kText, 50 }, { "Name", kWide, 200 },
          { "Units", kWide, 20 }, { "Price", kFloat }, { "Quantity", kFloat }, { "TotalPrice", kFloat } };

// Three IDs meet here: BGBillsID is the change bill's, BGLID that of its change order, and BillsID
// that of the gathered row, by which the view is filtered.
const FieldDef kDetailBGLBillsFields[] = { { "ID", kInt }, { "BGBillsID", kInt }, { "BGLID", kInt },
    { "BGLCode", kWide, 50 }, { "BGLName", kWide, 200 }, { "BGLApprovalCode", kWide, 50 },
    { "BGLDrawingCode", kWide, 50 }, { "Quantity", kFloat }, { "TotalPrice", kFloat }, { "BillsID", kInt } };

// The setters below use the result unchecked, so the name has to be a defined field of the
// record's table. A field renamed in a definition has to be renamed at its setters too.
TndValue* valueOf(TndDataRecord* record, const char* field)
{
    return record->ValueByName(QLatin1String(field));
}

void setInt(TndDataRecord* record, const char* field, int value)
{
    valueOf(record, field)->SetAsInteger(value);
}

void setFloat(TndDataRecord* record, const char* field, double value)
{
    valueOf(record, field)->SetAsFloat(value);
}

void setText(TndDataRecord* record, const char* field, const QString& value)
{
    valueOf(record, field)->SetAsString(value);
}

// The amounts of the period columns that the tables take over by name.
bool isPeriodAmount(const char* name)
{
    // Goes by the first three letters: CurQcQuantity passes, while BGLTotalPrice and
    // PM_PreTotalPrice do not. A new amount with one of these prefixes needs a column of its name
    // in both the gathered and the ledger detail table.
    const QLatin1String text(name);
    return text.startsWith(QLatin1String("Cur")) || text.startsWith(QLatin1String("Pre"))
        || text.startsWith(QLatin1String("End")) || text.startsWith(QLatin1String("Add"));
}

void setPeriodAmounts(TndDataRecord* record, const TGclAmounts& amounts)
{
    // Walking the amounts' own name list spares a setter for each of the 24 period columns.
    for (const TGclAmounts::Member& member : TGclAmounts::Members()) {
        if (isPeriodAmount(member.name))
            setFloat(record, member.name, amounts.*member.member);
    }
}

// A missing field and a null value both read as empty text, so cells that the totals row leaves
// unset, such as B_Code, can be compared like the others.
QString textOf(const TndDataRecord* record, const char* field)
{
    const TndValue* value = record->ValueByName(QLatin1String(field));
    return value && !value->IsNull() ? value->AsString() : QString();
}

// Null reads as 0, which gives the totals row a number for its unset Price and Quantity in the
// JSON.
double floatOf(const TndDataRecord* record, const char* field)
{
    const TndValue* value = record->ValueByName(QLatin1String(field));
    return value && !value->IsNull() ? value->AsFloat() : 0.0;
}

// Adds a record whose values the caller sets; committed when it goes.
class NewRecord
{
public:
    explicit NewRecord(TndDataSet& dataSet)
        : m_record(dataSet.AddRecord(true))
    {
    }
    // Runs on leaving the scope, also when a setter throws, so the record's update is ended on
    // each way out.
    ~NewRecord()
    {
        if (m_record)
            m_record->EndUpdate();
    }
    // A copy would end the update of the same record twice.
    NewRecord(const NewRecord&) = delete;
    NewRecord& operator=(const NewRecord&) = delete;
    TndDataRecord* operator->() const { return m_record; }
    TndDataRecord* get() const { return m_record; }

private:
    TndDataRecord* m_record;
};

} // namespace

// The lambda holds the tender by reference, so the tender has to outlive this object. It is called
// at each refresh, so a measurement tree opened or closed in between is noticed.
TBillsGatherData::TBillsGatherData(TProjectData& tender)
    : TBillsGatherData([&tender] { return GatherSourceOf(tender); })
{
}

TBillsGatherData::TBillsGatherData(std::function<TGatherSource()> source)
    : m_source(std::move(source))
    , m_gclProvider(std::make_unique<TndMemoryProvider>())
    , m_detailGclProvider(std::make_unique<TndMemoryProvider>())
    , m_detailDealProvider(std::make_unique<TndMemoryProvider>())
    , m_detailBGLProvider(std::make_unique<TndMemoryProvider>())
    , m_gclBills(std::make_unique<TndDataSet>(QStringLiteral("nddGclBills")))
    , m_detailGclBills(std::make_unique<TndDataSet>(QStringLiteral("nddDetailGclBills")))
    , m_detailDealBills(std::make_unique<TndDataSet>(QStringLiteral("nddDetailDealBills")))
    , m_detailBGLBills(std::make_unique<TndDataSet>(QStringLiteral("nddDetailBGLBills")))
    , m_gclView(std::make_unique<TndDataView>(QStringLiteral("ndvGclBills")))
    , m_detailGclView(std::make_unique<TndDataView>(QStringLiteral("ndvDetailGclBills")))
    , m_detailDealView(std::make_unique<TndDataView>(QStringLiteral("ndvDetailDealBills")))
    , m_detailBGLView(std::make_unique<TndDataView>(QStringLiteral("ndvDetailBGLBills")))
{
    // The order matters: the handlers turn on the detail filters, and for that the views need
    // their data sets and have to be open.
    createTables();
    attachViewHandlers();
}

TBillsGatherData::~TBillsGatherData()
{
    // The views go before the data sets they read, and the data sets before their providers, which
    // are freed with the members after this body.
    m_detailBGLView.reset();
    m_detailDealView.reset();
    m_detailGclView.reset();
    m_gclView.reset();
    m_detailBGLBills.reset();
    m_detailDealBills.reset();
    m_detailGclBills.reset();
    m_gclBills.reset();
}

void TBillsGatherData::createTables()
{
    m_gclProvider->SetName(QStringLiteral("smpGclBills"));
    m_detailGclProvider->SetName(QStringLiteral("smpDetailGclBills"));
    m_detailDealProvider->SetName(QStringLiteral("smpDetailDealBills"));
    m_detailBGLProvider->SetName(QStringLiteral("smpDetailBGLBills"));
    // The fields have to be defined before the tables are opened and before the indexes that name
    // them are added.
    AddFieldDefs(*m_gclBills, kGclBillsFields);
    AddFieldDefs(*m_detailGclBills, kDetailGclBillsFields);
    AddFieldDefs(*m_detailDealBills, kDetailDealBillsFields);
    AddFieldDefs(*m_detailBGLBills, kDetailBGLBillsFields);
    // One line per table: its data set, provider and view, and the index by which the view sorts.
    // The ledger details sort by BillsID and then TreeSerialNo, so the bills of one gathered row
    // come in tree order.
    const struct {
        TndDataSet& dataSet;
        TndMemoryProvider& provider;
        TndDataView& view;
        const char* index;
        const char* fields;
    } tables[] = {
        { *m_gclBills, *m_gclProvider, *m_gclView, "idxIndexCode", "IndexCode" },
        { *m_detailGclBills, *m_detailGclProvider, *m_detailGclView, "idxSerialNo", "BillsID;TreeSerialNo" },
        { *m_detailDealBills, *m_detailDealProvider, *m_detailDealView, "idxDeal", "DealID" },
        { *m_detailBGLBills, *m_detailBGLProvider, *m_detailBGLView, "idxBGL", "BGLID" },
    };
    for (const auto& table : tables) {
        table.dataSet.SetProvider(&table.provider);
        table.dataSet.Open();
        // The index has to exist before the view is told its name below.
        if (!table.dataSet.FindIndex(QLatin1String(table.index)))
            table.dataSet.AddIndex(QLatin1String(table.index), QLatin1String(table.fields));
        table.view.SetDataSet(&table.dataSet);
        table.view.SetIndexName(QLatin1String(table.index));
    }
    // A second index, on the ledger bill's ID; the views here sort by other ones.
    if (!m_detailGclBills->FindIndex(QStringLiteral("idxRelaBills")))
        m_detailGclBills->AddIndex(QStringLiteral("idxRelaBills"), QStringLiteral("RelaBillsID"));
    for (TndDataView* view : { m_gclView.get(), m_detailGclView.get(), m_detailDealView.get(), m_detailBGLView.get() })
        view->Open();
    // Looked up after Open; if the column is missing its format is left alone. The pattern shows
    // at most two decimals and drops trailing zeros: 25 stays 25, 12.50 becomes 12.5.
    if (TndViewColumn* percent = m_gclView->FindColumn(QStringLiteral("Deal_BGLPercent")))
        percent->SetDisplayFormat(QStringLiteral("0.##"));
}

void TBillsGatherData::attachViewHandlers()
{
    // A float of 0 shows as an empty cell in every table.
    const TndDataView::GetTextEvent zeroAsBlank
        = [](QString& text, TndDataRecord*, TndValue* value, TndViewColumn*, bool) {
              // Just floats are blanked: an ID of 0, which the first group has, still shows. The
              // text alone is cleared and the stored value stays 0.
              if (value && !value->IsNull() && value->DataType() == TndFieldType::Float && value->AsFloat() == 0)
                  text.clear();
          };
    // Asks for the current row at each call instead of holding one, so the same filter serves the
    // three detail views across refreshes.
    const TndAllowRecordEvent detailFilter
        = [this](TndDataRecord* record, bool& allow) { allow = isDetailOfCurrent(record); };
    m_gclView->OnGetText = zeroAsBlank;
    m_gclView->OnCurrentChanged = [this](TndDataRecord*) { refilterDetails(); };
    for (TndDataView* view : { m_detailGclView.get(), m_detailDealView.get(), m_detailBGLView.get() }) {
        view->OnGetText = zeroAsBlank;
        view->OnFilterRecord = detailFilter;
        view->SetFiltered(true);
    }
}

bool TBillsGatherData::isDetailOfCurrent(TndDataRecord* record) const
{
    // Without a current row, as in an empty table, no detail is shown.
    const TndDataRecord* current = m_gclView->Current();
    if (!current)
        return false;
    const TndValue* billsID = record->ValueByName(QStringLiteral("BillsID"));
    const TndValue* id = current->ValueByName(QStringLiteral("ID"));
    // IDs are compared rather than codes, since uncoded rows can share all their texts. With three
    // groups the IDs are 0, 1 and 2 and the totals row has 4, so selecting the totals row shows no
    // details.
    return billsID && id && !billsID->IsNull() && !id->IsNull() && billsID->AsInteger() == id->AsInteger();
}

void TBillsGatherData::refilterDetails()
{
    // The refill and the reselection move the current row themselves. Refiltering at each move
    // would run over tables being rewritten, and selectAgain turns the filters on at its end
    // anyway.
    if (m_refilling)
        return;
    for (TndDataView* view : { m_detailGclView.get(), m_detailDealView.get(), m_detailBGLView.get() })
        view->Refilter();
}

void TBillsGatherData::Refresh()
{
    // A new model for each refresh, over inputs asked for anew. The switches and the callback have
    // to be set before Execute, which reads them as it runs.
    TGclGatherModel model(m_source());
    model.DealDetails = true;
    model.ChangeDetails = true;
    // A lump sum without a bill code is paid like a bill: the total row adds
    // up to the ledger's bills and the certificate only with it.
    model.UncodedLeaves = true;
    // The nodes belong to the model and are gone once Execute returns, so refill has to copy all
    // that the tables need. The list of leaf items is not used, as each detail points to its own.
    model.OnGathered = [this](const std::vector<TGclNode*>& groups, const std::vector<TLeafXmjNode*>&,
                           const TGatherNode& totals) { refill(groups, totals); };
    model.Execute();
}

void TBillsGatherData::refill(const std::vector<TGclNode*>& groups, const TGatherNode& totals)
{
    // The texts are copied because emptying the table takes the record away. The ID would not do:
    // it is a running number in gather order, so the same item may get another one once the ledger
    // changes.
    std::optional<Selection> noted;
    if (const TndDataRecord* current = m_gclView->Current()) {
        noted = Selection { textOf(current, "B_Code"), textOf(current, "Name"), textOf(current, "Units"),
            textOf(current, "Price") };
    }
    TndDataSet* const dataSets[]
        = { m_gclBills.get(), m_detailGclBills.get(), m_detailDealBills.get(), m_detailBGLBills.get() };
    m_refilling = true;
    // With the filters off, new detail rows are not tested against a current row that is itself
    // being replaced. selectAgain turns them on again.
    for (TndDataView* view : { m_detailGclView.get(), m_detailDealView.get(), m_detailBGLView.get() })
        view->SetFiltered(false);
    // Counts the tables that are disabled and in update. If the third one fails in its Refresh the
    // count is 3, and exactly those three are resumed.
    int suspended = 0;
    // The tables resume in reverse order and the noted row is selected
    // again, also when the refill fails.
    const auto resume = [&] {
        while (suspended > 0) {
            TndDataSet* dataSet = dataSets[--suspended];
            // Undoes the two steps in the reverse of the order they were taken, while m_refilling
            // still holds back the refilter that a change of the current row would cause.
            dataSet->EndUpdate();
            dataSet->EnableControls();
        }
        m_refilling = false;
        // Comes after all tables have resumed, since it searches the rows of the gathered view.
        selectAgain(noted ? &*noted : nullptr);
    };
    try {
        // All four tables are suspended and emptied before the first row is written, because one
        // group writes into several of them.
        for (TndDataSet* dataSet : dataSets) {
            dataSet->DisableControls();
            dataSet->BeginUpdate();
            ++suspended;
            dataSet->Refresh(); // empties a table held in memory
        }
        for (const TGclNode* group : groups)
            writeGroup(*group);
        // Written last, so the totals row ends the stored order that ExportJson follows, while its
        // IndexCode puts it first in the view.
        writeTotals(totals);
    } catch (...) {
        // The tables come back with whatever was written so far, and the caller still gets the
        // error.
        resume();
        throw;
    }
    resume();
}

void TBillsGatherData::writeGroup(const TGclNode& group)
{
    {
        // The inner scope ends the update of the gathered row before the first of its details is
        // added.
        NewRecord row(*m_gclBills);
        setInt(row.get(), "ID", group.ID);
        setText(row.get(), "IndexCode", group.IndexCode);
        setText(row.get(), "B_Code", group.B_Code);
        setText(row.get(), "Name", group.Name);
        setText(row.get(), "Units", group.Units);
        setFloat(row.get(), "Price", group.Price);
        setFloat(row.get(), "DealQuantity", group.DealQuantity);
        setFloat(row.get(), "DealTotalPrice", group.DealTotalPrice);
        setFloat(row.get(), "BGLQuantity", group.BGLQuantity);
        setFloat(row.get(), "BGLTotalPrice", group.BGLTotalPrice);
        setFloat(row.get(), "Quantity", group.Quantity);
        setFloat(row.get(), "TotalPrice", group.TotalPrice);
        setPeriodAmounts(row.get(), group);
        setFloat(row.get(), "Deal_BGLQuantity", group.Deal_BGLQuantity);
        setFloat(row.get(), "Deal_BGLTotalPrice", group.Deal_BGLTotalPrice);
        setFloat(row.get(), "Deal_BGLPercent", group.Deal_BGLPercent);
    }
    for (const TDetailGclNode* detail : group.DetailGcl)
        writeDetail(group, *detail);
    for (const TDetailDealNode* deal : group.DetailDeal) {
        NewRecord row(*m_detailDealBills);
        setInt(row.get(), "ID", deal->ID);
        // The gathered row's ID, which the detail filter compares; with another value the row
        // would not show under its item.
        setInt(row.get(), "BillsID", group.ID);
        setText(row.get(), "B_Code", group.B_Code);
        setText(row.get(), "Name", group.Name);
        setText(row.get(), "Units", group.Units);
        setFloat(row.get(), "Price", group.Price);
        setFloat(row.get(), "Quantity", deal->Quantity);
        setFloat(row.get(), "TotalPrice", deal->TotalPrice);
    }
    for (const TDetailBGLNode* change : group.DetailBGL) {
        NewRecord row(*m_detailBGLBills);
        setInt(row.get(), "ID", change->ID);
        setInt(row.get(), "BillsID", group.ID);
        setInt(row.get(), "BGBillsID", change->BGBillsID);
        setInt(row.get(), "BGLID", change->BGID);
        setText(row.get(), "BGLCode", change->Code);
        setText(row.get(), "BGLName", change->Name);
        setText(row.get(), "BGLApprovalCode", change->ApprovalCode);
        setText(row.get(), "BGLDrawingCode", change->DrawingCode);
        setFloat(row.get(), "Quantity", change->Quantity);
        setFloat(row.get(), "TotalPrice", change->TotalPrice);
    }
}

void TBillsGatherData::writeDetail(const TGclNode& group, const TDetailGclNode& detail)
{
    NewRecord row(*m_detailGclBills);
    setInt(row.get(), "ID", detail.ID);
    setInt(row.get(), "BillsID", group.ID);
    setInt(row.get(), "TreeSerialNo", detail.TreeSerialNo);
    // In the node, BillsID is the ledger bill's ID, unlike the column of that name set above from
    // the group.
    setInt(row.get(), "RelaBillsID", detail.BillsID);
    // A bill with no uncoded row above it has no item; its item columns then stay unset and read
    // as empty.
    if (const TLeafXmjNode* item = detail.LeafXmj) {
        setInt(row.get(), "LeafXmjID", item->ID);
        setText(row.get(), "XmjCode", item->Code);
        setText(row.get(), "XmjName", item->Name);
        setText(row.get(), "XmjUnits", item->Units);
        setText(row.get(), "NameDanWei", item->NameDanWei);
        setText(row.get(), "NameFenXiang", item->NameFenXiang);
        setText(row.get(), "NameFenBu", item->NameFenBu);
        setText(row.get(), "NameUnit", item->NameUnit);
        setText(row.get(), "Peg", item->Peg);
        setText(row.get(), "Position", item->Position);
        setText(row.get(), "DrawingCode", item->DrawingCode);
    }
    setFloat(row.get(), "Quantity", detail.Quantity);
    setFloat(row.get(), "TotalPrice", detail.TotalPrice);
    setPeriodAmounts(row.get(), detail);
    // The share of the bill measured up to this period.
    const double base = std::fabs(detail.Quantity + detail.EndQcQuantity);
    // With Quantity 100, EndQcQuantity 20 and EndGatherQuantity 60 the base is 120 and the share
    // 50. The absolute values keep the share from turning negative for bills of negative quantity,
    // and a base of 0 gives 0 instead of a division by zero.
    setFloat(
        row.get(), "Percent", base == 0 ? 0.0 : SafeRoundTo(-2, 0, std::fabs(detail.EndGatherQuantity) / base * 100));
}

void TBillsGatherData::writeTotals(const TGatherNode& totals)
{
    NewRecord row(*m_gclBills);
    setInt(row.get(), "ID", totals.ID);
    // The single blank sorts the row ahead of the gathered items' keys. B_Code, Units and Price
    // stay unset.
    setText(row.get(), "IndexCode", QStringLiteral(" "));
    setText(row.get(), "Name", QStringLiteral("合计"));
    // Amounts of money alone are written: quantities in different units do not add up, so their
    // cells stay empty.
    setFloat(row.get(), "DealTotalPrice", totals.DealTotalPrice);
    setFloat(row.get(), "BGLTotalPrice", totals.BGLTotalPrice);
    setFloat(row.get(), "TotalPrice", totals.TotalPrice);
    const struct {
        const char* field;
        double value;
    } amounts[] = {
        { "CurDealTotalPrice", totals.CurDealTotalPrice },
        { "CurQcTotalPrice", totals.CurQcTotalPrice },
        { "CurGatherTotalPrice", totals.CurGatherTotalPrice },
        { "PreDealTotalPrice", totals.PreDealTotalPrice },
        { "PreQcTotalPrice", totals.PreQcTotalPrice },
        { "PreGatherTotalPrice", totals.PreGatherTotalPrice },
        { "EndDealTotalPrice", totals.EndDealTotalPrice },
        { "EndQcTotalPrice", totals.EndQcTotalPrice },
        { "EndGatherTotalPrice", totals.EndGatherTotalPrice },
        { "AddDealTotalPrice", totals.AddDealTotalPrice },
        { "AddQcTotalPrice", totals.AddQcTotalPrice },
        { "AddGatherTotalPrice", totals.AddGatherTotalPrice },
        { "Deal_BGLTotalPrice", totals.Deal_BGLTotalPrice },
        { "Deal_BGLPercent", totals.Deal_BGLPercent },
    };
    for (const auto& amount : amounts)
        setFloat(row.get(), amount.field, amount.value);
}

void TBillsGatherData::selectAgain(const Selection* noted)
{
    // Falls back to the first row, which is the totals row once the tables are filled, or to -1
    // when the view is empty.
    int row = m_gclView->RecordCount() > 0 ? 0 : -1;
    if (noted) {
        // All four texts have to agree, apart from letter case. An item whose price was changed
        // therefore counts as another one and the fallback row is taken. Of several equal rows the
        // first in view order wins.
        for (int i = 0; i < m_gclView->RecordCount(); ++i) {
            const TndDataRecord* record = m_gclView->Records(i);
            if (textOf(record, "B_Code").compare(noted->bCode, Qt::CaseInsensitive) == 0
                && textOf(record, "Name").compare(noted->name, Qt::CaseInsensitive) == 0
                && textOf(record, "Units").compare(noted->units, Qt::CaseInsensitive) == 0
                && textOf(record, "Price").compare(noted->price, Qt::CaseInsensitive) == 0) {
                row = i;
                break;
            }
        }
    }
    // Holds back the refilter that OnCurrentChanged would start, since the filters are turned on
    // right below for the new row.
    m_refilling = true;
    m_gclView->SetCurrentIndex(row);
    m_refilling = false;
    // The row has to be current before the filters come on, because isDetailOfCurrent compares
    // with it.
    for (TndDataView* view : { m_detailGclView.get(), m_detailDealView.get(), m_detailBGLView.get() })
        view->SetFiltered(true);
}

QString TBillsGatherData::ExportJson() const
{
    QJsonArray rows;
    // Reads the data set, not the view, so the rows come as they were written: the groups in
    // gather order, then the totals row. Before the first refresh the result is an empty array.
    for (int i = 0; i < m_gclBills->RecordCount(); ++i) {
        const TndDataRecord* record = m_gclBills->Records(i);
        QJsonObject row;
        row.insert(QStringLiteral("lnum"), textOf(record, "B_Code"));
        row.insert(QStringLiteral("lname"), textOf(record, "Name"));
        row.insert(QStringLiteral("unit"), textOf(record, "Units"));
        // Numbers go out as stored, a 0 as 0 and not blank as in the views. The amount is the
        // ledger quantity, not that of the contract or change bills.
        row.insert(QStringLiteral("unitprice"), floatOf(record, "Price"));
        row.insert(QStringLiteral("amount"), floatOf(record, "Quantity"));
        rows.append(row);
    }
    return QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact));
}
