/*
 * Turns what a user types into a measurement cell into rounded numbers, flags and formulas, and
 * decides what text a cell shows or offers for editing. An edit on an existing value runs through
 * SetText, which applies the silent checks first and then converts by kind of column. A current
 * quantity or amount on a bill without a stage record goes through NeedLookupRecord, which creates
 * that record. Check answers the same questions for both paths without messages or writes, so a
 * rule belongs in the shared check methods rather than in the input methods. Range errors and
 * formula errors appear during conversion.
 */
#include "measure/measurement/TBillsMeasureText.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndValue.h"
#include "measure/measurement/IMeasureOwner.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TStageData.h"
#include "platform/UserInteraction.h"
#include "project/records/BillsChangeGate.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/schema/FieldName.h"
#include "project/util/Formula.h"
#include "project/util/UtilityLib.h"

#include <vector>

namespace
{

// Inserted into the locked-info message; it names the fields that stateRulesCheck bars through
// LockedInfo, so the two must change together.
const QString kLockedInfoFields = QStringLiteral("编号、名称、单位、清单单价");
const QString kLockedNewPrice = QStringLiteral("变更单价已被锁定，不允许修改！");
const QString kChangedBills = QStringLiteral("该清单已进行过变更，不可修改清单编号、名称、单位！");
const QString kMeasuredPrice = QStringLiteral("该清单已经计量，不可修改清单单价！");
const QString kMeasuredNewPrice = QStringLiteral("该清单已经计量，不可修改清单变更单价！");
const QString kHasChildren = QStringLiteral("该清单有子计算项，不能直接修改！");
const QString kLeafPriceOnly = QStringLiteral("仅最底层清单可输入单价！");
// This message and the next form a pair: a leaf is measured either by quantity and price or by a
// directly typed amount, and each text tells the user to clear the other side first.
const QString kNoDirectAmount = QStringLiteral("该清单不可直接输入金额，如需直接输入金额，请先清空所有数量、单价！");
const QString kNoQuantity
    = QStringLiteral("该清单不可输入数量单价，如需使用数量×单价计算，请先清空所有直接输入的金额！");
// NeedLookupRecord recognises this refusal by comparing message texts, so the wording must stay
// different from that of the other refusals.
const QString kNoParameters = QStringLiteral("公式不可输入参数");

// Guards AsFloat in typedTextCheck: a text column must not count as a zero value there.
bool isNumeric(const TndValue* value)
{
    switch (value->DataType()) {
    case TndFieldType::Float:
    case TndFieldType::Currency:
    case TndFieldType::BCD:
    case TndFieldType::FMTBcd:
    case TndFieldType::Smallint:
    case TndFieldType::Integer:
    case TndFieldType::Word:
        return true;
    default:
        return false;
    }
}

// A text typed as a number or as a formula: its value, and whether it was a
// formula. An empty text is the number 0. nullopt after telling the user why
// a formula cannot be read.
struct TypedNumber {
    double value = 0;
    bool formula = false;
};

// Tries empty, plain number and formula in that order, so "12.5" is not marked as a formula while
// "10+2.5" is, with the same value. The error is already on screen when nullopt comes back;
// callers just give up without a second message.
std::optional<TypedNumber> readTypedNumber(const QString& text)
{
    if (CheckStringNull(text))
        return TypedNumber { 0, false };
    if (CheckNumeric(text))
        return TypedNumber { ParseNumberText(text).value_or(0), false };
    const FormulaResult result = EvaluateTypedFigure(text);
    if (!result.value) {
        ShowError(result.error);
        return std::nullopt;
    }
    return TypedNumber { *result.value, true };
}

// The unit price a kind's amount is paid at: the change of the price for
// Pc, the price for the others.
double unitPriceOf(double price, double newPrice, MeasureKind kind)
{
    // With a price of 10 and a change price of 12.5, Pc pays 2.5 per unit, while Deal and Qc pay
    // 10.
    return kind == MeasureKind::Pc ? newPrice - price : price;
}

// The first figure of a kind of a stage record (columns c, of a record yet
// to be made when empty) the tender's digits cannot hold once the kind's
// current quantity, or with amountTyped its amount, takes value; empty when
// all fit. The quantity's amount is paid at the kind's unit price.
QString stageFiguresError(const TBillsRecord& bills, const StageKindColumns& c, MeasureKind kind, double value,
    bool amountTyped, const RoundingDigits& digits)
{
    // For a typed quantity of 4 at a price of 10, with 6 units and 60 paid in earlier periods, the
    // figures checked are quantities 4 and 10 and amounts 40 and 100. The sums matter because a
    // value that fits by itself can still overflow the accumulated column.
    const double amount
        = amountTyped ? value : unitPriceOf(floatOf(bills.Price()), floatOf(bills.NewPrice()), kind) * value;
    std::vector<TenderFigureValue> figures;
    // A directly typed amount has no quantity to check, since amountInput clears it.
    if (!amountTyped) {
        figures.push_back({ TenderFigure::Quantity, value });
        figures.push_back({ TenderFigure::Quantity, value + floatOf(c.preQuantity) });
    }
    figures.push_back({ TenderFigure::Amount, amount });
    figures.push_back({ TenderFigure::Amount, amount + floatOf(c.preTotalPrice) });
    return FigureRangeError(digits, figures);
}

// The same for a bill's price, change price and ledger quantity (and the
// amount they make), with the quantities of the bill's stage record
// (nullptr when it has none).
QString billPricesError(
    const TStageRecord* stage, double price, double newPrice, double quantity, const RoundingDigits& digits)
{
    // Takes all three inputs because a change to one of them moves amounts that depend on the
    // others; the caller passes the new value in one place and the stored ones in the rest.
    std::vector<TenderFigureValue> figures { { TenderFigure::Price, price }, { TenderFigure::Price, newPrice },
        { TenderFigure::Quantity, quantity }, { TenderFigure::Amount, price * quantity } };
    // A new price also reprices quantities already in the stage record, both the current and the
    // End quantity of a kind, so those amounts have to fit as well.
    if (stage) {
        for (const MeasureKind kind : kMeasureKinds) {
            const StageKindColumns c = stageKindColumns(*stage, kind);
            const double unitPrice = unitPriceOf(price, newPrice, kind);
            figures.push_back({ TenderFigure::Amount, unitPrice * floatOf(c.quantity) });
            figures.push_back({ TenderFigure::Amount, unitPrice * floatOf(c.endQuantity) });
        }
    }
    return FigureRangeError(digits, figures);
}

// True for an empty error; else shows it and answers false.
bool figuresFit(const QString& error)
{
    if (error.isEmpty())
        return true;
    ShowError(error);
    return false;
}

QString cleanTyped(const QString& text)
{
    // Removes outer blanks and one leading equals sign: " =3+4 " becomes "3+4". Formulas are
    // therefore stored without the sign.
    QString clean = text.trimmed();
    if (clean.startsWith(QLatin1Char('=')))
        clean.remove(0, 1);
    return clean;
}

} // namespace

