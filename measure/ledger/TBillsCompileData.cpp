/*
 * Connects the compile view with the bill records, the tree and the calculations. A typed text
 * goes through setText, where typedTextCheck applies the rules of change and convertTypedText
 * turns it into a rounded figure and sets the formula and CalcType. Around the change of a value,
 * beforeValueChange remembers the old amounts and afterValueChanged starts the recalculation that
 * carries the difference upwards. CheckText answers from the same rules without changing the
 * record. Opening the view activates the tree and sets the remembered amounts the calculations
 * rely on.
 */
#include "measure/ledger/TBillsCompileData.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndValue.h"
#include "dataset/TndViewColumn.h"
#include "measure/ledger/BillsComponent.h"
#include "measure/ledger/BillsSums.h"
#include "measure/ledger/ILedgerOwner.h"
#include "measure/ledger/TBillsCompileCalc.h"
#include "measure/ledger/TBillsData.h"
#include "platform/UserInteraction.h"
#include "project/records/BillsChangeGate.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/util/Formula.h"
#include "project/util/UtilityLib.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

namespace
{

// The columns of the compile view, in order.
constexpr const char* kViewColumns[] = {
    "ID",
    "ParentID",
    "NextSiblingID",
    "Code",
    "B_Code",
    "Name",
    "Units",
    "Price",
    "OrgQuantity",
    "OrgTotalPrice",
    "MisQuantity",
    "MisTotalPrice",
    "OthQuantity",
    "OthTotalPrice",
    "Quantity",
    "QtyFormula",
    "TotalPrice",
    "Peg",
    "DrawingCode",
    "MemoStr",
    "IsMeasureAdd",
    "LockedInfo",
    "DgnQuantity1",
    "DgnQuantity2",
    "DealCode",
    "DealCompany",
    "Alias",
    "DgnPrice",
    "ChapterParentID",
    "ApprovalCode",
    "IsGatherZJJL",
    "IndexCode",
};

// Missing and null values both count as 0, so an unfilled figure passes the range check as zero.
double numberOf(const TndValue* value)
{
    return value && !value->IsNull() ? value->AsFloat() : 0.0;
}

// The first figure of a bill the tender's digits cannot hold once `field`
// takes `value` (FigureRangeError); empty when all fit. A typed quantity or
// price makes each component's amount its quantity times the price; a
// typed amount stands as typed.
QString billFiguresError(const TBillsRecord& record, const QString& field, double value, const RoundingDigits& digits)
{
    // Empty when the price is the edited field; no component then equals `typed`, and all three
    // amounts are worked out with the new price.
    const std::optional<BillsComponent> typed = componentOfField(field);
    const bool amountTyped = typed && isAmountField(field);
    const double price = isField(field, "Price") ? value : numberOf(record.Price());
    std::vector<TenderFigureValue> figures { { TenderFigure::Price, price } };
    double quantitySum = 0;
    double amountSum = 0;
    // Example: at price 10, typing an Org quantity of 5 beside a Mis quantity of 3 and no Oth
    // gives amounts 50, 30 and 0, then sums of 8 and 80. The individual figures and the sums are
    // all checked.
    for (const BillsComponent component : kBillsComponents) {
        const bool thisOne = typed == component;
        const double quantity = thisOne && !amountTyped ? value : numberOf(componentQuantity(record, component));
        double amount = numberOf(componentAmount(record, component));
        // With a typed amount the other two components keep the amounts in the record; multiplying
        // them by the price would replace figures the edit does not touch.
        if (thisOne && amountTyped)
            amount = value;
        else if (!amountTyped)
            amount = price * quantity;
        quantitySum += quantity;
        amountSum += amount;
        figures.push_back({ TenderFigure::Quantity, quantity });
        figures.push_back({ TenderFigure::Amount, amount });
    }
    figures.push_back({ TenderFigure::Quantity, quantitySum });
    figures.push_back({ TenderFigure::Amount, amountSum });
    return FigureRangeError(digits, figures);
}

// How much each component's amount of a leaf changes once `field` takes
// `value`, as the recalculation after the edit makes it: a typed amount
// stands, a typed quantity takes the price, a typed price changes all three.
std::array<double, std::size(kBillsComponents)> amountChanges(
    const TBillsRecord& record, const QString& field, double value, const RoundingDigits& digits)
{
    // Components the edit does not reach keep a change of 0.
    std::array<double, std::size(kBillsComponents)> changes {};
    const std::optional<BillsComponent> typed = componentOfField(field);
    const bool priceTyped = isField(field, "Price");
    const double price = priceTyped ? value : numberOf(record.Price());
    // Example: a price going from 20 to 25 with quantities 4, 2 and 0 and amounts 80, 40 and 0
    // gives changes of 20, 10 and 0.
    for (size_t i = 0; i < changes.size(); ++i) {
        const BillsComponent component = kBillsComponents[i];
        if (!priceTyped && typed != component)
            continue;
        double next = value;
        if (!(typed && isAmountField(field))) {
            const double quantity = priceTyped ? numberOf(componentQuantity(record, component)) : value;
            // Rounded in the same way as the leaf calculation, so that the change checked is the
            // change later carried up.
            next = RoundTotalPrice(digits, price * quantity);
        }
        changes[i] = next - componentAmountValue(record, component);
    }
    return changes;
}

// Shared by CheckText and allowGatherTick, so the check beforehand and the refusal of the change
// read the same.
const QString kGatherTicksLocked = QStringLiteral("开始计量后，计量汇总列不可编辑，如需修改，请先解锁。");

// The fields that locked bill information protects.
bool isLockedInfoField(const QString& field)
{
    return isField(field, "Code") || isField(field, "B_Code") || isField(field, "Name") || isField(field, "Units")
        || isField(field, "Price") || componentOfField(field).has_value() || isField(field, "DrawingCode");
}

// The fields whose cleared text counts as unchanged while they hold 0.
bool isZeroGuardedField(const QString& field)
{
    return componentOfField(field).has_value() || isField(field, "Price");
}

} // namespace

