// The materials module: open, the period's prices and the stage's adjustment
// from GLPrice, the save statements and the summary rows.

#include "measure/materials/TProjectGLData.h"

#include "dataset/TndADOProvider.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndMemoryProvider.h"
#include "measure/materials/IMaterialOwner.h"
#include "measure/materials/MaterialColumns.h"
#include "measure/materials/TDetailGLData.h"
#include "measure/measurement/MeasureKind.h"
#include "platform/SqlDatabase.h"
#include "project/properties/TCalcDecimal.h"
#include "project/records/TDetailGLRecord.h"
#include "project/records/TProjectGLRecord.h"

#include <QHash>
#include <QStringList>

using namespace MaterialColumns;

namespace
{

const QString kTableName = QStringLiteral("ProjectGL");
const QString kIndexID = QStringLiteral("idxID");
const QString kIndexCode = QStringLiteral("idxCode");

// The columns of the material view, in order.
constexpr const char* kViewColumns[] = { "Code", "Name", "Units", "Specs", "BasePrice", "RiskRange", "InfoPrice",
    "InfoDate", "DeltaPrice", "ValidDeltaPrice", "PM_Quantity", "PM_TotalPrice", "UsedQuantity", "UsedTotalPrice",
    "PAL_UsedQuantity", "PAL_UsedTotalPrice", "PAL_DeltaPrice", "PAL_Total" };

// The summary rows: name, the material field of the period and the one
// before it.
using GLColumn = TProjectGLRecord::Column;
struct GatherSource {
    const char* name;
    GLColumn current;
    GLColumn previous;
};
// FiguresError picks the new amount by the current column and treats any column it doesn't name as
// the total, so another row here needs its own case there.
const GatherSource kGatherRows[] = {
    { "材料调差", GLColumn::PM_TotalPrice, GLColumn::PM_PreTotalPrice },
    { "实耗数量差", GLColumn::PAL_UsedTotalPrice, GLColumn::PrePAL_UsedTotalPrice },
    { "实耗价差", GLColumn::PAL_DeltaPrice, GLColumn::PrePAL_DeltaPrice },
    { "节余金额", GLColumn::PAL_Total, GLColumn::PrePAL_Total },
};

// The enum value is the index into ColumnNames, so both must keep the same order.
QString columnName(GLColumn column)
{
    return QString::fromLatin1(TProjectGLRecord::ColumnNames[size_t(column)]);
}

// For plain column names only; the Chinese names of the summary rows are read as UTF-8.
QString latin(const char* text)
{
    return QString::fromLatin1(text);
}

} // namespace

// Detaches the value handler of the materials for its lifetime.
class TProjectGLData::ValueEventsOff
{
public:
    explicit ValueEventsOff(TndDataSet& materials)
        : m_materials(materials)
        , m_handler(std::move(materials.AfterValueChanged))
    {
        // Cleared explicitly, since a handler that was moved from need not be empty.
        m_materials.AfterValueChanged = nullptr;
    }
    // The destructor puts the handler back, so it returns on every way out, also when a load
    // throws.
    ~ValueEventsOff() { m_materials.AfterValueChanged = std::move(m_handler); }
    // A copy would give the handler back a second time, so copying is ruled out.
    ValueEventsOff(const ValueEventsOff&) = delete;
    ValueEventsOff& operator=(const ValueEventsOff&) = delete;

private:
    TndDataSet& m_materials;
    TndValueEvent m_handler;
};