TBillsMeasureText::TBillsMeasureText(TBillsMeasureData& measure)
    : m_measure(measure)
    , m_owner(measure.Owner())
{
}

// ---- display and edit texts ----------------------------------------------------

void TBillsMeasureText::GetText(
    QString& text, TndDataRecord* record, TndValue* value, TndViewColumn* column, bool displayText) const
{
    if (!record || !column)
        return;
    const QString& name = column->FieldName();
    // Display and edit texts part here. The display branch may blank a cell although a value is
    // stored; the edit branch replaces a number with the formula that produced it.
    if (displayText) {
        if (value && value->DataType() == TndFieldType::Float && value->AsFloat() == 0) {
            text.clear();
            return;
        }
        // On a parent the current columns are blank unless ShowParentCurrentValues is set; the
        // gather columns stay visible either way.
        if (!m_measure.ShowParentCurrentValues && fieldContains(name, "Cur") && !fieldContains(name, "Gather")) {
            const TMeasureBillsIDTreeNode* node = m_measure.NodeOfRecord(record);
            if (node && node->GetHasChildren())
                text.clear();
        }
        return;
    }
    if (!value)
        return;
    // The ledger quantity keeps its flag and formula on the bill itself, unlike the current
    // quantities, whose flag and formula sit in the stage record.
    if (isField(name, "Quantity")) {
        const auto* bills = static_cast<const TBillsRecord*>(record);
        if (integerOf(bills->ValueByName(QStringLiteral("QtyFlag"))) == int(MeasureFlag::Formula))
            text = textOf(bills->ValueByName(QStringLiteral("QtyFormula")));
        return;
    }
    // The cast below is valid only for a record of a stage table, so values that belong to the
    // ledger must leave here.
    if (value->DataRecord()->DataSet() == &m_measure.Bills())
        return;
    const auto& stage = *static_cast<const TStageRecord*>(value->DataRecord());
    if (const std::optional<MeasureKind> kind = currentQuantityKind(name)) {
        const StageKindColumns c = stageKindColumns(stage, *kind);
        if (integerOf(c.flag) == int(MeasureFlag::Formula))
            text = textOf(c.formula);
    } else if (const std::optional<MeasureKind> amountKind = currentAmountKind(name)) {
        const QString formula = textOf(stageKindColumns(stage, *amountKind).formula);
        if (!formula.isEmpty())
            text = formula;
    }
}

