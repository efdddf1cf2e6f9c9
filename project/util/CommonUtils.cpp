/*
 * Gathers small shared helpers: message boxes, progress and file dialogs, which go through
 * userInteraction(); delimited lists; Chinese numerals; versions; text escaping; and network
 * adapter addresses. The functions that select a file or folder change the caller's variable only
 * when something was chosen, and return whether it was. SplitDelimitedText and JoinDelimitedText
 * are a pair on which both list merges rest: split, change the lists, join again.
 */
#include "project/util/CommonUtils.h"

#include "platform/UserInteraction.h"
#include "project/util/RoundUtils.h"
#include "project/util/TLogUtils.h"
#include "project/util/UtilityLib.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace
{

const QString kWarningTitle = QStringLiteral("警告");
const QString kErrorTitle = QStringLiteral("错误");
const QString kQuestionTitle = QStringLiteral("询问");
const QString kInfoTitle = QStringLiteral("提示");

using Kind = IUserInteraction::Kind;

bool isBlankOrControl(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

// Drops leading and trailing characters up to the blank, as the program's
// texts have always been trimmed (a full-width blank stays).
QString trimControls(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

// An empty path stays empty; a slash alone would mean the root folder.
QString withTrailingSlash(QString path)
{
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// Reads at most 256 bytes and drops the line end; a file that cannot be opened gives an empty
// text, which ReadMacAddresses takes as a missing value.
QString readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.read(256)).trimmed();
}

qsizetype indexOfIgnoringCase(const QStringList& list, const QString& item)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].compare(item, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

double numberOrZero(const QString& text)
{
    return ParseNumberText(text).value_or(0.0);
}

} // namespace

void ShowWarning(const QString& text)
{
    userInteraction().message(Kind::Warning, kWarningTitle, text);
}

bool ShowError(const QString& text)
{
    return userInteraction().message(Kind::Error, kErrorTitle, text);
}

bool ShowQuestion(const QString& text)
{
    return userInteraction().message(Kind::Question, kQuestionTitle, text);
}

// Shares its title with ShowQuestion but asks with another kind of box; WarningMessageBox uses the
// same two kinds for YesNo and OkCancel.
bool ShowConfirm(const QString& text)
{
    return userInteraction().message(Kind::Confirm, kQuestionTitle, text);
}

void ShowInfo(const QString& text)
{
    userInteraction().message(Kind::Info, kInfoTitle, text);
}

bool ShowWarningDlg(const QString& text)
{
    return userInteraction().message(Kind::Warning, kWarningTitle, text);
}

bool WarningMessageBox(const QString& text, const QString& title, MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::OkCancel:
        return userInteraction().message(Kind::Question, title, text);
    case MessageButtons::YesNo:
        return userInteraction().message(Kind::Confirm, title, text);
    case MessageButtons::Ok:
        break;
    }
    return userInteraction().message(Kind::Warning, title, text);
}

void RejectWithError(bool& allow, const QString& text)
{
    // Cleared before the box is shown, so the refusal already stands while the user reads it.
    allow = false;
    ShowError(text);
}

void ShowProgressHint(const QString& text, int maximum, const QString& subText, int subMaximum)
{
    userInteraction().showProgressHint(text, maximum, subText, subMaximum);
}

void CloseProgressHint()
{
    userInteraction().closeProgressHint();
}

void UpdateProgressPro(const QString& text, int value, int textMode, int gaugeMode)
{
    userInteraction().updateProgress(text, value, textMode, gaugeMode);
}

void ShowProgress(int position, const QString& text)
{
    SetMainProgress(position, text);
}

void SetMainProgress(int position, const QString& text)
{
    userInteraction().showStatusProgress(position, text);
}

void WriteLog(const QString& text)
{
    if (IsLogEnabled())
        GetLogUtils().WriteLog(text);
}

QString MakeFileFilter(const QString& ext)
{
    if (ext.isEmpty())
        return QStringLiteral("所有文件(*.*)|*.*");
    // "xls" and ".xls" both give "(*.xls)|*.xls", as arg fills every place marked %1.
    const QString dotted = ext.startsWith(QLatin1Char('.')) ? ext : QLatin1Char('.') + ext;
    return QStringLiteral("(*%1)|*%1").arg(dotted);
}

bool SelectOpenFile(QString& name, const QString& ext)
{
    const std::optional<QString> chosen = userInteraction().selectOpenFile(MakeFileFilter(ext));
    if (!chosen)
        return false;
    name = *chosen;
    return true;
}