// The calculation object receives *this before the constructor has finished. That works because
// its own constructor only keeps the reference.
TBillsCompileData::TBillsCompileData(ILedgerOwner& owner, TBillsData& bills)
    : m_owner(owner)
    , m_bills(bills)
    , m_view(std::make_unique<TndDataView>(QStringLiteral("ndvBillsCompile")))
    , m_tree(std::make_unique<TCompileBillsIDTree>())
    , m_calc(std::make_unique<TBillsCompileCalc>(*this))
{
    for (const char* name : kViewColumns)
        m_view->Columns().Add()->SetFieldName(QString::fromLatin1(name));
    m_tree->SetAutoExpand(true);
    m_tree->SetNewID(TBillsData::kFirstFreeID);
    m_tree->SetDataView(m_view.get());
    // The callbacks set on the tree and the view capture this, so neither may call them after this
    // object is gone; the destructor ends both.
    m_tree->OnCalculate = [this](int id) { RecalculateNode(id); };
    m_tree->IsUnlocked = [this] { return m_owner.IsTenderUnlocked(); };
    // While the tender views a read-only round no row comes or goes: a bill
    // deleted there would leave its records in the later, open rounds.
    m_tree->IsReadOnlyView = [this] {
        // Without a stage link no round is being viewed, and the view does not count as read-only.
        const IBillsStageLink* stage = m_owner.StageLink();
        return stage && stage->ShowsReadOnlyRound();
    };
    attachViewHandlers();
    // Registered last, when the view, the tree and the calculations all exist and can be used
    // through the pointer.
    m_bills.SetCompileData(this);
}

TBillsCompileData::~TBillsCompileData()
{
    // The pointer is withdrawn first, so that m_bills does not hold an object that is being taken
    // apart.
    m_bills.SetCompileData(nullptr);
    // The tree goes before the view it stands on.
    m_calc.reset();
    m_tree.reset();
    m_view.reset();
}