QString TBillsMeasureText::currentEditText(TndDataRecord* record, TndValue* value, TndViewColumn* column) const
{
    // Builds the text the editor starts with, formula included, so that typedTextCheck can tell an
    // untouched cell from a changed one.
    QString text = m_measure.ndvBillsMeasure().FormatValue(column, value, false);
    GetText(text, record, value, column, false);
    return text;
}

// ---- typed texts ---------------------------------------------------------------

void TBillsMeasureText::SetText(
    QString& text, TndDataRecord* record, TndValue* value, TndViewColumn* column, bool& allow)
{
    // A lookup cell of a bill without stage record: the first input below.
    if (!value || !record || !column)
        return;
    // Must see the text as typed, before cleanTyped: the comparison with the current edit text is
    // made on the raw form.
    const TBillsTextCheck check = typedTextCheck(record, value, column, text);
    // An unchanged cell is turned down silently. Letting it through would convert it again and
    // could, for Qc or Pc, ask for change orders although nothing was edited.
    if (check.noEdit) {
        allow = false;
        return;
    }
    if (check.Refused()) {
        RejectWithError(allow, check.Message());
        return;
    }
    const QString field = column->FieldName();
    const TypedBill typed = typedBill(record, value, field);
    if (!typed.bills)
        return;
    text = cleanTyped(text);
    // The input methods replace text with the rounded number and put flag and formula into the
    // stage record. Their false result means the user has cancelled or has already been told why.
    if (const std::optional<MeasureKind> kind = currentQuantityKind(field)) {
        allow = quantityInput(*typed.bills, *static_cast<TStageRecord*>(value->DataRecord()), *kind, text);
    } else if (const std::optional<MeasureKind> amountKind = currentAmountKind(field)) {
        allow = amountInput(*typed.bills, *static_cast<TStageRecord*>(value->DataRecord()), *amountKind, text);
    } else if (!convertPlainInput(*typed.bills, typed.node ? typed.node->StageRecord() : nullptr, field, text)) {
        allow = false;
    }
}

TBillsTextCheck TBillsMeasureText::Check(
    TndDataRecord* record, TndValue* value, bool notFound, TndViewColumn* column, const QString& text) const
{
    // The view asks nothing of a record whose events are held.
    if (!record || !column || record->IsEventLocked())
        return {};
    // An existing value follows the rules of SetText; a missing lookup record follows those of
    // NeedLookupRecord. Keeping both pairs on the same check methods makes the answer here match
    // the later edit.
    if (value)
        return typedTextCheck(record, value, column, text);
    if (!notFound || !column->IsLookup())
        return {};
    // No node means the cell is not open to a first input, which yields an empty check rather than
    // a refusal.
    const TMeasureBillsIDTreeNode* node = firstInputNode(record, column->FieldName());
    return node ? firstInputCheck(*node, column->FieldName(), text) : TBillsTextCheck();
}

