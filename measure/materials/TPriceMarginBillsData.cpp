/*
 * Keeps two in-memory lists, the gathered bill items and their occurrences, and shows the
 * materials of the current occurrence's bill through a view over rows held elsewhere. Refresh runs
 * the gather, refill copies its nodes into both lists, and each change of the current record
 * narrows the view below it by a range: item to occurrences, occurrence to materials. Edits travel
 * the other way: a changed quantity recalculates the material, then the bill's price margin, then
 * the occurrence's row and the summary. The material view can open only when the owner's detail
 * rows are open, so each refill tries to open it.
 */
#include "measure/materials/TPriceMarginBillsData.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndMemoryProvider.h"
#include "dataset/TndValue.h"
#include "measure/gathers/TGclGatherModel.h"
#include "measure/materials/IMaterialOwner.h"
#include "measure/materials/MaterialColumns.h"
#include "measure/materials/TDetailGLData.h"
#include "measure/materials/TProjectGLData.h"
#include "measure/measurement/MeasureKind.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "platform/UserInteraction.h"
#include "project/properties/TCalcDecimal.h"
#include "project/records/TDetailGLRecord.h"
#include "project/records/TProjectGLRecord.h"
#include "project/util/UtilityLib.h"

#include <QSet>
#include <climits>

using namespace MaterialColumns;

namespace
{

const QString kIndexIndexCode = QStringLiteral("idxIndexCode");
const QString kIndexSerialNo = QStringLiteral("idxSerialNo");
const QString kIndexRelaBills = QStringLiteral("idxRelaBills");
const QString kIndexView = QStringLiteral("idxView");
const QString kRelaBillsID = QStringLiteral("RelaBillsID");
const QString kPMTotalPrice = QStringLiteral("PM_TotalPrice");

// A bill ID no bill has: the materials of no occurrence.
constexpr int kNoBills = INT_MIN;

void addField(TndDataSet& dataSet, const char* name, TndFieldType type)
{
    TndField* field = dataSet.Fields().Add();
    field->SetFieldName(QString::fromLatin1(name));
    field->SetDataType(type);
}

// A missing value counts as no number, so callers may pass a null pointer.
bool isNumberField(const TndValue* value)
{
    if (!value)
        return false;
    const TndFieldType type = value->DataType();
    return ndIsIntegerType(type) || type == TndFieldType::Float || ndIsCurrencyType(type);
}

// In columns of prices and quantities a zero shows as an empty cell.
void blankZeroAmount(QString& text, const TndValue* value, const TndViewColumn* column, bool display)
{
    // The text is cleared only when it is asked for display; otherwise a zero stays readable as it
    // is. The comparison is with exactly 0, so a tiny amount that rounds to 0 on screen is not
    // blanked.
    if (!display || !column || !value || value->IsNull() || !isNumberField(value) || value->AsFloat() != 0)
        return;
    // The column is recognised by a part of its field name: PM_TotalPrice and CurDealQuantity
    // match, while ID and TreeSerialNo keep their zeros. A new amount column needs one of the two
    // words in its name to be treated alike.
    const QString& field = column->FieldName();
    if (field.contains(QLatin1String("Price"), Qt::CaseInsensitive)
        || field.contains(QLatin1String("Quantity"), Qt::CaseInsensitive))
        text.clear();
}

// The three setters use the found value without a test, so the name has to be one that
// defineFields gave to the record's data set.
void setInteger(TndDataRecord* record, const char* field, int value)
{
    record->ValueByName(QLatin1String(field))->SetAsInteger(value);
}

void setFloat(TndDataRecord* record, const char* field, double value)
{
    record->ValueByName(QLatin1String(field))->SetAsFloat(value);
}

void setText(TndDataRecord* record, const char* field, const QString& value)
{
    record->ValueByName(QLatin1String(field))->SetAsString(value);
}

} // namespace