bool SelectOpenFiles(QStringList& names, const QString& ext)
{
    const std::optional<QStringList> chosen = userInteraction().selectOpenFiles(MakeFileFilter(ext));
    if (!chosen)
        return false;
    names = *chosen;
    return true;
}

bool SelectSaveFile(QString& name, const QString& ext)
{
    const std::optional<QString> chosen = userInteraction().selectSaveFile(name, ext, MakeFileFilter(ext));
    if (!chosen)
        return false;
    name = *chosen;
    return true;
}

bool SelectExcelFile(QString& name)
{
    const std::optional<QString> chosen = userInteraction().selectOpenFile(kExcelDialogFilter);
    if (!chosen)
        return false;
    name = *chosen;
    return true;
}

bool SelectSaveExcelFile(QString& name)
{
    const QString xls = QStringLiteral(".xls");
    const QString xlsx = QStringLiteral(".xlsx");
    const std::optional<QString> chosen = userInteraction().selectSaveFile(name, xls, kExcelDialogFilter);
    if (!chosen)
        return false;
    // The case of the typed extension does not matter: "a.XLSX" is handled as .xlsx, a name with
    // another ending or none as .xls.
    name = AppendFileExt(*chosen, chosen->endsWith(xlsx, Qt::CaseInsensitive) ? xlsx : xls);
    return true;
}

bool SelectFolder(QString& folder, const QString& title)
{
    // The dialog is given the current folder as its start only if that exists; a relative one is
    // looked up from the program folder.
    QString start;
    if (!folder.isEmpty() && QFileInfo(ExpandAppPath(folder)).isDir())
        start = ExpandAppPath(folder);
    const std::optional<QString> chosen = userInteraction().selectFolder(start, title);
    if (!chosen)
        return false;
    folder = withTrailingSlash(*chosen);
    return true;
}

// Reads one item per pass of the main loop. Blanks and control characters separate items just as
// the delimiter does; a quoted item may hold them, and a doubled quote in it stands for one. With
// ";" as the delimiter, a b;;"c;d" gives the four items a, b, an empty one and c;d.
QStringList SplitDelimitedText(const QString& text, QChar delimiter)
{
    const QChar quote = QLatin1Char('"');
    // A NUL ends the text.
    const QString t = text.left(text.indexOf(QChar(u'\0')));
    const qsizetype n = t.size();
    QStringList items;
    qsizetype i = 0;
    while (i < n && isBlankOrControl(t[i]))
        ++i;
    while (i < n) {
        QString item;
        if (t[i] == quote) {
            for (++i; i < n; ++i) {
                // An opening quote without a closing one takes in the rest of the text.
                if (t[i] != quote) {
                    item += t[i];
                } else if (i + 1 < n && t[i + 1] == quote) {
                    item += quote;
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
        } else {
            const qsizetype start = i;
            while (i < n && t[i].unicode() > 32 && t[i] != delimiter)
                ++i;
            item = t.mid(start, i - start);
        }
        items << item;
        while (i < n && isBlankOrControl(t[i]))
            ++i;
        if (i < n && t[i] == delimiter) {
            // A delimiter as the last character announces one more item, so "a;" gives a and an
            // empty item.
            if (i + 1 == n)
                items << QString();
            do
                ++i;
            while (i < n && isBlankOrControl(t[i]));
        }
    }
    return items;
}

QString JoinDelimitedText(const QStringList& items, QChar delimiter)
{
    const QChar quote = QLatin1Char('"');
    // An empty text reads back as no item at all, so a single empty item is written as two quotes.
    if (items.size() == 1 && items.first().isEmpty())
        return QString(2, quote);
    QStringList written;
    for (const QString& item : items) {
        // Quotes go around whatever the split would break up or misread: blanks, control
        // characters, quotes and the delimiter itself.
        const bool needsQuotes = std::any_of(
            item.cbegin(), item.cend(), [&](QChar c) { return c.unicode() <= 32 || c == quote || c == delimiter; });
        if (!needsQuotes) {
            written << item;
            continue;
        }
        QString quoted = item;
        quoted.replace(quote, QString(2, quote));
        written << quote + quoted + quote;
    }
    return written.join(delimiter);
}

QString StripNulChars(const QString& text)
{
    QString result = text;
    result.remove(QChar(u'\0'));
    return result;
}

bool IsValidPasswordText(const QString& text)
{
    if (text.isEmpty())
        return true;
    if (text.size() < 6 || text.size() > 16)
        return false;
    // Compared by ranges, since QChar::isLetterOrNumber would also accept letters of other
    // scripts, such as Chinese characters.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
    });
}