RoundingDigits TBillsCompileData::Digits() const
{
    return m_owner.LedgerDigits();
}

void TBillsCompileData::attachViewHandlers()
{
    m_view->OnGetText = [this](QString& text, TndDataRecord* record, TndValue* value, TndViewColumn* column,
                            bool displayText) { getText(text, record, value, column, displayText); };
    m_view->OnSetText = [this](QString& text, TndDataRecord* record, TndValue* value, TndViewColumn* column,
                            bool& allow) { setText(text, record, value, column, allow); };
    m_view->BeforeValueChange
        = [this](TndValue* value, const QVariant& newValue, bool& allow) { beforeValueChange(value, newValue, allow); };
    m_view->AfterValueChanged = [this](TndValue* value) { afterValueChanged(value); };
    m_view->AfterAddRecord = [this](TndDataRecord* record) { afterAddRecord(record); };
    // The tree is switched on and off by the view's own events, so it follows the view even when
    // Open and Close of this class are not the callers.
    m_view->AfterOpen = [this](TndDataView*) { afterOpen(); };
    m_view->AfterClose = [this](TndDataView*) { m_tree->SetActive(false); };
    m_view->OnCurrentChanged = [this](TndDataRecord* record) {
        if (m_onCurrentBillsChanged)
            m_onCurrentBillsChanged(static_cast<TBillsRecord*>(record));
    };
}

// ---- open and close ------------------------------------------------------------

void TBillsCompileData::Open()
{
    // The view needs its data set before it opens, because afterOpen already works on the tree and
    // the records.
    m_view->SetDataSet(&m_bills.nddBills());
    m_view->Open();
    // The seed for new IDs is raised to kFirstFreeID if it lies below; a higher seed is kept, so
    // IDs already passed are not handed out again.
    m_tree->SetNewID(std::max(m_tree->NewIDSeed(), TBillsData::kFirstFreeID));
}

void TBillsCompileData::afterOpen()
{
    m_tree->SetActive(true);
    // Each leaf's amounts are what its ancestors hold of it.
    m_calc->RememberAmounts();
}

void TBillsCompileData::Close()
{
    m_view->Close();
}

bool TBillsCompileData::IsOpen() const
{
    return m_view->Active();
}

void TBillsCompileData::RebuildTree()
{
    m_tree->SetDataView(nullptr);
    m_tree->SetDataView(m_view.get());
    // As after opening, the current amounts become the base from which later differences are
    // taken.
    m_calc->RememberAmounts();
}

void TBillsCompileData::BindDecimalColumns(
    const QString& quantityFormat, const QString& totalPriceFormat, const QString& priceFormat)
{
    const auto bind = [this](const QString& format, std::initializer_list<const char*> fields) {
        for (const char* field : fields) {
            // Each name given to bind has to be in kViewColumns, because the column found is used
            // directly.
            TndViewColumn* column = m_view->FindColumn(QString::fromLatin1(field));
            column->SetDisplayFormat(format);
            column->SetEditFormat(format);
        }
    };
    bind(quantityFormat, { "OrgQuantity", "MisQuantity", "OthQuantity", "Quantity", "DgnQuantity1", "DgnQuantity2" });
    bind(totalPriceFormat, { "OrgTotalPrice", "MisTotalPrice", "OthTotalPrice", "TotalPrice" });
    bind(priceFormat, { "Price", "DgnPrice" });
}

void TBillsCompileData::SetOnCurrentBillsChanged(std::function<void(TBillsRecord*)> handler)
{
    m_onCurrentBillsChanged = std::move(handler);
}

TBillsIDTreeNode* TBillsCompileData::nodeOf(int id) const
{
    return static_cast<TBillsIDTreeNode*>(m_tree->FindNode(id));
}

TBillsIDTreeNode* TBillsCompileData::nodeOfRecord(const TndDataRecord* record) const
{
    if (!record)
        return nullptr;
    // A record whose ID is missing or null has no node, so callers have to expect null.
    const TndValue* id = static_cast<const TBillsRecord*>(record)->ID();
    return id && !id->IsNull() ? nodeOf(id->AsInteger()) : nullptr;
}