TProjectGLData::TProjectGLData(IMaterialOwner& owner)
    : m_owner(owner)
    , m_provider(std::make_unique<TndADOProvider>())
    , m_materials(std::make_unique<TndDataSet>(QStringLiteral("nddProjectGL")))
    , m_view(std::make_unique<TndDataView>(QStringLiteral("ndvProjectGL")))
    , m_gatherProvider(std::make_unique<TndMemoryProvider>())
    , m_gather(std::make_unique<TndDataSet>(QStringLiteral("nddGather")))
    , m_gatherView(std::make_unique<TndDataView>(QStringLiteral("ndvGather")))
{
    m_provider->SetTableName(kTableName);
    m_materials->SetProvider(m_provider.get());
    // Set before the data set opens, so that its records are made as TProjectGLRecord. The casts
    // in materials and FindRecord depend on it.
    m_materials->OnGetRecordClass
        = [](TndRecordClass& recordClass) { recordClass = ndRecordClass<TProjectGLRecord>(); };
    m_view->SetDataSet(m_materials.get());
    m_gatherProvider->SetName(QStringLiteral("smpGather"));
    defineGatherFields();
    m_gather->SetProvider(m_gatherProvider.get());
    m_gatherView->SetDataSet(m_gather.get());
    bindEvents();
}

TProjectGLData::~TProjectGLData()
{
    // Views before their data sets, data sets before their providers.
    m_gatherView.reset();
    m_gather.reset();
    m_gatherProvider.reset();
    m_view.reset();
    m_materials.reset();
    m_provider.reset();
}

void TProjectGLData::bindEvents()
{
    m_materials->AfterAddRecord = [this](TndDataRecord* record) { afterAddRecord(record); };
    // This is the handler that ValueEventsOff takes away while prices and adjustments are loaded.
    m_materials->AfterValueChanged = [this](TndValue* value) { afterValueChanged(value); };
    m_materials->BeforeDeleteRecord = [this](TndDataRecord* record, bool& allow) { beforeDeleteRecord(record, allow); };
    m_view->OnGetText = [this](QString& text, TndDataRecord* record, TndValue* value, TndViewColumn* column,
                            bool display) { viewGetText(text, record, value, column, display); };
    m_view->OnSetText = [this](QString& text, TndDataRecord* record, TndValue* value, TndViewColumn* column,
                            bool& allow) { viewSetText(text, record, value, column, allow); };
    m_gatherView->OnGetText = [this](QString& text, TndDataRecord* record, TndValue* value, TndViewColumn* column,
                                  bool display) { gatherGetText(text, record, value, column, display); };
}

void TProjectGLData::defineGatherFields()
{
    const auto add = [this](const char* name, TndFieldType type) {
        TndField* field = m_gather->Fields().Add();
        field->SetFieldName(latin(name));
        field->SetDataType(type);
    };
    add("ID", TndFieldType::Integer);
    add("Name", TndFieldType::String);
    // In this order: the viewed period, the time before it, both together, and the total up to the
    // end of the last period.
    for (const char* name : { "CurTotalPrice", "PreTotalPrice", "EndTotalPrice", "AddTotalPrice" })
        add(name, TndFieldType::Float);
}

// ---- open, close, save ---------------------------------------------------------

void TProjectGLData::Open(SqlDatabase& connection)
{
    // The connection is needed before the materials open, and the index before the view that names
    // it. The prices and the adjustments are loaded after that, as both loads return at once while
    // the materials are closed. The summary is built last because it adds up what they loaded.
    m_provider->SetConnection(&connection);
    m_materials->Open();
    addMissingIndexes();
    makeViewColumns();
    m_view->SetIndexName(kIndexCode);
    m_view->Open();
    m_gather->Open();
    m_gatherView->Open();
    LoadPhasePrices();
    LoadStageAdjustments();
    BuildGatherRows();
}

// The reverse of the order of opening, each view closing before its data set.
void TProjectGLData::Close()
{
    m_gatherView->Close();
    m_gather->Close();
    m_view->Close();
    m_materials->Close();
}

// The state of the materials data set stands for the whole module; the methods that need its rows
// test it first.
bool TProjectGLData::IsOpen() const
{
    return m_materials->Active();
}

// An index that is there already is kept, so opening again adds no second one. FindRecord depends
// on the ID index, and CodeExists and the view on the code index.
void TProjectGLData::addMissingIndexes()
{
    if (!m_materials->FindIndex(kIndexID))
        m_materials->AddIndex(kIndexID, kID);
    if (!m_materials->FindIndex(kIndexCode))
        m_materials->AddIndex(kIndexCode, kCode);
}