TPriceMarginBillsData::TPriceMarginBillsData(IMaterialOwner& owner)
    : m_owner(owner)
    , m_gclProvider(std::make_unique<TndMemoryProvider>())
    , m_detailProvider(std::make_unique<TndMemoryProvider>())
    , m_gclBills(std::make_unique<TndDataSet>(QStringLiteral("nddGclBills")))
    , m_detailBills(std::make_unique<TndDataSet>(QStringLiteral("nddDetailGclBills")))
    , m_gclView(std::make_unique<TndDataView>(QStringLiteral("ndvGclBills")))
    , m_detailView(std::make_unique<TndDataView>(QStringLiteral("ndvDetailGclBills")))
    , m_materialView(std::make_unique<TndDataView>(QStringLiteral("ndvDetailGL")))
{
    m_gclProvider->SetName(QStringLiteral("ndmpGclBills"));
    m_detailProvider->SetName(QStringLiteral("ndmpDetailGclBills"));
    // The fields have to be defined before openLists, which opens both data sets and indexes them
    // by these names.
    defineFields();
    m_gclBills->SetProvider(m_gclProvider.get());
    m_detailBills->SetProvider(m_detailProvider.get());
    m_gclView->SetDataSet(m_gclBills.get());
    m_detailView->SetDataSet(m_detailBills.get());
    openLists();
    // Bound after the lists are open, so that opening them does not run the handlers. The material
    // view has its handlers from here on but gets its data set only in OpenDetailGL.
    bindEvents();
}

// Views hold plain pointers to their data sets and these to their providers, so each goes before
// what it points to. The material view's data set belongs to the detail rows and is not destroyed
// here.
TPriceMarginBillsData::~TPriceMarginBillsData()
{
    m_materialView.reset();
    m_detailView.reset();
    m_gclView.reset();
    m_detailBills.reset();
    m_gclBills.reset();
    m_detailProvider.reset();
    m_gclProvider.reset();
}

void TPriceMarginBillsData::defineFields()
{
    TndDataSet& gcl = *m_gclBills;
    addField(gcl, "ID", TndFieldType::Integer);
    for (const char* name : { "B_Code", "IndexCode", "Name", "Units" })
        addField(gcl, name, TndFieldType::String);
    for (const char* name : { "Price", "CurDealQuantity", "CurQcQuantity", "CurGatherQuantity" })
        addField(gcl, name, TndFieldType::Float);

    TndDataSet& detail = *m_detailBills;
    // BillsID and RelaBillsID are two different keys: BillsID is the ID of the gathered item in
    // nddGclBills, RelaBillsID the ID of the measured bill the occurrence stands for. Ranges over
    // occurrences use the first, materials and price margins the second.
    for (const char* name : { "ID", "BillsID", "TreeSerialNo", "RelaBillsID", "LeafXmjID" })
        addField(detail, name, TndFieldType::Integer);
    for (const char* name : { "XmjCode", "XmjName", "XmjUnits", "NameDanWei", "NameFenBu", "NameFenXiang", "NameUnit",
             "Peg", "Position", "DrawingCode" })
        addField(detail, name, TndFieldType::String);
    for (const char* name :
        { "CurDealQuantity", "CurQcQuantity", "CurGatherQuantity", "PM_PreTotalPrice", "PM_TotalPrice" })
        addField(detail, name, TndFieldType::Float);
}

void TPriceMarginBillsData::openLists()
{
    m_gclBills->Open();
    m_gclBills->AddIndex(kIndexIndexCode, QStringLiteral("IndexCode"));
    m_detailBills->Open();
    // With BillsID leading, a range on it alone gives the occurrences of one item, and
    // TreeSerialNo then puts them in the order of that number.
    m_detailBills->AddIndex(kIndexSerialNo, QStringLiteral("BillsID;TreeSerialNo"));
    // Serves detailOf, which looks for an occurrence by its measured bill, whichever item is
    // current.
    m_detailBills->AddIndex(kIndexRelaBills, kRelaBillsID);
    m_gclView->SetIndexName(kIndexIndexCode);
    m_gclView->Open();
    m_detailView->SetIndexName(kIndexSerialNo);
    m_detailView->Open();
}