// Finds the bill behind a cell. The "Cur" prefix alone does not decide it: the value must also
// come from outside the ledger's data set before its record is read as a stage record. Without a
// tree node the row's own record serves as the bill, so node may be null while bills is not.
TBillsMeasureText::TypedBill TBillsMeasureText::typedBill(
    TndDataRecord* record, TndValue* value, const QString& field) const
{
    const bool current = field.startsWith(QLatin1String("Cur"), Qt::CaseInsensitive);
    const int id = current && value->DataRecord()->DataSet() != &m_measure.Bills()
        ? integerOf(static_cast<TStageRecord*>(value->DataRecord())->BillsID())
        : integerOf(static_cast<TBillsRecord*>(record)->ID());
    TMeasureBillsIDTreeNode* node = m_measure.NodeOf(id);
    return { node, node ? node->GetBillsRecord() : static_cast<TBillsRecord*>(record) };
}

// The order decides which message the user gets: no edit, read-only round, ledger rules, state of
// the bill, then place in the tree. A later rule is not reached once an earlier one has refused.
TBillsTextCheck TBillsMeasureText::typedTextCheck(
    TndDataRecord* record, TndValue* value, TndViewColumn* column, const QString& text) const
{
    const QString field = column->FieldName();
    // A zero is displayed as blank, so leaving such a quantity or price cell empty counts as no
    // edit and brings up no message even where the column is locked.
    const bool zeroValue = isNumeric(value) && value->AsFloat() == 0;
    if (text == currentEditText(record, value, column)
        || (text.isEmpty() && zeroValue && (fieldContains(field, "Quantity") || fieldContains(field, "Price"))))
        return TBillsTextCheck::NoEdit();
    // The round's values take no edit while it is read-only.
    const bool current = field.startsWith(QLatin1String("Cur"), Qt::CaseInsensitive);
    if (current && value->DataRecord()->DataSet() != &m_measure.Bills() && m_owner.IsMeasureReadOnly())
        return TBillsTextCheck::Refuse(TStageData::ReadOnlyMessage());
    const TypedBill typed = typedBill(record, value, field);
    // The ledger's rules of change first: a read-only view, locked rows a
    // new code would rename.
    if (const TBillsRefusal refusal = BillsEditRefusal(typed.node, field, text))
        return TBillsTextCheck::Refuse(refusal);
    // Without a bill there is no state to test, so the edit passes once the ledger's rules have
    // allowed it.
    if (!typed.bills)
        return {};
    if (const TBillsTextCheck state = stateRulesCheck(*typed.bills, typed.node, field); state.Refused())
        return state;
    // A record outside the tree has no children and no input mode to ask about.
    return typed.node ? nodeRulesCheck(*typed.node, field, text) : TBillsTextCheck();
}

// Rules that depend on stored values of the bill alone. Locks come before the measured state, so a
// bill that is both locked and measured reports the lock.
TBillsTextCheck TBillsMeasureText::stateRulesCheck(
    const TBillsRecord& bills, const TBillsIDTreeNode* node, const QString& field) const
{
    const bool info = isField(field, "Code") || isField(field, "B_Code") || isField(field, "Name")
        || isField(field, "Units") || isField(field, "Price");
    if (info && booleanOf(bills.LockedInfo()))
        return TBillsTextCheck::Refuse(BillsLockedInfoMessage(node, kLockedInfoFields));
    if (isField(field, "NewPrice") && booleanOf(bills.LockedNewPrice()))
        return TBillsTextCheck::Refuse(kLockedNewPrice);
    // Code is missing from this group and Price has its own rule below: an accumulated Qc quantity
    // freezes the bill number, name and unit, whereas the price is frozen by the accumulated
    // gather amount.
    const bool identity = isField(field, "B_Code") || isField(field, "Name") || isField(field, "Units");
    if (identity && floatOf(bills.AddQcQuantity()) != 0)
        return TBillsTextCheck::Refuse(kChangedBills);
    if (isField(field, "Price") && floatOf(bills.AddGatherTotalPrice()) != 0)
        return TBillsTextCheck::Refuse(kMeasuredPrice);
    if (isField(field, "NewPrice") && floatOf(bills.AddPcTotalPrice()) != 0)
        return TBillsTextCheck::Refuse(kMeasuredNewPrice);
    return {};
}

