#include "printcom/draw/LineBreaks.h"

#include <QChar>
#include <string_view>

namespace
{

// Signs that belong to a run of letters and digits: decimal points, ranges,
// chainages, dimensions, diameters, ratios and grouped figures.
constexpr char16_t kRunSigns[] = u".,:-+~～×÷/%‰°′″'_#&*=<>±·²³℃‰Φφ";

// Nothing breaks before these: closing brackets and the marks that end a
// clause, full-width or not.
constexpr char16_t kClosing[] = u")]},.:;!?%）】」』》〉”’，。、；：！？…";
// Nothing breaks after these: opening brackets and quotes.
constexpr char16_t kOpening[] = u"([{（【「『《〈“‘";

bool oneOf(char32_t ch, std::u16string_view set)
{
    return ch <= 0xFFFF && set.find(char16_t(ch)) != std::u16string_view::npos;
}

char32_t codePointAt(QStringView text, qsizetype at)
{
    const QChar ch = text.at(at);
    if (ch.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(ch, text.at(at + 1));
    return ch.unicode();
}

char32_t codePointBefore(QStringView text, qsizetype at)
{
    const QChar ch = text.at(at - 1);
    if (ch.isLowSurrogate() && at >= 2 && text.at(at - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(at - 2), ch);
    return ch.unicode();
}

bool isRunCharacter(char32_t ch)
{
    if (oneOf(ch, kRunSigns))
        return true;
    return QChar::isLetterOrNumber(ch) && !IsCjkCharacter(ch);
}

} // namespace

bool IsCjkCharacter(char32_t ch)
{
    switch (QChar::script(ch)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
    case QChar::Script_Bopomofo:
    case QChar::Script_Yi:
        return true;
    default:
        break;
    }
    // CJK symbols and punctuation, and the full-width forms that are not
    // letters, digits or run signs (full-width "Ａ１～" join runs).
    if (ch >= 0x3000 && ch <= 0x303F)
        return true;
    return ch >= 0xFF00 && ch <= 0xFFEF && !QChar::isLetterOrNumber(ch) && !oneOf(ch, kRunSigns);
}

bool IsUnbrokenRun(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (qsizetype at = 0; at < text.size();) {
        const char32_t ch = codePointAt(text, at);
        if (!isRunCharacter(ch))
            return false;
        at += QChar::requiresSurrogates(ch) ? 2 : 1;
    }
    return true;
}

bool LineBreakAllowed(QStringView text, qsizetype at)
{
    if (at <= 0 || at >= text.size())
        return false;
    const char32_t before = codePointBefore(text, at);
    const char32_t after = codePointAt(text, at);
    if (QChar::isSpace(after) || oneOf(after, kClosing))
        return false; // spaces stay at the end of the line they follow
    if (QChar::isSpace(before))
        return true;
    if (oneOf(before, kOpening))
        return false;
    return !(isRunCharacter(before) && isRunCharacter(after));
}