// ---- display and edit texts ----------------------------------------------------

void TBillsCompileData::getText(
    QString& text, TndDataRecord* record, TndValue* value, TndViewColumn* column, bool displayText) const
{
    Q_UNUSED(column);
    if (!value || !record)
        return;
    if (displayText) {
        // Only the displayed text is blanked. The value remains 0, and the text offered for
        // editing is not affected.
        if (value->DataType() == TndFieldType::Float && !value->IsNull() && value->AsFloat() == 0)
            text.clear();
        return;
    }
    const std::optional<Component> component = componentOfField(value->FieldName());
    if (!component)
        return;
    auto& bills = *static_cast<TBillsRecord*>(record);
    const int calcType = bills.CalcType() ? bills.CalcType()->AsInteger() : 0;
    const bool isAmount = isAmountField(value->FieldName());
    // A component has one formula for both its quantity and its amount, so CalcType decides which
    // cell it belongs to. With 0 the quantity cell offers the formula and the amount cell its
    // number; with 1 it is the other way round.
    if ((calcType == 0 && !isAmount) || (calcType == 1 && isAmount)) {
        const QString formula = componentFormula(bills, *component);
        if (!formula.isEmpty())
            text = formula;
    }
}

QString TBillsCompileData::currentEditText(TndDataRecord* record, TndValue* value, TndViewColumn* column) const
{
    // Builds the text a cell offers for editing, through the same getText. If a quantity holds the
    // formula 2*3, the result is 2*3 and not 6, so leaving the cell as it was is recognised as no
    // edit and the formula survives.
    QString text = column ? m_view->FormatValue(column, value, false) : value->AsString();
    getText(text, record, value, column, false);
    return text;
}

// ---- typed texts ---------------------------------------------------------------

void TBillsCompileData::setText(
    QString& text, TndDataRecord* record, TndValue* value, TndViewColumn* column, bool& allow)
{
    if (!value || !record)
        return;
    const TBillsTextCheck check = typedTextCheck(record, value, column, text);
    if (check.noEdit) {
        // Disallowed without a message: the value simply stays as it is.
        allow = false;
        return;
    }
    if (check.Refused()) {
        // There can be more than one refusal: the material adjustment bill may add the parents'
        // rule to its own.
        for (const QString& refusal : check.refusals)
            RejectWithError(allow, refusal);
        return;
    }
    text = text.trimmed();
    // One leading equals sign is dropped after trimming, so " =2*3" is evaluated and stored as
    // 2*3. The checks above have seen the text as typed.
    if (text.startsWith(QLatin1Char('=')))
        text.remove(0, 1);
    // The text is changed in place: on success it holds what the cell is to receive, on failure
    // the change is disallowed.
    if (!convertTypedText(nodeOfRecord(record), *static_cast<TBillsRecord*>(record), value->FieldName(), text))
        allow = false;
}

TBillsTextCheck TBillsCompileData::CheckText(int row, int col, const QString& text) const
{
    TndDataRecord* record = m_view->Records(row);
    bool notFound = false;
    TndValue* value = m_view->GetCellValue(row, col, notFound);
    // The view asks nothing of a record whose events are held.
    if (!record || !value || record->IsEventLocked())
        return {};
    const TBillsTextCheck check = typedTextCheck(record, value, m_view->GetColumn(col), text);
    if (check.noEdit || check.Refused())
        return check;
    // Tested separately here because in a real edit this lock is only met later, in
    // beforeValueChange, which asks allowGatherTick.
    if (isField(value->FieldName(), "IsGatherZJJL") && gatherTicksLocked())
        return TBillsTextCheck::Refuse(kGatherTicksLocked);
    return check;
}