// A parent and a leaf meet different rules: the parent is tested by the kind of column, the leaf
// by whether it is measured by quantity or by amount.
TBillsTextCheck TBillsMeasureText::nodeRulesCheck(
    const TBillsIDTreeNode& node, const QString& field, const QString& text) const
{
    if (node.GetHasChildren()) {
        if (text.isEmpty()) {
            // A parent's amounts are sums of its children: clearing one
            // would zero a sum its children still hold, so it is no edit.
            return fieldContains(field, "TotalPrice") ? TBillsTextCheck::NoEdit() : TBillsTextCheck();
        }
        // TotalPrice has to be tested before the plain Price test below, because its name contains
        // "Price" too: CurDealTotalPrice gets the children message, NewPrice the leaf-only one.
        // Design quantities stay open on parents.
        if ((fieldContains(field, "Quantity") && !fieldContains(field, "Dgn")) || fieldContains(field, "TotalPrice"))
            return TBillsTextCheck::Refuse(kHasChildren);
        if (fieldContains(field, "Price"))
            return TBillsTextCheck::Refuse(kLeafPriceOnly);
        return {};
    }
    if (isField(field, "CurDealTotalPrice") && !node.CanInputTotalPrice())
        return TBillsTextCheck::Refuse(kNoDirectAmount);
    // Price is grouped with the quantities because entering it would bring back quantity times
    // price on a bill that holds a typed amount.
    if ((currentQuantityKind(field) || isField(field, "Price")) && !node.CanInputQuantity())
        return TBillsTextCheck::Refuse(kNoQuantity);
    return {};
}

// Steps that can fail come first and the flag, formula and CalcType are written last, so a bad
// formula, an oversized figure or a cancelled picker leaves them as they were. With two quantity
// digits, "2*3.456" stores the formula and the Formula flag and returns "6.91" in text.
bool TBillsMeasureText::quantityInput(TBillsRecord& bills, TStageRecord& record, MeasureKind kind, QString& text)
{
    const std::optional<TypedNumber> typed = readTypedNumber(text);
    if (!typed)
        return false;
    const double quantity = RoundQuantity(m_owner.MeasureDigits(), typed->value);
    const StageKindColumns c = stageKindColumns(record, kind);
    if (!figuresFit(stageFiguresError(bills, c, kind, quantity, false, m_owner.MeasureDigits())))
        return false;
    // Deal quantities draw on no change orders. The range check comes earlier because the
    // selection writes its lists into the record.
    if (kind != MeasureKind::Deal && !m_measure.SelectChangeOrders(integerOf(bills.ID()), record, kind, quantity))
        return false;
    TMeasureBaseRecord::UpdateIntegerValue(c.flag, int(typed->formula ? MeasureFlag::Formula : MeasureFlag::Quantity));
    // A plain number empties the stored formula; otherwise the edit text would go on offering the
    // old one.
    TMeasureBaseRecord::UpdateStringValue(c.formula, typed->formula ? text : QString());
    text = FloatToText(quantity);
    // CalcType 0 marks the bill as measured by quantity; amountInput sets 1 for a typed amount.
    TMeasureBaseRecord::UpdateIntegerValue(bills.CalcType(), 0);
    return true;
}

// Counterpart of quantityInput with the same order of fallible steps before writes. The kind ends
// with an Amount flag, no quantity and, if one was typed, the formula of the amount.
bool TBillsMeasureText::amountInput(TBillsRecord& bills, TStageRecord& record, MeasureKind kind, QString& text)
{
    const std::optional<TypedNumber> typed = readTypedNumber(text);
    if (!typed)
        return false;
    const double amount = RoundTotalPrice(m_owner.MeasureDigits(), typed->value);
    if (!figuresFit(
            stageFiguresError(bills, stageKindColumns(record, kind), kind, amount, true, m_owner.MeasureDigits())))
        return false;
    if (kind != MeasureKind::Deal) {
        const double quantity = typed->formula ? 0.0 : typed->value;
        if (!m_measure.SelectChangeOrders(integerOf(bills.ID()), record, kind, quantity))
            return false;
    }
    const StageKindColumns c = stageKindColumns(record, kind);
    TMeasureBaseRecord::UpdateIntegerValue(c.flag, int(MeasureFlag::Amount));
    // A typed amount replaces quantity times price, so an old quantity must not remain beside it.
    // The flag is set beforehand, so whatever reacts to the clearing finds the kind already marked
    // as an amount.
    if (!c.quantity->IsNull())
        c.quantity->Clear();
    TMeasureBaseRecord::UpdateStringValue(c.formula, typed->formula ? text : QString());
    text = FloatToText(amount);
    TMeasureBaseRecord::UpdateIntegerValue(bills.CalcType(), 1);
    return true;
}