bool FilterNumericKey(QChar& key)
{
    const char16_t u = key.unicode();
    const bool kept
        = u == 8 || u == 13 || (u >= 35 && u <= 40) || u == '+' || u == '-' || u == '.' || (u >= '0' && u <= '9');
    // A refused key is turned into NUL in the caller's variable; a kept one is left unchanged.
    if (!kept)
        key = QChar(u'\0');
    return kept;
}

QString MergeSemicolonList(const QString& a, const QString& b)
{
    QStringList result = SplitDelimitedText(a);
    for (const QString& item : SplitDelimitedText(b)) {
        // Checked against the growing result, so repeats within b are dropped too: X, Y merged
        // with y, Z, z gives X, Y, Z. Repeats already within a stay.
        if (!result.contains(item, Qt::CaseInsensitive))
            result << item;
    }
    return JoinDelimitedText(result);
}

// Quantities belong to codes by position. A known code, whatever its case, gets the sum; a new one
// is appended with its quantity text as it stands. Codes A, B with quantities 1, 5 and the
// additions b, C with 2, 3 give A, B, C with 1, 7, 3.
void MergeCodeQuantityLists(QString& codes, QString& quantities, const QString& addCodes, const QString& addQuantities)
{
    QStringList codeList = SplitDelimitedText(codes);
    QStringList quantityList = SplitDelimitedText(quantities);
    const QStringList addCodeList = SplitDelimitedText(addCodes);
    const QStringList addQuantityList = SplitDelimitedText(addQuantities);
    for (qsizetype k = 0; k < addCodeList.size(); ++k) {
        const QString added = addQuantityList.value(k);
        const qsizetype e = indexOfIgnoringCase(codeList, addCodeList[k]);
        if (e >= 0) {
            // A quantity list shorter than the code list is filled up first, so that index e
            // exists.
            while (quantityList.size() <= e)
                quantityList << QString();
            quantityList[e] = FloatToText(numberOrZero(quantityList[e]) + numberOrZero(added));
        } else {
            codeList << addCodeList[k];
            quantityList << added;
        }
    }
    codes = JoinDelimitedText(codeList);
    quantities = JoinDelimitedText(quantityList);
}

QString UnescapeLineBreaks(const QString& text)
{
    QString result = trimControls(text);
    // Replaces the four typed characters \r\n, not a real line break; a lone \r or \n stays.
    result.replace(QStringLiteral("\\r\\n"), QStringLiteral("\n"));
    return result;
}

QString ChineseDigitWithUnit(int digit, int unit)
{
    static const QString digits = QStringLiteral("零一二三四五六七八九");
    static const QString units[]
        = { QString(), QStringLiteral("十"), QStringLiteral("百"), QStringLiteral("千"), QStringLiteral("万") };
    // A leading 一 is left out before 十, so 12 becomes 十二 while 23 becomes 二十三.
    const bool tensOne = unit == 1 && digit == 1;
    const QString numeral = (digit >= 1 && digit <= 9 && !tensOne) ? QString(digits[digit]) : QString();
    if (numeral.isEmpty() && !tensOne)
        return {};
    return numeral + ((unit >= 0 && unit <= 4) ? units[unit] : QString());
}

// Joins the hundreds, tens and ones; a zero digit contributes nothing, so 320 becomes 三百二十 and 0
// an empty text. Numbers outside 0 to 999 come back in ordinary digits.
QString IntToChineseNumber(int n)
{
    if (n < 0 || n > 999)
        return QString::number(n);
    return ChineseDigitWithUnit(n / 100, 2) + ChineseDigitWithUnit(n / 10 % 10, 1) + ChineseDigitWithUnit(n % 10, 0);
}

QString GetAppVersion(int parts)
{
    if (parts < 1 || parts > 4)
        return {};
    const QStringList numbers = QStringLiteral(QM_APP_VERSION).split(QLatin1Char('.'));
    QStringList taken;
    // value gives an empty text past the last number, which toInt reads as 0; leading zeros are
    // lost as well.
    for (int i = 0; i < parts; ++i)
        taken << QString::number(numbers.value(i).toInt());
    return taken.join(QLatin1Char('.'));
}