void TProjectGLData::makeViewColumns()
{
    TndViewColumnList& columns = m_view->Columns();
    // The columns are added at the first opening only, but resolved at each one, against the
    // fields of the data set as just opened.
    if (columns.Count() == 0)
        for (const char* name : kViewColumns)
            columns.Add()->SetFieldName(latin(name));
    columns.ResolveFields();
}

RoundingDigits TProjectGLData::digits() const
{
    return m_owner.MaterialDecimal().GetRoundingDigits();
}

// A list of pointers in record order, made anew at each call. The records still belong to the data
// set, so the list must not outlive a deletion.
std::vector<TProjectGLRecord*> TProjectGLData::materials() const
{
    std::vector<TProjectGLRecord*> list;
    list.reserve(size_t(m_materials->RecordCount()));
    for (int i = 0; i < m_materials->RecordCount(); ++i)
        list.push_back(static_cast<TProjectGLRecord*>(m_materials->Records(i)));
    return list;
}

// Gives nullptr both for an unknown ID and while the module is closed, so callers have one case to
// test.
TProjectGLRecord* TProjectGLData::FindRecord(int id) const
{
    if (!IsOpen())
        return nullptr;
    return static_cast<TProjectGLRecord*>(m_materials->FindKey(kIndexID, id));
}

void TProjectGLData::Save()
{
    if (!IsOpen())
        return;
    // The price rows are selected from the stored materials, which are
    // written first.
    m_materials->Save();
    // The two permissions are independent: the prices can be open while the stage's results are
    // not, and the other way round. With neither, only the materials themselves are written.
    const bool draftOpen = !m_owner.IsDraftPhaseLocked();
    const bool measureOpen = !m_owner.IsMeasureReadOnly();
    if (!draftOpen && !measureOpen)
        return;
    SqlDatabase& db = m_owner.MainConnection();
    // Both writers share one transaction, and the commit is reached only after they have run. The
    // save of the materials above lies outside it.
    SqlTransaction transaction(db);
    // The prices go first: they delete the period's rows and insert them again, while the stage's
    // results only update rows that exist. In the other order the results would be deleted with
    // the old rows.
    if (draftOpen)
        writePeriodPrices(db);
    if (measureOpen)
        writeStageResults(db);
    transaction.commit();
}

// The last period's price rows, made again from the materials. The used
// quantities before the period go along with the prices: a row written
// without them would lose what earlier periods used.
void TProjectGLData::writePeriodPrices(SqlDatabase& db)
{
    // The number of periods is also the ID of the last one. Writing goes to that period, while
    // loading uses the viewed one.
    const int period = m_owner.PhaseCount();
    // The old rows go first, so that each material ends with one row for the period and a deleted
    // material leaves none.
    db.execute(QStringLiteral("DELETE FROM GLPrice WHERE PhaseID = ?"), { period });
    // The first placeholder stands in the selected columns, so each inserted row gets the same
    // period while the rest comes from its material.
    db.execute(QStringLiteral("INSERT INTO GLPrice (GLID, PhaseID, InfoPrice, InfoDate, DeltaPrice, ValidDeltaPrice, "
                              "UsedQuantity, UsedTotalPrice, PreUsedQuantity, PreUsedTotalPrice) "
                              "SELECT ID, ?, InfoPrice, InfoDate, DeltaPrice, ValidDeltaPrice, UsedQuantity, "
                              "UsedTotalPrice, PreUsedQuantity, PreUsedTotalPrice FROM ProjectGL"),
        { period });
    QStringList sets;
    // arg replaces both places of %1, so a column takes the value of the column with the same name
    // in ProjectGL.
    for (const char* column : kPreviousColumns)
        sets << QStringLiteral("%1 = P.%1").arg(latin(column));
    db.execute(QStringLiteral("UPDATE GLPrice SET %1 FROM ProjectGL AS P WHERE GLPrice.PhaseID = ? AND "
                              "GLPrice.GLID = P.ID")
                   .arg(sets.join(QStringLiteral(", "))),
        { period });
}

