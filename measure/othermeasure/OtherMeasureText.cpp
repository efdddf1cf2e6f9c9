#include "measure/othermeasure/OtherMeasureText.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndValue.h"
#include "platform/UserInteraction.h"
#include "project/util/UtilityLib.h"

#include <vector>

namespace
{

const QString kCode = QStringLiteral("Code");
const QString kName = QStringLiteral("Name");

bool isField(const TndValue& value, const QString& name)
{
    return value.FieldName().compare(name, Qt::CaseInsensitive) == 0;
}

QString textOfField(const TndDataRecord& row, const QString& name)
{
    const TndValue* value = row.ValueByName(name);
    return value ? value->AsString().trimmed() : QString();
}

double amountOf(const TndDataRecord& row, const QString& name)
{
    const TndValue* value = row.ValueByName(name);
    return value && !value->IsNull() ? value->AsFloat() : 0.0;
}

// The first amount the digits cannot hold once the value holds amount: the
// amount itself and, for the amount of a period, the amount to its end.
QString amountsError(const TndDataRecord& row, const TndValue& value, double amount, const RoundingDigits& digits)
{
    std::vector<TenderFigureValue> figures { { TenderFigure::Amount, amount } };
    if (isField(value, QStringLiteral("CurTotalPrice")))
        figures.push_back({ TenderFigure::Amount, amountOf(row, QStringLiteral("PreTotalPrice")) + amount });
    return FigureRangeError(digits, figures);
}

} // namespace

OtherMeasureInput checkOtherMeasureText(
    const TndDataRecord& row, const TndValue& value, QString& text, const RoundingDigits& digits)
{
    const bool code = isField(value, kCode);
    const bool name = isField(value, kName);
    if (code || name) {
        if (!text.trimmed().isEmpty())
            return OtherMeasureInput::Accept;
        if (!textOfField(row, code ? kName : kCode).isEmpty())
            return OtherMeasureInput::Accept;
        // Emptying one of the two while the other is empty is refused: the
        // row keeps its code or name and whatever it holds (an amount). Only
        // a row that names nothing already goes.
        ShowError(QStringLiteral("编号和名称不可同时为空。"));
        if (textOfField(row, code ? kCode : kName).isEmpty())
            return OtherMeasureInput::RefuseAndDelete;
        return OtherMeasureInput::Refuse;
    }
    if (textOfField(row, kCode).isEmpty() && textOfField(row, kName).isEmpty()) {
        ShowError(QStringLiteral("编号、名称不可同时为空，请先填写编号或名称，再填写其他信息。"));
        return OtherMeasureInput::RefuseAndDelete;
    }
    if (value.FieldName().contains(QLatin1String("TotalPrice"), Qt::CaseInsensitive)) {
        value.CheckTypedNumber(text);
        const double amount = RoundTotalPrice(digits, ParseNumberText(text).value_or(0));
        if (const QString error = amountsError(row, value, amount, digits); !error.isEmpty()) {
            ShowError(error);
            return OtherMeasureInput::Refuse;
        }
        text = FloatToText(amount);
    }
    return OtherMeasureInput::Accept;
}

void blankZeroDisplay(QString& text, const TndValue* value, bool displayText)
{
    if (displayText && value && value->DataType() == TndFieldType::Float && !value->IsNull() && value->AsFloat() == 0)
        text.clear();
}

QString otherMeasureLabel(const TndDataRecord& row)
{
    return QStringLiteral("%1 %2").arg(textOfField(row, kCode), textOfField(row, kName)).trimmed();
}
