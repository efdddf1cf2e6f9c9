// The edit and delete rules of the materials and what a changed price or
// used quantity recalculates.

#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndValue.h"
#include "measure/materials/IMaterialOwner.h"
#include "measure/materials/MaterialColumns.h"
#include "measure/materials/TDetailGLData.h"
#include "measure/materials/TPriceMarginBillsData.h"
#include "measure/materials/TProjectGLData.h"
#include "measure/measurement/MeasureKind.h"
#include "platform/UserInteraction.h"
#include "project/properties/TCalcDecimal.h"
#include "project/records/TDetailGLRecord.h"
#include "project/records/TProjectGLRecord.h"
#include "project/util/UtilityLib.h"

#include <QSet>

using namespace MaterialColumns;

namespace
{

// The base data of a material, which its lock keeps.
bool isBaseData(const QString& field)
{
    // Names are matched without regard to case. InfoPrice and UsedQuantity are not listed, so a
    // locked material still takes new figures for these two.
    for (const char* name : { "Code", "Name", "Units", "Specs", "BasePrice", "RiskRange" })
        if (field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isNumberField(const TndValue* value)
{
    // Callers may pass a cell without a value; it counts as not numeric.
    if (!value)
        return false;
    const TndFieldType type = value->DataType();
    return ndIsIntegerType(type) || type == TndFieldType::Float || ndIsCurrencyType(type);
}

bool isField(const QString& field, const char* name)
{
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// A zero shows as an empty cell.
void blankZero(QString& text, const TndValue* value)
{
    // Only an exact zero in a numeric field is blanked; a null value keeps the text it came with.
    if (value && !value->IsNull() && isNumberField(value) && value->AsFloat() == 0)
        text.clear();
}

} // namespace

// ---- data set events -------------------------------------------------------------

void TProjectGLData::afterAddRecord(TndDataRecord* record)
{
    // The new ID is one above the highest among the other materials: IDs 1, 2 and 5 give 6, and
    // the first material gets 1. The new record is skipped so that its own ID can't count.
    int maxID = 0;
    for (const TProjectGLRecord* other : materials())
        if (other != record)
            maxID = std::max(maxID, integerOf(other->ID()));
    auto* material = static_cast<TProjectGLRecord*>(record);
    material->ID()->SetAsInteger(maxID + 1);
    material->CreatePhaseID()->SetAsInteger(m_owner.PhaseCount());
}

void TProjectGLData::afterValueChanged(TndValue* value)
{
    auto* material = static_cast<TProjectGLRecord*>(value->DataRecord());
    // The order matters: the valid difference comes first because the adjustment amount multiplies
    // it, and the usage analysis follows because it compares with the adjustment quantity. With
    // base 100, risk 5 and info 108, the difference is 8 and the valid part 8 - 5 = 3; a quantity
    // of 10 then gives an amount of 30.
    if (value == material->BasePrice() || value == material->RiskRange() || value == material->InfoPrice()) {
        const int glID = integerOf(material->ID());
        calculateDelta(*material);
        calculateAdjustment(*material, materialQuantitySum(glID));
        calculateUsage(*material);
        if (const TDetailGLData* rows = m_owner.DetailGLData()) {
            // Several rows of one material can belong to the same bill; the set has each bill
            // recalculated once.
            QSet<int> bills;
            for (const TDetailGLRecord* row : rows->GetMaterialBills(glID))
                bills.insert(integerOf(row->BillsID()));
            for (int billsID : bills)
                m_owner.RecalculateBillsPriceMargin(billsID);
        }
        // Runs after the bills' margins are recalculated, so that the list is refreshed from the
        // new figures.
        if (TPriceMarginBillsData* bills = m_owner.PriceMarginBillsData())
            bills->UpdateAll();
        BuildGatherRows();
        m_owner.MaterialTotalChanged();
    } else if (value == material->UsedQuantity()) {
        // The used quantity enters only the usage analysis, so price differences and bills stay
        // untouched and the summary alone is rebuilt.
        calculateUsage(*material);
        BuildGatherRows();
    }
}

QString TProjectGLData::DeleteRefusal(const TndDataRecord& record) const
{
    const auto& material = static_cast<const TProjectGLRecord&>(record);
    if (!IsMaterialUsed(integerOf(material.ID())))
        return {};
    return QStringLiteral("工料“%1”已被应用，不可删除。").arg(Label(record));
}

QString TProjectGLData::Label(const TndDataRecord& record)
{
    const auto& material = static_cast<const TProjectGLRecord&>(record);
    // Trimming drops the separating space when the code or the name is empty.
    return QStringLiteral("%1 %2").arg(textOf(material.Code()), textOf(material.Name())).trimmed();
}

void TProjectGLData::beforeDeleteRecord(TndDataRecord* record, bool& allow)
{
    if (const QString refusal = DeleteRefusal(*record); !refusal.isEmpty())
        RejectWithError(allow, refusal);
}

// ---- view events -----------------------------------------------------------------

void TProjectGLData::viewGetText(QString& text, TndDataRecord*, TndValue* value, TndViewColumn* column, bool display)
{
    // Only the displayed text is blanked; text fetched for editing keeps its zero.
    if (!display || !column)
        return;
    const QString& field = column->FieldName();
    if (field.contains(QLatin1String("Price"), Qt::CaseInsensitive)
        || field.contains(QLatin1String("Quantity"), Qt::CaseInsensitive)
        || field.startsWith(QLatin1String("PAL"), Qt::CaseInsensitive) || isField(field, "RiskRange"))
        blankZero(text, value);
}

void TProjectGLData::gatherGetText(QString& text, TndDataRecord*, TndValue* value, TndViewColumn* column, bool display)
{
    if (display && column && column->FieldName().contains(QLatin1String("TotalPrice"), Qt::CaseInsensitive))
        blankZero(text, value);
}

void TProjectGLData::viewSetText(
    QString& text, TndDataRecord* record, TndValue* value, TndViewColumn* column, bool& allow)
{
    if (!record || !column)
        return;
    auto& material = *static_cast<TProjectGLRecord*>(record);
    const QString& field = column->FieldName();
    const int lockedPhase = integerOf(material.LockedPhaseID());
    if (isBaseData(field) && lockedPhase > 0)
        return RejectWithError(
            allow, QStringLiteral("该工料在第%1期已进行调差计算，不可修改基础数据。").arg(lockedPhase));
    // Blank input becomes empty text here, which the parse at the end reads as 0.
    if (isNumberField(value) && CheckStringNull(text))
        text.clear();
    if (!isField(field, "Code")) {
        // A material needs its code before any other field. The refusal also deletes the row, so
        // nothing after it may touch material.
        if (material.Code()->IsNull()) {
            RejectWithError(allow, QStringLiteral("编号不可为空，请先填写编号，再填写其他信息。"));
            deleteUncodedRow(material);
            return;
        }
    } else if (!checkCodeText(text, material, allow)) {
        // Return at once, since the refused row may already be deleted.
        return;
    }
    // Runs before the rounding below, so it sees the number as typed.
    if (value)
        value->CheckTypedNumber(text);
    const TCalcDecimal& decimal = m_owner.MaterialDecimal();
    // Starts from the figures held now; typed then points at the one being edited, so the check
    // sees the material as it would be after the edit.
    TMaterialInputs inputs = InputsOf(material);
    double* typed = nullptr;
    if (isField(field, "BasePrice") || isField(field, "InfoPrice")) {
        // The rounded text goes back to the caller through the reference, so the figure checked
        // below is the rounded one.
        text = decimal.Price().RoundText(text);
        typed = isField(field, "BasePrice") ? &inputs.basePrice : &inputs.infoPrice;
        // A new price takes the adjustment quantity from the bills again.
        inputs.adjustmentQuantity = materialQuantitySum(integerOf(material.ID()));
    } else if (isField(field, "UsedQuantity")) {
        text = decimal.Quantity().RoundText(text);
        typed = &inputs.usedQuantity;
    } else if (isField(field, "RiskRange")) {
        typed = &inputs.riskRange;
    }
    // Columns without a figure to check, such as Code or Name, are done here.
    if (!typed)
        return;
    *typed = ParseNumberText(text).value_or(0);
    if (const QString error = FiguresError(material, inputs); !error.isEmpty())
        RejectWithError(allow, error);
}

bool TProjectGLData::checkCodeText(const QString& text, TProjectGLRecord& material, bool& allow)
{
    bool numeric = false;
    // Text that is no whole number or overflows an int fails the conversion and is refused like 0;
    // "007" is read as 7.
    const int code = text.trimmed().toInt(&numeric);
    const bool coded = !material.Code()->IsNull();
    if (!numeric || code == 0) {
        RejectWithError(allow, QStringLiteral("编号不可为0或空。"));
        // Only a row that never had a code is removed; a coded material stays.
        if (!coded)
            deleteUncodedRow(material);
        return false;
    }
    // The code a material has already is no change.
    if (coded && integerOf(material.Code()) == code)
        return true;
    if (CodeExists(code, &material)) {
        RejectWithError(allow, QStringLiteral("编号不可重复。"));
        if (!coded)
            deleteUncodedRow(material);
        return false;
    }
    if (IsMaterialUsed(integerOf(material.ID()))) {
        RejectWithError(allow, QStringLiteral("工料已被应用，不可修改编号。"));
        return false;
    }
    return true;
}

// A new row whose first text was refused goes again.
void TProjectGLData::deleteUncodedRow(TProjectGLRecord& material)
{
    // The reference is not to be used after this call, so callers return straight away.
    m_materials->DeleteRecord(&material);
}