TBillsTextCheck TBillsCompileData::typedTextCheck(
    TndDataRecord* record, TndValue* value, TndViewColumn* column, const QString& text) const
{
    const QString field = value->FieldName();
    // An unchanged cell, or a cleared cell that held 0, is no edit.
    if (text == currentEditText(record, value, column)
        || (text.isEmpty() && isZeroGuardedField(field) && value->AsFloat() == 0))
        return TBillsTextCheck::NoEdit();
    const TBillsIDTreeNode* node = nodeOfRecord(record);
    // The ledger's rules of change first: a read-only view, the lock ticks,
    // locked rows a new code would rename.
    if (const TBillsRefusal refusal = BillsEditRefusal(node, field, text))
        return TBillsTextCheck::Refuse(refusal);
    // The record's own lock is looked at only after the general rules have passed, so at most one
    // of the two refusals is reported.
    if (!passesLock(*static_cast<const TBillsRecord*>(record), field))
        return TBillsTextCheck::Refuse(
            BillsLockedInfoMessage(node, QStringLiteral("编号、名称、单位、清单单价、0号台账数量与金额、图号")));
    return editRulesCheck(node, field, text);
}

bool TBillsCompileData::passesLock(const TBillsRecord& record, const QString& field) const
{
    // A record without a LockedInfo value counts as unlocked.
    const bool locked = record.LockedInfo() && record.LockedInfo()->AsBoolean();
    return !locked || !isLockedInfoField(field);
}

TBillsTextCheck TBillsCompileData::editRulesCheck(
    const TBillsIDTreeNode* node, const QString& field, const QString& text) const
{
    const auto refuse = [](const char* message) { return TBillsTextCheck::Refuse(QString::fromUtf8(message)); };
    // The record is taken from the node, so without a node none of the rules below applies and the
    // text passes.
    const TBillsRecord* record = node ? node->GetBillsRecord() : nullptr;
    // A parent's own figures are the sums of its children.
    const auto parentRule = [&field]() -> const char* {
        // The order matters: OrgTotalPrice also contains "Price" and would get the unit price
        // message if the second test came first. The Dgn exception leaves a parent's design
        // quantities open to typing, as they are not sums of its children.
        if ((fieldContains(field, "Quantity") && !fieldContains(field, "Dgn")) || fieldContains(field, "TotalPrice"))
            return "该清单有子计算项，不能直接修改！";
        if (fieldContains(field, "Price"))
            return "仅最底层清单可输入单价！";
        return nullptr;
    };
    if (node && node->ID() == TBillsData::kMaterialAdjustmentID) {
        // The one rule that lets the parents' rule speak too.
        TBillsTextCheck check = refuse("该清单为材料调差清单节点，结果由材料调差计算得到，不可编辑。");
        if (node->GetHasChildren() && !text.isEmpty() && parentRule())
            check.refusals << QString::fromUtf8(parentRule());
        return check;
    }

    if (node && node->GetHasChildren()) {
        if (text.isEmpty()) {
            // A parent's amounts are sums of its children: clearing one would
            // zero a sum its children still hold, so it is no edit.
            return fieldContains(field, "TotalPrice") ? TBillsTextCheck::NoEdit() : TBillsTextCheck();
        }
        if (const char* refusal = parentRule())
            return refuse(refusal);
    } else if (node) {
        // A leaf gets its amounts in one of two ways, typed or as price times quantity, and one
        // CalcType covers all three components. Each way is therefore refused while the node does
        // not permit it.
        if (isAmountField(field) && !node->CanInputTotalPrice())
            return refuse("该清单不可直接输入金额，如需直接输入金额，请先清空所有数量、单价！");
        if ((isField(field, "Price") || (componentOfField(field) && !isAmountField(field)))
            && !node->CanInputQuantity())
            return refuse("该清单不可输入数量单价，如需使用数量×单价计算，请先清空所有直接输入的金额！");
    }
    if (!record)
        return {};

    const auto has = [](const TndValue* value) { return value && !value->AsString().isEmpty(); };
    // Code and B_Code exclude each other: whichever is filled first blocks the other until it is
    // emptied.
    if (isField(field, "Code") && has(record->B_Code()))
        return refuse("已存在清单编号，不可输入项目节编号！");
    if (isField(field, "B_Code") && has(record->Code()))
        return refuse("已存在项目节编号，不可输入清单编号！");
    // The price is fixed as soon as the gathered amount is not 0, since that amount already rests
    // on it.
    if (isField(field, "Price") && record->AddGatherTotalPrice() && record->AddGatherTotalPrice()->AsFloat() != 0)
        return refuse("该清单已经开始计量，不可修改单价！");
    if (componentOfField(field) && record->IsMeasureAdd() && record->IsMeasureAdd()->AsBoolean())
        return refuse("变更清单不可填写0号台账数量与金额");

    const bool infoField = isField(field, "Code") || isField(field, "B_Code") || isField(field, "Name")
        || isField(field, "Units") || isField(field, "Price");
    // The node is not null here, because a record was found through it above.
    if (infoField && node->HasMeasured())
        return refuse("该清单已经计量，不可修改清单编号");
    return {};
}