void TPriceMarginBillsData::bindEvents()
{
    // The two handlers form a chain: a new item sets the range of occurrences, and a new
    // occurrence sets the range of materials.
    m_gclView->OnCurrentChanged = [this](TndDataRecord*) { showGroupDetails(); };
    m_detailView->OnCurrentChanged = [this](TndDataRecord*) { showDetailMaterials(); };
    const auto getText = [](QString& text, TndDataRecord*, TndValue* value, TndViewColumn* column, bool display) {
        blankZeroAmount(text, value, column, display);
    };
    m_gclView->OnGetText = getText;
    m_detailView->OnGetText = getText;
    // The event comes for a value of any column; comparing addresses lets only the row's Quantity
    // start the recalculation.
    m_materialView->AfterValueChanged = [this](TndValue* value) {
        auto* row = static_cast<TDetailGLRecord*>(value->DataRecord());
        if (value == row->Quantity())
            materialChanged(*row);
    };
    // A deleted row with quantity 0 had added 0 times the gather quantity to its material, so no
    // sum changes and nothing is recalculated.
    m_materialView->AfterDeleteRecord = [this](TndDataRecord* record) {
        auto* row = static_cast<TDetailGLRecord*>(record);
        if (floatOf(row->Quantity()) != 0)
            materialChanged(*row);
    };
    m_materialView->OnSetText = [this](QString& text, TndDataRecord*, TndValue* value, TndViewColumn* column,
                                    bool& allow) { materialSetText(text, value, column, allow); };
}

// ---- the lists -------------------------------------------------------------------

void TPriceMarginBillsData::Refresh()
{
    TProjectData* tender = m_owner.Tender();
    if (!tender)
        return;
    TGclGatherModel model(*tender);
    // The nodes are read only inside this callback. addGroup and addDetail copy their values into
    // rows and keep no pointer to a node.
    model.OnGathered = [this](const std::vector<TGclNode*>& groups, const std::vector<TLeafXmjNode*>&,
                           const TGatherNode&) { refill(groups); };
    model.Execute();
}

// Both lists emptied and filled with their views' ranges off and the data
// sets in update; afterwards, also after an error, the first item and its
// first occurrence are current again.
void TPriceMarginBillsData::refill(const std::vector<TGclNode*>& groups)
{
    // The number of lists now suspended. If clearing the first list throws, it is 1 and resume
    // releases that list alone; after both it is 2, and they are released in reverse order.
    int suspended = 0;
    TndDataSet* const lists[] = { m_gclBills.get(), m_detailBills.get() };
    const auto resume = [&] {
        while (suspended > 0) {
            TndDataSet* list = lists[--suspended];
            list->EndUpdate();
            list->EnableControls();
        }
        // Comes before the current item is set, because showDetailMaterials does nothing while the
        // material view is closed.
        OpenDetailGL();
        m_gclView->SetCurrentIndex(m_gclView->RecordCount() > 0 ? 0 : -1);
        // Called directly, so the occurrences are right even if setting the index raises no change
        // event, as may happen when the index stays the same.
        showGroupDetails();
    };
    try {
        for (TndDataSet* list : lists) {
            list->DisableControls();
            list->BeginUpdate();
            // Counted before DeleteAll, so that a list whose clearing fails is released too.
            ++suspended;
            list->DeleteAll();
        }
        for (const TGclNode* group : groups)
            addGroup(*group);
    } catch (...) {
        resume();
        throw;
    }
    resume();
}

void TPriceMarginBillsData::addGroup(const TGclNode& group)
{
    // AddRecord(true) is paired with the row's EndUpdate, which follows the last value. A value
    // added here belongs before that call.
    TndDataRecord* row = m_gclBills->AddRecord(true);
    setInteger(row, "ID", group.ID);
    setText(row, "B_Code", group.B_Code);
    setText(row, "IndexCode", group.IndexCode);
    setText(row, "Name", group.Name);
    setText(row, "Units", group.Units);
    setFloat(row, "Price", group.Price);
    setFloat(row, "CurDealQuantity", group.CurDealQuantity);
    setFloat(row, "CurQcQuantity", group.CurQcQuantity);
    setFloat(row, "CurGatherQuantity", group.CurGatherQuantity);
    row->EndUpdate();
    // The occurrences are added right after their item and carry its ID as their BillsID, which is
    // the link showGroupDetails follows.
    for (const TDetailGclNode* detail : group.DetailGcl)
        addDetail(group, *detail);
}