// The viewed stage's results, into the stage's columns and the final ones.
void TProjectGLData::writeStageResults(SqlDatabase& db)
{
    const int stage = m_owner.StageIndex();
    QStringList sets;
    // Each value is written twice, under the name of the viewed stage and under the final name.
    // lastPeriodTotal reads the final one and so needs no stage number.
    for (const char* column : kStageColumns) {
        sets << QStringLiteral("%1 = P.%2").arg(StageColumn(latin(column), stage), latin(column));
        sets << QStringLiteral("%1 = P.%2").arg(FinalColumn(latin(column)), latin(column));
    }
    // Updates only the materials that have a row in the last period; no row is created here.
    db.execute(QStringLiteral("UPDATE GLPrice SET %1 FROM ProjectGL AS P WHERE GLPrice.PhaseID = ? AND "
                              "GLPrice.GLID = P.ID")
                   .arg(sets.join(QStringLiteral(", "))),
        { m_owner.PhaseCount() });
}

// ---- the period's prices and the stage's adjustment ---------------------------------

void TProjectGLData::LoadPhasePrices()
{
    if (!IsOpen())
        return;
    // Loaded values must not pass for edits, so the value handler is off until the method returns.
    ValueEventsOff off(*m_materials);
    QHash<int, TProjectGLRecord*> byID;
    for (TProjectGLRecord* material : materials()) {
        byID.insert(integerOf(material->ID()), material);
        // Everything is cleared first, because a material without a row in the viewed period would
        // otherwise go on showing the prices of the period viewed before.
        for (const char* column : kPhasePriceColumns)
            updateFloat(material->ValueByName(latin(column)), 0);
        material->InfoDate()->SetAsString(QString());
    }
    QStringList columns;
    for (const char* column : kPhasePriceColumns)
        columns << latin(column);
    SqlStatement rows
        = m_owner.MainConnection().prepare(QStringLiteral("SELECT GLID, InfoDate, %1 FROM GLPrice WHERE PhaseID = ?")
                                               .arg(columns.join(QStringLiteral(", "))));
    // Parameters are counted from 1, result columns from 0.
    rows.bind(1, m_owner.PhaseIndex());
    while (rows.step()) {
        TProjectGLRecord* material = byID.value(int(rows.int64(0)), nullptr);
        // A price row may belong to a material that is no longer in the list; it is passed over.
        if (!material)
            continue;
        material->InfoDate()->SetAsString(rows.text(1));
        // GLID and InfoDate take result columns 0 and 1, so the prices start at 2, in the order in
        // which they were joined into the statement.
        for (int i = 0; i < columns.size(); ++i)
            updateFloat(material->ValueByName(columns[i]), rows.real(2 + i));
    }
}

void TProjectGLData::LoadStageAdjustments()
{
    if (!IsOpen())
        return;
    // As with the prices, the handler is off so that the loaded values do not run it.
    ValueEventsOff off(*m_materials);
    QHash<int, TProjectGLRecord*> byID;
    for (TProjectGLRecord* material : materials()) {
        byID.insert(integerOf(material->ID()), material);
        // Both groups start from 0, so a material without a price row keeps nothing of the period
        // or stage shown before.
        for (const char* column : kPreviousColumns)
            updateFloat(material->ValueByName(latin(column)), 0);
        for (const char* column : kStageColumns)
            updateFloat(material->ValueByName(latin(column)), 0);
    }
    // The two lists run side by side: entry i of the first is the column read, entry i of the
    // second the material field it goes to. They must grow together.
    QStringList selected;
    QStringList targets;
    for (const char* column : kPreviousColumns) {
        selected << latin(column);
        targets << latin(column);
    }
    const int stage = m_owner.StageIndex();
    for (const char* column : kStageColumns) {
        // The value is read from the column of the viewed stage but stored in the plain field,
        // which is why the rest of the code needs no stage number.
        selected << StageColumn(latin(column), stage);
        targets << latin(column);
    }
    SqlStatement rows = m_owner.MainConnection().prepare(
        QStringLiteral("SELECT GLID, %1 FROM GLPrice WHERE PhaseID = ?").arg(selected.join(QStringLiteral(", "))));
    rows.bind(1, m_owner.PhaseIndex());
    while (rows.step()) {
        TProjectGLRecord* material = byID.value(int(rows.int64(0)), nullptr);
        if (!material)
            continue;
        // Only GLID comes before the selected columns, so they start at 1.
        for (int i = 0; i < targets.size(); ++i)
            updateFloat(material->ValueByName(targets[i]), rows.real(1 + i));
    }
}