// Turns the text into what the cell is to receive and, for figures, also writes the formula and
// CalcType to the record. False means that the edit must not go through; texts of other fields
// pass unchanged.
bool TBillsCompileData::convertTypedText(
    TBillsIDTreeNode* node, TBillsRecord& record, const QString& field, QString& text)
{
    const RoundingDigits digits = Digits();
    // The number of a plain number text (0 for an empty one), else the value
    // of the formula; nullopt after telling the user why the formula fails.
    const auto numberOf = [&](bool& isFormula) -> std::optional<double> {
        // An empty text or a plain number such as 12.5 is no formula; anything else, such as 2*3,
        // is evaluated. This local numberOf hides the function of the same name at the top.
        isFormula = !(CheckStringNull(text) || CheckNumeric(text));
        if (!isFormula)
            return CheckStringNull(text) ? 0.0 : ParseNumberText(text).value_or(0.0);
        const FormulaResult result = EvaluateTypedFigure(text);
        if (!result.value)
            ShowError(result.error);
        return result.value;
    };

    if (const std::optional<Component> component = componentOfField(field)) {
        const bool isAmount = isAmountField(field);
        bool isFormula = false;
        const std::optional<double> number = numberOf(isFormula);
        if (!number)
            return false;
        // Rounded before the range check, so that the check sees the very figure that will be
        // stored.
        const double rounded = isAmount ? RoundTotalPrice(digits, *number) : RoundQuantity(digits, *number);
        if (!figuresFit(record, field, rounded))
            return false;
        // Written only after the figure has been accepted, so a refused one leaves formula and
        // CalcType as they were. A plain number clears an earlier formula.
        setComponentFormula(record, *component, isFormula ? text : QString());
        // CalcType has to be set before the value changes: if it were still 0 after a typed
        // amount, the recalculation would overwrite that amount with price times quantity.
        TMeasureBaseRecord::UpdateIntegerValue(record.CalcType(), isAmount ? 1 : 0);
        // The view gets the number, not the formula: 2*3 becomes 6, while the formula itself stays
        // in the record.
        text = FloatToText(rounded);
        return true;
    }
    if (field.startsWith(QLatin1String("DgnQuantity"), Qt::CaseInsensitive) || isField(field, "Price")) {
        bool isFormula = false;
        const std::optional<double> number = numberOf(isFormula);
        if (!number)
            return false;
        const bool isPrice = isField(field, "Price");
        const double rounded = isPrice ? RoundPrice(digits, *number) : RoundQuantity(digits, *number);
        // A price alters the bill's amounts and the sums above it, so it needs the full check. A
        // design quantity enters no sum and is checked on its own.
        if (isPrice ? !figuresFit(record, field, rounded)
                    : !showFigureError(FigureRangeError(TenderFigure::Quantity, digits, rounded)))
            return false;
        text = FloatToText(rounded);
        // A typed price makes the leaf count as price times quantity again, so the recalculation
        // will use it.
        if (isPrice)
            TMeasureBaseRecord::UpdateIntegerValue(record.CalcType(), 0);
        return true;
    }
    if (node && isField(field, "Code"))
        return m_tree->ReplaceChildCodePrefix(node, record.Code()->AsString(), text);
    if (node && isField(field, "B_Code"))
        return m_tree->ReplaceChildB_CodePrefix(node, record.B_Code()->AsString(), text);
    return true;
}