void TPriceMarginBillsData::addDetail(const TGclNode& group, const TDetailGclNode& detail)
{
    TndDataRecord* row = m_detailBills->AddRecord(true);
    setInteger(row, "ID", detail.ID);
    setInteger(row, "BillsID", group.ID);
    setInteger(row, "TreeSerialNo", detail.TreeSerialNo);
    setInteger(row, "RelaBillsID", detail.BillsID);
    // An occurrence without a leaf item keeps its row, with LeafXmjID and the texts below left
    // unset; its quantities and margins are still written.
    if (const TLeafXmjNode* item = detail.LeafXmj) {
        setInteger(row, "LeafXmjID", item->ID);
        setText(row, "XmjCode", item->Code);
        setText(row, "XmjName", item->Name);
        setText(row, "XmjUnits", item->Units);
        setText(row, "NameDanWei", item->NameDanWei);
        setText(row, "NameFenXiang", item->NameFenXiang);
        setText(row, "NameFenBu", item->NameFenBu);
        setText(row, "NameUnit", item->NameUnit);
        setText(row, "Peg", item->Peg);
        setText(row, "Position", item->Position);
        setText(row, "DrawingCode", item->DrawingCode);
    }
    setFloat(row, "CurDealQuantity", detail.CurDealQuantity);
    setFloat(row, "CurQcQuantity", detail.CurQcQuantity);
    setFloat(row, "CurGatherQuantity", detail.CurGatherQuantity);
    // Both margins start with the gathered values. Later updates write PM_TotalPrice only, so the
    // earlier total changes only with the next refill.
    setFloat(row, "PM_PreTotalPrice", detail.PM_PreTotalPrice);
    setFloat(row, "PM_TotalPrice", detail.PM_TotalPrice);
    row->EndUpdate();
}

// ---- the materials of the current occurrence ------------------------------------

void TPriceMarginBillsData::OpenDetailGL()
{
    // May be called any number of times: an open view is left alone, and without open detail rows
    // the view stays closed until a later call.
    if (m_materialView->Active())
        return;
    TDetailGLData* rows = m_owner.DetailGLData();
    if (!rows || !rows->IsOpen())
        return;
    // The data set is given first, as the columns are resolved against its fields and the index is
    // one of its own. showDetailMaterials sets ranges of bill IDs on this index, so the bill ID
    // has to be its leading column.
    m_materialView->SetDataSet(&rows->nddDetailGL());
    makeMaterialColumns();
    m_materialView->SetIndexName(kIndexView);
    m_materialView->Open();
    showDetailMaterials();
}

void TPriceMarginBillsData::makeMaterialColumns()
{
    TndViewColumnList& columns = m_materialView->Columns();
    // The columns are made only once; adding them again on a later call would double them.
    if (columns.Count() > 0)
        return;
    columns.Add()->SetFieldName(kCode);
    TProjectGLData* materials = m_owner.ProjectGLData();
    // Name and unit come from the materials by lookup: the row's GLID is matched with the
    // material's ID and the field of the same name is shown. Without the materials module the two
    // columns have no lookup.
    for (const QString& name : { kName, QStringLiteral("Units") }) {
        TndViewColumn* column = columns.Add();
        column->SetFieldName(name);
        if (!materials)
            continue;
        column->SetLookupDataSet(&materials->nddProjectGL());
        column->SetKeyFields(kGLID);
        column->SetLookupKeyFields(kID);
        column->SetLookupResultField(name);
    }
    columns.Add()->SetFieldName(kQuantity);
    columns.ResolveFields();
}

TMeasureBillsIDTree* TPriceMarginBillsData::GetMeasureTree() const
{
    TProjectData* tender = m_owner.Tender();
    const TMeasureModule* measure = tender ? TMeasureModule::Of(*tender) : nullptr;
    TBillsMeasureData* bills = measure ? measure->MeasureData() : nullptr;
    return bills && bills->IsOpen() ? &bills->Tree() : nullptr;
}