// ---- the summary -----------------------------------------------------------------

QString TProjectGLData::FiguresError(const TProjectGLRecord& material, const TMaterialInputs& inputs) const
{
    using Figure = TenderFigure;
    // Runs the same calculations as a real change would, but on local values; the record is only
    // read, so a refused input leaves no trace.
    const RoundingDigits d = digits();
    const TMaterialDelta delta = CalcDelta(inputs.basePrice, inputs.riskRange, inputs.infoPrice, d);
    TMaterialInputs rounded = inputs;
    // Rounded as calculateAdjustment does before storing, so that the amounts tested are the ones
    // that would be kept.
    rounded.adjustmentQuantity = RoundQuantity(d, inputs.adjustmentQuantity);
    const double adjustment = CalcAdjustmentAmount(rounded.adjustmentQuantity, delta.validDeltaPrice, d);
    const TMaterialUsage usage = CalcUsage(rounded, delta.deltaPrice, d);
    // The risk range, a per cent of the base price, is held as a price is,
    // and so is the part of the base price it spans.
    std::vector<TenderFigureValue> figures { { Figure::Price, inputs.basePrice }, { Figure::Price, inputs.infoPrice },
        { Figure::Price, inputs.riskRange }, { Figure::Price, inputs.basePrice * inputs.riskRange / 100 },
        { Figure::Quantity, inputs.usedQuantity }, { Figure::Quantity, rounded.adjustmentQuantity },
        { Figure::Price, delta.deltaPrice }, { Figure::Price, delta.validDeltaPrice }, { Figure::Amount, adjustment },
        { Figure::Amount, usage.usedTotalPrice }, { Figure::Quantity, usage.usedQuantityDifference },
        { Figure::Amount, usage.usedQuantityAmount }, { Figure::Amount, usage.deltaAmount },
        { Figure::Amount, usage.total } };
    // The summary rows with the material's new amounts.
    const auto newAmount = [&](GLColumn column) {
        switch (column) {
        case GLColumn::PM_TotalPrice:
            return adjustment;
        case GLColumn::PAL_UsedTotalPrice:
            return usage.usedQuantityAmount;
        case GLColumn::PAL_DeltaPrice:
            return usage.deltaAmount;
        // Stands for PAL_Total, the one column of kGatherRows without a case of its own.
        default:
            return usage.total;
        }
    };
    const std::vector<TProjectGLRecord*> list = materials();
    for (const GatherSource& row : kGatherRows) {
        double current = newAmount(row.current);
        double previous = 0;
        for (const TProjectGLRecord* other : list) {
            previous += floatOf(other->Value(row.previous));
            // The edited material is left out by its address and counts with its new amount:
            // stored 10 and 20 with the second becoming 50 give 60. The argument must therefore be
            // the record itself, as a copy would be counted beside it. The amounts before the
            // period do not change and are added for all.
            if (other != &material)
                current += floatOf(other->Value(row.current));
        }
        figures.push_back({ Figure::Amount, current });
        figures.push_back({ Figure::Amount, previous + current });
    }
    // The text is empty when every figure fits, which is what callers test.
    return FigureRangeError(d, figures);
}