int CompareVersion(const QString& a, const QString& b, int count)
{
    const QString zero = QStringLiteral("0.0.0.0");
    const QString x = a.isEmpty() ? zero : a;
    const QString y = b.isEmpty() ? zero : b;
    // Equal texts end here, before the format is checked, so they match without a message even
    // when they are not versions.
    if (x.compare(y, Qt::CaseInsensitive) == 0)
        return 0;
    auto parse = [](const QString& text, QList<quint32>& numbers) {
        const QStringList parts = text.split(QLatin1Char('.'));
        if (parts.size() != 4)
            return false;
        for (const QString& part : parts) {
            bool ok = false;
            const quint32 value = part.toUInt(&ok);
            const bool digitsOnly
                = std::all_of(part.cbegin(), part.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
            if (!ok || part.isEmpty() || !digitsOnly)
                return false;
            numbers << value;
        }
        return true;
    };
    QList<quint32> left;
    QList<quint32> right;
    if (!parse(x, left) || !parse(y, right)) {
        ShowWarningDlg(QStringLiteral("无法比较文件版本！"));
        // Lies outside the range -4 to 4 of a completed comparison, so a caller can tell the
        // failure apart.
        return -10;
    }
    for (int i = 0; i < std::min(count, 4); ++i) {
        if (left[i] != right[i])
            return left[i] > right[i] ? i + 1 : -(i + 1);
    }
    return 0;
}

QString EscapeJsonText(const QString& text)
{
    // No replacement contains a character from the left column, so the order of the rows does not
    // matter. "a:b,50%" becomes "a：b，50♂".
    static const std::pair<QString, QString> table[] = {
        { QStringLiteral("{"), QStringLiteral("｛") },
        { QStringLiteral("}"), QStringLiteral("｝") },
        { QStringLiteral(","), QStringLiteral("，") },
        { QStringLiteral(":"), QStringLiteral("：") },
        { QStringLiteral("\""), QStringLiteral("＂") },
        { QStringLiteral("["), QStringLiteral("【") },
        { QStringLiteral("]"), QStringLiteral("】") },
        { QStringLiteral("%"), QStringLiteral("♂") },
    };
    QString result = trimControls(text);
    for (const auto& [from, to] : table)
        result.replace(from, to);
    return result;
}

QString UnescapeJsonText(const QString& text)
{
    QString result = trimControls(text);
    // Only ♂ is turned back; the full-width marks EscapeJsonText put in stay. Typed \r and \n are
    // removed here, whereas UnescapeLineBreaks turns the pair into a line break.
    result.replace(QStringLiteral("♂"), QStringLiteral("%"));
    result.replace(QStringLiteral("\\r\\n"), QString());
    result.replace(QStringLiteral("\\r"), QString());
    result.replace(QStringLiteral("\\n"), QString());
    return result;
}

// Collects index, name and address from the folder of each adapter, passing over loopback adapters
// and those whose address is empty or all zeros. Colons are removed and letters raised, so
// "00:1a:2b:3c:4d:5e" is returned as "001A2B3C4D5E".
QStringList ReadMacAddresses(const QString& netClassFolder)
{
    struct Adapter {
        int index;
        QString name;
        QString address;
    };
    constexpr int kLoopbackType = 772;
    QList<Adapter> adapters;
    const QStringList names = QDir(netClassFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& name : names) {
        const QString base = netClassFolder + QLatin1Char('/') + name + QLatin1Char('/');
        if (name == QLatin1String("lo") || readSmallFile(base + QStringLiteral("type")).toInt() == kLoopbackType)
            continue;
        QString address = readSmallFile(base + QStringLiteral("address")).remove(QLatin1Char(':')).toUpper();
        const bool allZero = std::all_of(address.cbegin(), address.cend(), [](QChar c) { return c == u'0'; });
        if (address.isEmpty() || allZero)
            continue;
        adapters.append({ readSmallFile(base + QStringLiteral("ifindex")).toInt(), name, address });
    }
    // Sorted by interface index rather than by name; equal indexes, such as the 0 that stands for
    // an unreadable ifindex, fall back on the name.
    std::stable_sort(adapters.begin(), adapters.end(),
        [](const Adapter& x, const Adapter& y) { return x.index != y.index ? x.index < y.index : x.name < y.name; });
    QStringList result;
    for (const Adapter& adapter : adapters)
        result << adapter.address;
    return result;
}

QStringList GetMacAddressList()
{
    return ReadMacAddresses(QStringLiteral("/sys/class/net"));
}

QString GetMacAddress()
{
    // The first entry is the adapter with the lowest index; value(0) gives an empty text when the
    // list is empty.
    return GetMacAddressList().value(0);
}