bool TBillsCompileData::figuresFit(const TBillsRecord& record, const QString& field, double value) const
{
    // The bill's own figures, then the sums its change carries up.
    const RoundingDigits digits = Digits();
    // Ancestors are examined only if the bill's own figures fit, so the user sees one message at a
    // time. Nothing has been written yet, which is why the changes have to be predicted.
    QString error = billFiguresError(record, field, value, digits);
    if (error.isEmpty()) {
        const TndIDTreeNode* node = nodeOfRecord(&record);
        error = AncestorSumsError(node ? node->Parent() : nullptr, amountChanges(record, field, value, digits), digits);
    }
    return showFigureError(error);
}

bool TBillsCompileData::showFigureError(const QString& error)
{
    if (error.isEmpty())
        return true;
    ShowError(error);
    return false;
}

// ---- value changes -------------------------------------------------------------

void TBillsCompileData::beforeValueChange(TndValue* value, const QVariant& newValue, bool& allow)
{
    Q_UNUSED(newValue);
    const QString field = value->FieldName();
    auto& record = *static_cast<TBillsRecord*>(value->DataRecord());
    if (componentOfField(field) || isField(field, "Price")) {
        // This must happen while the old amounts are still in the record. Once a typed amount has
        // replaced the old one, the difference would come out as 0 and the ancestors would keep
        // their former sums.
        TBillsCompileCalc::RememberAmounts(record);
    } else if (isField(field, "IsGatherZJJL")) {
        TBillsIDTreeNode* node = nodeOfRecord(&record);
        if (node && !allowGatherTick(node)) {
            allow = false;
            // The handler is optional; it gets the flat position of the refused node.
            if (OnGatherTickRefused)
                OnGatherTickRefused(node->FlatIndex());
        }
    }
}

bool TBillsCompileData::gatherTicksLocked() const
{
    return !m_owner.IsTenderUnlocked();
}

bool TBillsCompileData::allowGatherTick(TBillsIDTreeNode* node)
{
    if (gatherTicksLocked()) {
        ShowWarning(kGatherTicksLocked);
        return false;
    }
    const auto ticked = [](const TndIDTreeNode* n) {
        const TndValue* tick = n->GetRecord() ? static_cast<TBillsRecord*>(n->GetRecord())->IsGatherZJJL() : nullptr;
        return tick && tick->AsBoolean();
    };
    const auto clear = [](const TndIDTreeNode* n) {
        if (n->GetRecord())
            TMeasureBaseRecord::UpdateBooleanValue(static_cast<TBillsRecord*>(n->GetRecord())->IsGatherZJJL(), false);
    };

    // Keeps ticks on a parent and on something below it from standing together. Ancestors come
    // first: if one is ticked, its tick is settled with the user and the descendants are not
    // examined.
    bool ancestorTicked = false;
    for (const TndIDTreeNode* p = node->Parent(); p && !ancestorTicked; p = p->Parent())
        ancestorTicked = ticked(p);
    if (ancestorTicked) {
        if (!ShowQuestion(QStringLiteral("父项已勾选，继续将取消父项勾选。")))
            return false;
        // The search stopped at the nearest ticked ancestor, but the clearing goes up to the root.
        for (const TndIDTreeNode* p = node->Parent(); p; p = p->Parent())
            clear(p);
        return true;
    }

    bool descendantTicked = false;
    // The descendants directly follow the node in the flat list, so the search starts one position
    // after it and stops at the first tick.
    const int last = node->FlatIndex() + node->GetDescendantCount();
    for (int i = node->FlatIndex() + 1; i <= last && !descendantTicked; ++i)
        descendantTicked = ticked(m_tree->GetItem(i));
    if (!descendantTicked)
        return true;
    if (!ShowQuestion(QStringLiteral("子项已勾选，继续将取消子项勾选。")))
        return false;
    // In each branch only the first ticked node going down is cleared.
    std::vector<const TndIDTreeNode*> pending(node->Children().begin(), node->Children().end());
    // An explicit stack replaces recursion, so a very deep tree uses no call depth. The children
    // of a cleared node are not pushed, which ends the search in that branch.
    while (!pending.empty()) {
        const TndIDTreeNode* n = pending.back();
        pending.pop_back();
        if (ticked(n))
            clear(n);
        else
            pending.insert(pending.end(), n->Children().begin(), n->Children().end());
    }
    return true;
}