void TProjectGLData::BuildGatherRows()
{
    if (!m_gather->Active())
        return;
    const RoundingDigits d = digits();
    // In the last period the total can be taken from the materials in memory, which may hold
    // changes not saved yet.
    const bool lastPeriod = m_owner.PhaseIndex() == m_owner.PhaseCount();
    const std::vector<TProjectGLRecord*> list = materials();
    // The rows are deleted and added again under one update of the data set.
    TndDataSet::UpdateGuard update(*m_gather);
    m_gather->DeleteAll();
    int id = 0;
    for (const GatherSource& row : kGatherRows) {
        double current = 0;
        double previous = 0;
        for (const TProjectGLRecord* material : list) {
            current += floatOf(material->Value(row.current));
            previous += floatOf(material->Value(row.previous));
        }
        TndDataRecord* record = m_gather->AddRecord();
        // The rows are numbered from 0 in the order of kGatherRows.
        record->ValueByName(kID)->SetAsInteger(id++);
        record->ValueByName(kName)->SetAsString(QString::fromUtf8(row.name));
        record->ValueByName(QStringLiteral("CurTotalPrice"))->SetAsFloat(RoundTotalPrice(d, current));
        record->ValueByName(QStringLiteral("PreTotalPrice"))->SetAsFloat(RoundTotalPrice(d, previous));
        // Rounded from the plain sums and not from the two rounded figures, so that rounding is
        // done once.
        record->ValueByName(QStringLiteral("EndTotalPrice"))->SetAsFloat(RoundTotalPrice(d, previous + current));
        // When period 2 of 3 is viewed, the end total stops at period 2 while this one comes from
        // the stored rows of period 3.
        const double added
            = lastPeriod ? previous + current : lastPeriodTotal(columnName(row.previous), columnName(row.current));
        record->ValueByName(QStringLiteral("AddTotalPrice"))->SetAsFloat(RoundTotalPrice(d, added));
    }
}

// The amount up to the end of the last period: its values before it plus
// its final stage's. A missing value counts 0.
double TProjectGLData::lastPeriodTotal(const QString& previousField, const QString& currentField) const
{
    // SUM gives NULL when it finds no value, and NULL plus a number is NULL, so each sum is
    // replaced by 0 separately. The column names are put into the text because a statement can
    // bind values but not names.
    const std::optional<QVariant> total
        = m_owner.MainConnection().scalar(QStringLiteral("SELECT IFNULL(SUM(%1), 0) + IFNULL(SUM(%2), 0) FROM GLPrice "
                                                         "WHERE PhaseID = (SELECT MAX(PhaseID) FROM GLPrice)")
                                              .arg(previousField, FinalColumn(currentField)));
    return total && !ndIsNull(*total) ? total->toDouble() : 0;
}

// Adds the stored amounts without rounding the sum; a closed module gives 0.
double TProjectGLData::GetPriceMarginTotal() const
{
    double total = 0;
    if (!IsOpen())
        return total;
    for (const TProjectGLRecord* material : materials())
        total += floatOf(material->PM_TotalPrice());
    return total;
}

bool TProjectGLData::CodeExists(int code, const TndDataRecord* except) const
{
    if (!IsOpen())
        return false;
    // The index is used without a test, since addMissingIndexes makes sure of it whenever the
    // module opens.
    const TndIndex* index = m_materials->FindIndex(kIndexCode);
    // Equal codes lie next to each other in the index, so the walk starts at the first match and
    // ends at the first other code. A negative start means there is no match.
    for (int i = index->FindKeyIndex(code); i >= 0 && i < index->RecordCount(); ++i) {
        const auto* material = static_cast<const TProjectGLRecord*>(index->Records(i));
        // A null code ends the walk too, so that an empty code is not taken for the number it
        // reads as.
        if (integerOf(material->Code()) != code || material->Code()->IsNull())
            break;
        // A record being edited passes itself as the exception, so its own code does not count as
        // a duplicate.
        if (material != except)
            return true;
    }
    return false;
}

bool TProjectGLData::IsMaterialUsed(int id) const
{
    const TDetailGLData* rows = m_owner.DetailGLData();
    // Without detail rows at hand no use can be found, and the answer is false.
    return rows && rows->HasMaterialRows(id);
}