// Handles the ledger's own columns. Fields other than quantities and prices pass through
// unchanged; for the numeric ones text becomes the rounded number, or the method answers false
// after a message.
bool TBillsMeasureText::convertPlainInput(
    const TBillsRecord& bills, const TStageRecord* stage, const QString& field, QString& text) const
{
    const bool quantity = isField(field, "Quantity") || fieldContains(field, "DgnQuantity");
    const bool price = isField(field, "Price") || isField(field, "NewPrice");
    if (!quantity && !price)
        return true;
    const std::optional<TypedNumber> typed = readTypedNumber(text);
    if (!typed)
        return false;
    const RoundingDigits digits = m_owner.MeasureDigits();
    const double value = quantity ? RoundQuantity(digits, typed->value) : RoundPrice(digits, typed->value);
    // A design quantity is checked alone. Price, change price and ledger quantity are checked
    // together: typing a price of 12 on a bill with quantity 5 tests 12, the amount 60 and the
    // stage amounts at the new price.
    const QString error = fieldContains(field, "DgnQuantity")
        ? FigureRangeError(TenderFigure::Quantity, digits, value)
        : billPricesError(stage, isField(field, "Price") ? value : floatOf(bills.Price()),
            isField(field, "NewPrice") ? value : floatOf(bills.NewPrice()),
            isField(field, "Quantity") ? value : floatOf(bills.Quantity()), digits);
    if (!figuresFit(error))
        return false;
    text = FloatToText(value);
    return true;
}

// ---- the first input on a bill without stage record ----------------------------

TMeasureBillsIDTreeNode* TBillsMeasureText::firstInputNode(TndDataRecord* record, const QString& field) const
{
    // A first input needs a current quantity or amount column, a bill in the tree that has no
    // stage record yet, and an open stage table to add one to. Anything else gives nullptr, which
    // callers take as nothing to do.
    TMeasureBillsIDTreeNode* node = m_measure.NodeOfRecord(record);
    const TStageData* stage = m_measure.GetStageData();
    if ((!currentQuantityKind(field) && !currentAmountKind(field)) || !node || node->StageRecord() || !stage
        || !stage->IsOpen())
        return nullptr;
    return node;
}

// Repeats the read-only, children and input-mode rules of the ordinary path, since typedTextCheck
// needs an existing value. The empty text is tested first, so stepping through an empty cell of a
// read-only round stays silent.
TBillsTextCheck TBillsMeasureText::firstInputCheck(
    const TMeasureBillsIDTreeNode& node, const QString& field, const QString& newText) const
{
    // Nothing typed into an empty cell is no input.
    if (newText.isEmpty())
        return TBillsTextCheck::NoEdit();
    if (m_owner.IsMeasureReadOnly())
        return TBillsTextCheck::Refuse(TStageData::ReadOnlyMessage());
    if (node.GetHasChildren())
        return TBillsTextCheck::Refuse(kHasChildren);
    if (isField(field, "CurDealTotalPrice") && !node.CanInputTotalPrice())
        return TBillsTextCheck::Refuse(kNoDirectAmount);
    if (currentQuantityKind(field) && !node.CanInputQuantity())
        return TBillsTextCheck::Refuse(kNoQuantity);
    // The letters A to D in either case stand for parameters and are refused here: "2*a" fails,
    // "2*3" passes. The test comes last, so the other refusals take precedence.
    for (const QChar c : cleanTyped(newText))
        if (QStringLiteral("ABCDabcd").contains(c))
            return TBillsTextCheck::Refuse(kNoParameters);
    return {};
}