void TBillsCompileData::afterValueChanged(TndValue* value)
{
    const QString field = value->FieldName();
    auto& record = *static_cast<TBillsRecord*>(value->DataRecord());
    const int id = record.ID()->AsInteger();

    if (const std::optional<Component> component = componentOfField(field)) {
        RecalculateComponent(*component, id);
    } else if (isField(field, "Price")) {
        // A price enters all three amounts, and each call carries one component's difference. With
        // quantities 5, 3 and 0 and the price going from 10 to 12, the ancestors receive 10, then
        // 6, then nothing.
        RecalculateComponent(Component::Org, id);
        RecalculateComponent(Component::Mis, id);
        RecalculateComponent(Component::Oth, id);
    } else if (isField(field, "DgnQuantity1")) {
        // The design quantity affects only this bill's own design price, so nothing is carried
        // upwards.
        m_calc->UpdateDgnPrice(record);
    }

    TBillsIDTreeNode* node = nodeOfRecord(&record);
    // The new state, locked or unlocked, is passed to the descendants whose LockedLevel is set;
    // the others keep their own.
    if (isField(field, "LockedInfo") && node) {
        const bool locked = record.LockedInfo()->AsBoolean();
        const int last = node->FlatIndex() + node->GetDescendantCount();
        for (int i = node->FlatIndex() + 1; i <= last; ++i) {
            const auto* below = static_cast<TBillsRecord*>(m_tree->GetItem(i)->GetRecord());
            if (below && below->LockedLevel() && below->LockedLevel()->AsBoolean())
                TMeasureBaseRecord::UpdateBooleanValue(below->LockedInfo(), locked);
        }
    } else if (isField(field, "B_Code")) {
        // DgnPrice is emptied together with the design quantities because it is derived from the
        // first of them.
        for (TndValue* design : { record.DgnQuantity1(), record.DgnQuantity2(), record.DgnPrice() }) {
            if (design && !design->IsNull())
                design->Clear();
        }
    } else if (isField(field, "IsGatherZJJL") && node) {
        m_bills.SpreadGatherZJJL(node, *m_tree);
    }
}

void TBillsCompileData::afterAddRecord(TndDataRecord* record)
{
    // While there is no phase the flag is left as the new record has it.
    if (m_owner.PhaseCount() < 1)
        return;
    // A bill added after measurement began is a change bill, unless the
    // ledger was unlocked with the tender's password.
    TMeasureBaseRecord::UpdateBooleanValue(static_cast<TBillsRecord*>(record)->IsMeasureAdd(), !m_owner.Unlocked());
}

// ---- calculations (TBillsCompileCalc) ------------------------------------------

void TBillsCompileData::CalculateAll()
{
    m_calc->CalculateAll();
}

void TBillsCompileData::RecalculateNode(int id)
{
    // Also reached from the tree through OnCalculate. The amounts standing at the top of the
    // branch must still be the old ones, as the change for the ancestors is measured from them.
    m_calc->RecalculateNode(id);
}

void TBillsCompileData::RecalculateComponent(Component component, int id)
{
    // Relies on the remembered amounts being those from before the edit, which beforeValueChange
    // sees to for figures changed through the view.
    m_calc->RecalculateComponent(component, id);
}

void TBillsCompileData::FixLockFlags()
{
    m_calc->FixLockFlags();
}
