/*
 * Turns the bracketed text of a template into key and value pairs, and their values into checked
 * numbers, fonts, borders and dates. Data runs from split, which yields the items, through is,
 * which recognises a key, to a reader such as toInt or readFont. The TKeyReader number readers end
 * in partToInt or partToReal, whose failures go to fail and leave as an EPrintComError. The
 * message starts with describe, so it is more exact once setName has been called. The free Parse
 * functions do not throw but report failure through their result.
 */
#include "printcom/template/KeyList.h"

#include "printcom/template/PrintComUtils.h"

#include <cmath>

bool TKeyItem::is(QStringView chinese, QStringView english) const
{
    // Lengths first: most keys differ in length, and the comparison that
    // ignores case is the costly part of reading a template.
    if (!chinese.isEmpty() && Key.size() == chinese.size()
        && QStringView(Key).compare(chinese, Qt::CaseInsensitive) == 0)
        return true;
    // An empty name never matches, so an item with an empty key, such as "[^x]", is not taken for
    // a key that has only a Chinese name.
    return Key.size() == english.size() && !english.isEmpty()
        && QStringView(Key).compare(english, Qt::CaseInsensitive) == 0;
}

TKeyReader::TKeyReader(QString kind)
    : m_kind(std::move(kind))
{
}

QString TKeyReader::describe() const
{
    if (m_name.isEmpty())
        return m_kind;
    // Both texts go in with one arg call, so a "%1" inside a template's own name is not replaced
    // in turn.
    return QStringLiteral("%1“%2”").arg(m_kind, m_name);
}

void TKeyReader::fail(const QString& problem) const
{
    throw EPrintComError(QStringLiteral("%1：%2").arg(describe(), problem));
}

namespace
{

// Long values are cut in messages so that a damaged template stays readable.
QString shown(const QString& text)
{
    // Counts UTF-16 units: a text of 60 is shown whole, one of 61 as its first 60 and the
    // ellipsis.
    constexpr int kMax = 60;
    return text.size() <= kMax ? text : text.left(kMax) + QStringLiteral("…");
}

} // namespace

QVector<TKeyItem> TKeyReader::split(const QString& text)
{
    QStringList parts;
    if (!SplitBrackets(text, parts))
        fail(QStringLiteral("内容“%1”不是有效的键值列表（应为 [键^值][键^值]…）").arg(shown(text)));
    QVector<TKeyItem> items;
    items.reserve(parts.size());
    QString badPart;
    for (const QString& part : parts) {
        // Only the first "^" separates, so "a^b^c" gives key "a" and value "b^c".
        const qsizetype caret = part.indexOf(QLatin1Char('^'));
        if (caret < 0) {
            // The error waits until the loop ends, because the name that the message should carry
            // may stand in a later item.
            if (badPart.isNull())
                badPart = part;
            continue;
        }
        items.append({ part.left(caret), part.mid(caret + 1) });
    }
    if (!badPart.isNull()) {
        // Name the object in the message when it has a name at all.
        for (const TKeyItem& item : items) {
            if (m_name.isEmpty() && item.is(u"名称", u"NAME"))
                m_name = item.Value;
        }
        fail(QStringLiteral("项“[%1]”缺少“^”").arg(shown(badPart)));
    }
    return items;
}

bool ParseTemplateInt(const QString& text, int& value)
{
    bool ok = false;
    // The whole text must be a decimal integer within int: "12.0" and "99999999999" both fail, and
    // value then keeps what it held.
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        value = v;
    return ok;
}

bool ParseTemplateReal(const QString& text, double& value)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

int TKeyReader::partToInt(const TKeyItem& item, const QString& part, int min, int max) const
{
    int value = 0;
    if (!ParseTemplateInt(part, value))
        fail(QStringLiteral("“%1”的值“%2”不是整数").arg(item.Key, shown(part)));
    // Both limits are allowed values: a font size of 2000 passes, 2001 raises the error.
    if (value < min || value > max)
        fail(QStringLiteral("“%1”的值 %2 超出范围 %3 到 %4").arg(item.Key).arg(value).arg(min).arg(max));
    return value;
}

double TKeyReader::partToReal(const TKeyItem& item, const QString& part, double min, double max) const
{
    double value = 0;
    if (!ParseTemplateReal(part, value))
        fail(QStringLiteral("“%1”的值“%2”不是数字").arg(item.Key, shown(part)));
    if (value < min || value > max)
        fail(QStringLiteral("“%1”的值 %2 超出范围 %3 到 %4").arg(item.Key).arg(value).arg(min).arg(max));
    return value;
}

int TKeyReader::toInt(const TKeyItem& item, int min, int max) const
{
    return partToInt(item, item.Value, min, max);
}

double TKeyReader::toReal(const TKeyItem& item, double min, double max) const
{
    return partToReal(item, item.Value, min, max);
}

void TKeyReader::readFont(const TKeyItem& item, TFontRec& font) const
{
    // Parts count by position: "宋体|12" sets name and size and leaves the weight at, say, 400.
    // Parts after the eighth are ignored. An empty number part does not count as left out; its
    // conversion fails.
    const QStringList parts = SplitText(item.Value, QLatin1Char('|'));
    for (int i = 0; i < parts.size() && i < 8; ++i) {
        const QString& part = parts.at(i);
        switch (i) {
        case 0:
            font.Name = part;
            font.BaseName = part;
            break;
        case 1:
            font.Size = partToInt(item, part, 0, 2000);
            font.BaseSize = font.Size;
            break;
        case 2:
            font.Color = partToInt(item, part);
            break;
        case 3:
            font.Weight = partToInt(item, part, 0, 2000);
            break;
        case 4:
            font.Italic = partToInt(item, part);
            break;
        case 5:
            font.Underline = partToInt(item, part);
            break;
        case 6:
            font.StrikeOut = partToInt(item, part);
            break;
        default:
            font.Angle = partToReal(item, part, -3600, 3600);
            break;
        }
    }
}

void TKeyReader::readBorder(const TKeyItem& item, TBorderRec& border) const
{
    const QStringList groups = SplitText(item.Value, QLatin1Char('|'));
    if (groups.size() != 4)
        return;
    for (int side = 0; side < 4; ++side) {
        // Empty parts are kept, so "1,,0" still has three and fails on the colour, while "1,0" has
        // two and leaves the side as it was.
        const QStringList parts = groups.at(side).split(QLatin1Char(','));
        if (parts.size() != 3)
            continue;
        border.Width[side] = partToReal(item, parts.at(0), 0, 1000);
        border.Color[side] = partToInt(item, parts.at(1));
        border.Style[side] = partToInt(item, parts.at(2));
    }
}

bool TKeyReader::readPair(const TKeyItem& item, double& a, double& b) const
{
    const QStringList parts = SplitText(item.Value, QLatin1Char('|'));
    if (parts.size() != 2)
        return false;
    a = partToReal(item, parts.at(0));
    b = partToReal(item, parts.at(1));
    return true;
}

QDateTime ParseTemplateDateTime(const QString& text)
{
    const QString t = text.trimmed();
    static const char* const formats[] = { "yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd h:mm:ss", "yyyy-MM-dd",
        "yyyy/M/d h:mm:ss", "yyyy/M/d", "yyyy-MM-ddThh:mm:ss" };
    // The first format that fits the whole text wins: "2024-01-05 9:03:00" fails "hh" and is read
    // by the second format, "2024/3/5" by the fifth as midnight of that day.
    for (const char* format : formats) {
        const QDateTime when = QDateTime::fromString(t, QString::fromLatin1(format));
        if (when.isValid())
            return when;
    }
    return {};
}