// Does the whole first input itself: checks, reads the number, creates and links the stage record,
// then writes the value directly instead of handing a text back as SetText does. Nothing is
// created until the text has been read and its figures fit.
void TBillsMeasureText::NeedLookupRecord(TndDataRecord* record, TndViewColumn* column, const QString& newText)
{
    if (!record || !column)
        return;
    const QString field = column->FieldName();
    TMeasureBillsIDTreeNode* node = firstInputNode(record, field);
    if (!node)
        return;
    const TBillsTextCheck check = firstInputCheck(*node, field, newText);
    if (check.noEdit)
        return;
    const QString text = cleanTyped(newText);
    // This refusal is raised as an exception, so it has to be picked out before the general branch
    // below, which would merely show it and return.
    if (check.Message() == kNoParameters)
        throw EQmError(kNoParameters, QStringLiteral("formula with a parameter: %1").arg(text));
    if (check.Refused()) {
        ShowError(check.Message());
        return;
    }
    // firstInputNode returned a node, so at least one of the two kinds is set; the dereference of
    // amountKind further down relies on that.
    const std::optional<MeasureKind> quantityKind = currentQuantityKind(field);
    const std::optional<MeasureKind> amountKind = currentAmountKind(field);
    TStageData* stage = m_measure.GetStageData();
    const std::optional<TypedNumber> typed = readTypedNumber(text);
    if (!typed)
        return;

    // Rounded before the range check, so the figure tested is the one that will be stored.
    const double typedValue = quantityKind ? RoundQuantity(m_owner.MeasureDigits(), typed->value)
                                           : RoundTotalPrice(m_owner.MeasureDigits(), typed->value);
    // There is no record yet, hence the empty columns: no earlier quantity or amount is added.
    // Checking before LocateOrAddRecord keeps an oversized number from leaving an empty record
    // behind.
    if (!figuresFit(stageFiguresError(*node->GetBillsRecord(), StageKindColumns {},
            quantityKind ? *quantityKind : *amountKind, typedValue, !quantityKind, m_owner.MeasureDigits())))
        return;

    TStageRecord* stageRecord = stage->LocateOrAddRecord(node->ID());
    if (!stageRecord)
        return;
    // The link is set before any value is written, so code that reaches the record through the
    // node already finds it; it also ends the first-input state, as firstInputNode now refuses
    // this bill.
    node->SetStageRecord(stageRecord);
    TBillsRecord& bills = *node->GetBillsRecord();
    const RoundingDigits digits = m_owner.MeasureDigits();
    // The quantity and amount branches write different flags and CalcType values, the same split
    // as in quantityInput and amountInput.
    if (quantityKind) {
        const MeasureKind kind = *quantityKind;
        const double quantity = RoundQuantity(digits, typed->value);
        if (kind != MeasureKind::Deal && !m_measure.SelectChangeOrders(node->ID(), *stageRecord, kind, quantity))
            return;
        TMeasureBaseRecord::UpdateIntegerValue(bills.CalcType(), 0);
        const StageKindColumns c = stageKindColumns(*stageRecord, kind);
        if (typed->formula)
            TMeasureBaseRecord::UpdateIntegerValue(c.flag, int(MeasureFlag::Formula));
        // Set directly on the new record, with CalcType and a Formula flag already in place when
        // the value changes.
        c.quantity->SetAsFloat(quantity);
        if (typed->formula)
            TMeasureBaseRecord::UpdateStringValue(c.formula, text);
        return;
    }
    // Flag and CalcType precede the amount here too, so the bill is already marked as measured by
    // amount when the figure arrives.
    const StageKindColumns c = stageKindColumns(*stageRecord, *amountKind);
    TMeasureBaseRecord::UpdateIntegerValue(bills.CalcType(), 1);
    TMeasureBaseRecord::UpdateIntegerValue(c.flag, int(MeasureFlag::Amount));
    c.totalPrice->SetAsFloat(RoundTotalPrice(digits, typed->value));
    if (typed->formula)
        TMeasureBaseRecord::UpdateStringValue(c.formula, text);
}