int TPriceMarginBillsData::CurrentBillsID() const
{
    const TndDataRecord* detail = m_detailView->Current();
    const TndValue* bills = detail ? detail->ValueByName(kRelaBillsID) : nullptr;
    // An occurrence whose bill ID is null gives -1 as well, so callers need only test for a
    // negative number.
    return bills && !bills->IsNull() ? bills->AsInteger() : -1;
}

// The occurrences of the current item.
void TPriceMarginBillsData::showGroupDetails()
{
    const TndDataRecord* group = m_gclView->Current();
    const TndValue* id = group ? group->ValueByName(kID) : nullptr;
    // Without a current item the range is set to a key that matches nothing, which empties the
    // occurrences instead of leaving those of the item before.
    const int key = id && !id->IsNull() ? id->AsInteger() : kNoBills;
    m_detailView->SetRange({ key }, { key });
    m_detailView->SetCurrentIndex(0);
    // Called directly as well as through the view's event, so that the materials also follow when
    // the new range leaves no occurrence.
    showDetailMaterials();
}

// The materials of the current occurrence's bill; none without one.
void TPriceMarginBillsData::showDetailMaterials()
{
    if (!m_materialView->Active())
        return;
    // Tells a missing occurrence apart from one with a null bill ID: the first gives kNoBills, the
    // second -1.
    const int billsID = m_detailView->Current() ? CurrentBillsID() : kNoBills;
    m_materialView->SetRange({ billsID }, { billsID });
}

void TPriceMarginBillsData::CheckDuplicateMaterials(const std::vector<TProjectGLRecord*>& materials)
{
    TDetailGLData* rows = m_owner.DetailGLData();
    const int billsID = CurrentBillsID();
    if (!rows || billsID < 0)
        return;
    // AddMaterials does the attaching and deals with materials the bill has already. The range is
    // then set again so that the view shows the bill's rows as they now are.
    rows->AddMaterials(billsID, materials);
    showDetailMaterials();
}

void TPriceMarginBillsData::ApplyToSameBills()
{
    TDetailGLData* rows = m_owner.DetailGLData();
    const int source = CurrentBillsID();
    // The occurrence view is limited to the current item, so its count is that of the item's
    // occurrences, and one means there is no other to copy to.
    if (!rows || source < 0 || m_detailView->RecordCount() <= 1)
        return;
    // These row pointers are used until the end of the method. They belong to the source bill,
    // which is kept out of the targets, so its rows are not the ones replaced below.
    const std::vector<TDetailGLRecord*> listed = rows->GetBillsMaterials(source);
    // The bill IDs are collected before any work starts, so the changes made in the second loop
    // cannot disturb the walk over the view.
    std::vector<int> targets;
    for (int i = 0; i < m_detailView->RecordCount(); ++i) {
        const TndValue* bills = m_detailView->Records(i)->ValueByName(kRelaBillsID);
        if (bills && !bills->IsNull() && bills->AsInteger() != source)
            targets.push_back(bills->AsInteger());
    }
    // A material a bill no longer takes loses that bill's share: it is
    // recalculated as well as the ones given.
    QSet<int> taken;
    for (int billsID : targets) {
        // Read before the replacement, since afterwards the target's former materials can no
        // longer be found through its rows.
        for (const TDetailGLRecord* row : rows->GetBillsMaterials(billsID))
            taken.insert(integerOf(row->GLID()));
        rows->ReplaceBillsMaterials(billsID, listed);
        // The margin has to be made again before UpdatePriceMargin, which only copies the owner's
        // figure into the occurrence's row.
        m_owner.RecalculateBillsPriceMargin(billsID);
        UpdatePriceMargin(billsID);
    }
    TProjectGLData* materials = m_owner.ProjectGLData();
    if (!materials)
        return;
    materials->RecalculateMaterials(listed);
    // What was given is recalculated already and leaves the set. If a target had materials 3 and 5
    // and the source lists 5 and 7, the call above covers 5 and 7 and only 3 is left for the loop.
    for (const TDetailGLRecord* row : listed)
        taken.remove(integerOf(row->GLID()));
    for (int glID : taken)
        materials->RecalculateMaterial(glID);
    // Once, after the last material, because the summary adds up the amounts of all of them.
    materials->BuildGatherRows();
    showDetailMaterials();
}

