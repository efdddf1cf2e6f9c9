#include "measure/materials/TPriceMarginBillsData.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndMemoryProvider.h"
#include "measure/materials/IMaterialOwner.h"
#include "measure/materials/MaterialColumns.h"
#include "measure/materials/TDetailGLData.h"
#include "measure/materials/TProjectGLData.h"
#include "measure/measurement/MeasureKind.h"
#include "project/properties/TCalcDecimal.h"
#include "project/records/TDetailGLRecord.h"
#include "project/util/UtilityLib.h"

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
    if (!display || !column || !value || value->IsNull() || !isNumberField(value) || value->AsFloat() != 0)
        return;
    const QString& field = column->FieldName();
    if (field.contains(QLatin1String("Price"), Qt::CaseInsensitive)
        || field.contains(QLatin1String("Quantity"), Qt::CaseInsensitive))
        text.clear();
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
    defineFields();
    m_gclBills->SetProvider(m_gclProvider.get());
    m_detailBills->SetProvider(m_detailProvider.get());
    m_gclView->SetDataSet(m_gclBills.get());
    m_detailView->SetDataSet(m_detailBills.get());
    openLists();
    bindEvents();
}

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
    m_detailBills->AddIndex(kIndexSerialNo, QStringLiteral("BillsID;TreeSerialNo"));
    m_detailBills->AddIndex(kIndexRelaBills, kRelaBillsID);
    m_gclView->SetIndexName(kIndexIndexCode);
    m_gclView->Open();
    m_detailView->SetIndexName(kIndexSerialNo);
    m_detailView->Open();
}

void TPriceMarginBillsData::bindEvents()
{
    m_gclView->OnCurrentChanged = [this](TndDataRecord*) { showGroupDetails(); };
    m_detailView->OnCurrentChanged = [this](TndDataRecord*) { showDetailMaterials(); };
    const auto getText = [](QString& text, TndDataRecord*, TndValue* value, TndViewColumn* column, bool display) {
        blankZeroAmount(text, value, column, display);
    };
    m_gclView->OnGetText = getText;
    m_detailView->OnGetText = getText;
    m_materialView->AfterValueChanged = [this](TndValue* value) {
        auto* row = static_cast<TDetailGLRecord*>(value->DataRecord());
        if (value == row->Quantity())
            materialChanged(*row);
    };
    m_materialView->AfterDeleteRecord = [this](TndDataRecord* record) {
        auto* row = static_cast<TDetailGLRecord*>(record);
        if (floatOf(row->Quantity()) != 0)
            materialChanged(*row);
    };
    m_materialView->OnSetText = [this](QString& text, TndDataRecord*, TndValue* value, TndViewColumn* column, bool&) {
        materialSetText(text, value, column);
    };
}

// ---- the materials of the current occurrence ------------------------------------

void TPriceMarginBillsData::OpenDetailGL()
{
    if (m_materialView->Active())
        return;
    TDetailGLData* rows = m_owner.DetailGLData();
    if (!rows || !rows->IsOpen())
        return;
    m_materialView->SetDataSet(&rows->nddDetailGL());
    makeMaterialColumns();
    m_materialView->SetIndexName(kIndexView);
    m_materialView->Open();
    showDetailMaterials();
}

void TPriceMarginBillsData::makeMaterialColumns()
{
    TndViewColumnList& columns = m_materialView->Columns();
    if (columns.Count() > 0)
        return;
    columns.Add()->SetFieldName(kCode);
    TProjectGLData* materials = m_owner.ProjectGLData();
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

int TPriceMarginBillsData::CurrentBillsID() const
{
    const TndDataRecord* detail = m_detailView->Current();
    const TndValue* bills = detail ? detail->ValueByName(kRelaBillsID) : nullptr;
    return bills && !bills->IsNull() ? bills->AsInteger() : -1;
}

// The occurrences of the current item.
void TPriceMarginBillsData::showGroupDetails()
{
    const TndDataRecord* group = m_gclView->Current();
    const TndValue* id = group ? group->ValueByName(kID) : nullptr;
    const int key = id && !id->IsNull() ? id->AsInteger() : kNoBills;
    m_detailView->SetRange({ key }, { key });
    m_detailView->SetCurrentIndex(0);
    showDetailMaterials();
}

// The materials of the current occurrence's bill; none without one.
void TPriceMarginBillsData::showDetailMaterials()
{
    if (!m_materialView->Active())
        return;
    const int billsID = m_detailView->Current() ? CurrentBillsID() : kNoBills;
    m_materialView->SetRange({ billsID }, { billsID });
}

void TPriceMarginBillsData::CheckDuplicateMaterials(const std::vector<TProjectGLRecord*>& materials)
{
    TDetailGLData* rows = m_owner.DetailGLData();
    const int billsID = CurrentBillsID();
    if (!rows || billsID < 0)
        return;
    rows->AddMaterials(billsID, materials);
    showDetailMaterials();
}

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

void TPriceMarginBillsData::materialSetText(QString& text, TndValue* value, TndViewColumn* column)
{
    if (isNumberField(value) && !CheckNumeric(text))
        text.clear();
    if (column && column->FieldName().compare(kQuantity, Qt::CaseInsensitive) == 0)
        text = m_owner.MaterialDecimal().Quantity().RoundText(text);
}

// ---- price margins of the occurrences ------------------------------------------------

TndDataRecord* TPriceMarginBillsData::detailOf(int billsID) const
{
    return m_detailBills->FindKey(kIndexRelaBills, billsID);
}

void TPriceMarginBillsData::UpdatePriceMargin(int billsID)
{
    if (TndDataRecord* detail = detailOf(billsID))
        updateFloat(detail->ValueByName(kPMTotalPrice), m_owner.BillsPriceMargin(billsID));
}

void TPriceMarginBillsData::UpdateAll()
{
    TndField* billsField = m_detailBills->FindField(kRelaBillsID);
    TndField* marginField = m_detailBills->FindField(kPMTotalPrice);
    TndDataSet::UpdateGuard update(*m_detailBills);
    for (int i = 0; i < m_detailBills->RecordCount(); ++i) {
        TndDataRecord* detail = m_detailBills->Records(i);
        const TndValue* bills = detail->Values(billsField->Index());
        updateFloat(detail->Values(marginField->Index()), m_owner.BillsPriceMargin(integerOf(bills)));
    }
}