// Also called with a row just deleted, whose IDs are still read. The summary comes last because it
// adds the material amounts that RecalculateMaterial has written.
void TPriceMarginBillsData::materialChanged(TDetailGLRecord& row)
{
    const int billsID = integerOf(row.BillsID());
    if (TProjectGLData* materials = m_owner.ProjectGLData())
        materials->RecalculateMaterial(integerOf(row.GLID()));
    m_owner.RecalculateBillsPriceMargin(billsID);
    UpdatePriceMargin(billsID);
    if (TProjectGLData* materials = m_owner.ProjectGLData())
        materials->BuildGatherRows();
}

void TPriceMarginBillsData::materialSetText(QString& text, TndValue* value, TndViewColumn* column, bool& allow)
{
    // A cleared number cell stays empty and skips the check of typed numbers.
    if (isNumberField(value) && CheckStringNull(text))
        text.clear();
    else if (value)
        value->CheckTypedNumber(text);
    if (!value || !column || column->FieldName().compare(kQuantity, Qt::CaseInsensitive) != 0)
        return;
    // Rounded before the check, so that the figures tested are those of the quantity that will be
    // stored.
    text = m_owner.MaterialDecimal().Quantity().RoundText(text);
    // A text that gives no number is tested as quantity 0.
    if (const QString error
        = quantityFiguresError(*static_cast<TDetailGLRecord*>(value->DataRecord()), ParseNumberText(text).value_or(0));
        !error.isEmpty())
        RejectWithError(allow, error);
}

QString TPriceMarginBillsData::quantityFiguresError(const TDetailGLRecord& row, double quantity) const
{
    // The quantity is tested on its own first. A failure there is returned at once, and without a
    // material record there are no further figures to test.
    const QString error
        = FigureRangeError(TenderFigure::Quantity, m_owner.MaterialDecimal().GetRoundingDigits(), quantity);
    const TProjectGLData* materials = m_owner.ProjectGLData();
    const TProjectGLRecord* material = materials ? materials->FindRecord(integerOf(row.GLID())) : nullptr;
    if (!error.isEmpty() || !material)
        return error;
    // The material's adjustment quantity takes the change at the bill's
    // gather quantity.
    TMaterialInputs inputs = TProjectGLData::InputsOf(*material);
    // A bill without a gather quantity counts 0, so the material's adjustment quantity does not
    // move.
    const double gather = m_owner.BillsGatherQuantity(integerOf(row.BillsID())).value_or(0);
    // Only the difference is added, as the stored sum already holds the old quantity. Going from 2
    // to 5 at a gather quantity of 100 adds 300.
    inputs.adjustmentQuantity += (quantity - floatOf(row.Quantity())) * gather;
    return materials->FiguresError(*material, inputs);
}

// ---- price margins of the occurrences ------------------------------------------------

TndDataRecord* TPriceMarginBillsData::detailOf(int billsID) const
{
    return m_detailBills->FindKey(kIndexRelaBills, billsID);
}

void TPriceMarginBillsData::UpdatePriceMargin(int billsID)
{
    // The bill may have no row in the current list, in which case nothing is written.
    if (TndDataRecord* detail = detailOf(billsID))
        updateFloat(detail->ValueByName(kPMTotalPrice), m_owner.BillsPriceMargin(billsID));
}

void TPriceMarginBillsData::UpdateAll()
{
    // The fields are looked up once and the values then reached by index, which saves two searches
    // by name for each row. Both names come from defineFields, so the pointers are used without a
    // test.
    TndField* billsField = m_detailBills->FindField(kRelaBillsID);
    TndField* marginField = m_detailBills->FindField(kPMTotalPrice);
    TndDataSet::UpdateGuard update(*m_detailBills);
    for (int i = 0; i < m_detailBills->RecordCount(); ++i) {
        TndDataRecord* detail = m_detailBills->Records(i);
        const TndValue* bills = detail->Values(billsField->Index());
        updateFloat(detail->Values(marginField->Index()), m_owner.BillsPriceMargin(integerOf(bills)));
    }
}
