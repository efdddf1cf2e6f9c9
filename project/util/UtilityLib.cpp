/*
 * Collects helpers for numbers read from text, for codes made of separated segments, and for files
 * and folders. Codes are compared segment by segment, with runs of digits taken by value and other
 * text in GBK order. A single file is copied to a side file first and then renamed over its
 * destination, while folders go directly through std::filesystem. Failures come back as false, an
 * empty text or an empty optional, and the filesystem calls are given an error_code so that they
 * report errors without throwing.
 */
#include "project/util/UtilityLib.h"

#include "project/util/RoundUtils.h"
#include "project/util/TTempOwner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace
{

// QChar::isDigit would also accept the digits of other scripts, which the number and code rules
// here do not count.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Returns the index of the first character from i on that is no digit; getting i back means that
// there was none, which callers use as a test.
qsizetype skipDigits(QStringView text, qsizetype i)
{
    while (i < text.size() && isAsciiDigit(text[i]))
        ++i;
    return i;
}

// Uses the same name encoding as QFile, so that both libraries reach the same file.
fs::path toPath(const QString& path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

// GBK order of two texts: the byte order of their GB18030 forms.
int compareGbk(QStringView a, QStringView b)
{
    QStringEncoder encodeA("GB18030");
    QStringEncoder encodeB("GB18030");
    const QByteArray x = encodeA.encode(a);
    const QByteArray y = encodeB.encode(b);
    const int c = x.compare(y);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Two runs of decimal digits by value, however long they are.
int compareDigitRuns(QStringView a, QStringView b)
{
    // Leading zeros go, but one digit stays, so "000" becomes "0". After that the longer run is
    // the larger number, and runs of equal length compare as text: "007" against "12" is 7 against
    // 12. Nothing is converted, so no length can overflow.
    while (a.size() > 1 && a.front() == QLatin1Char('0'))
        a = a.mid(1);
    while (b.size() > 1 && b.front() == QLatin1Char('0'))
        b = b.mid(1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Leading numbers decide first, then the text behind them: "2b" comes before "10a". A segment
// starting with a digit precedes one that does not, an empty one included.
int compareSegments(QStringView a, QStringView b)
{
    const qsizetype digitsA = skipDigits(a, 0);
    const qsizetype digitsB = skipDigits(b, 0);
    if (digitsA > 0 && digitsB > 0) {
        if (const int c = compareDigitRuns(a.left(digitsA), b.left(digitsB)))
            return c;
        return compareGbk(a.mid(digitsA), b.mid(digitsB));
    }
    if (digitsA > 0)
        return -1;
    if (digitsB > 0)
        return 1;
    return compareGbk(a, b);
}

bool isAllDigits(QStringView text)
{
    return !text.isEmpty() && skipDigits(text, 0) == text.size();
}

// The destination keeps its old content until the copy is complete, and each failure after the
// copy removes the side file.
bool copyFileThroughSide(const QString& source, const QString& destination)
{
    const QString side = ClaimedSideFileName(destination);
    if (!QFile::copy(source, side))
        return false;
    // A copy whose size differs from that of the source must not replace the destination.
    if (QFileInfo(side).size() != QFileInfo(source).size()) {
        QFile::remove(side);
        return false;
    }
    std::error_code error;
    // This rename replaces an existing file, which QFile::rename refuses to do.
    fs::rename(toPath(side), toPath(destination), error);
    if (error) {
        QFile::remove(side);
        return false;
    }
    return true;
}

} // namespace

double AdvRoundTo(double value, int digits)
{
    return SafeRoundTo(digits, RoundMode::HalfAwayFromZero, value);
}

std::optional<double> ParseNumberText(const QString& text)
{
    const QStringView t = QStringView(text).trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    const qsizetype intStart = i;
    i = skipDigits(t, i);
    qsizetype mantissaDigits = i - intStart;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        const qsizetype fracStart = ++i;
        i = skipDigits(t, i);
        mantissaDigits += i - fracStart;
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." and "-" do not.
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
            ++i;
        const qsizetype expStart = i;
        i = skipDigits(t, i);
        // An exponent sign without digits, as in "1e" or "1e+", refuses the whole text.
        if (i == expStart)
            return std::nullopt;
    }
    // Anything left over, as in "12a" or "1.2.3", makes the text no number.
    if (i != t.size())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(t, &ok);
    // A well-formed number can still be too large for a double, such as "1e999".
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool CheckNumeric(const QString& text)
{
    return ParseNumberText(text).has_value();
}

bool CheckStringNull(const QString& text, int)
{
    return text.trimmed().isEmpty();
}

// With "." as separator, "1.2" comes before "1.10", and a code comes before its own extensions,
// "1.2" before "1.2.1". A result of 0 does not mean equal texts: "1.02" and "1.2" compare equal.
int CompareCode(const QString& a, const QString& b, QChar separator)
{
    const QList<QStringView> left = QStringView(a).split(separator);
    const QList<QStringView> right = QStringView(b).split(separator);
    const qsizetype common = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (const int c = compareSegments(left[i], right[i]))
            return c;
    }
    if (left.size() == right.size())
        return 0;
    return left.size() < right.size() ? -1 : 1;
}

QString ConvertDigitCode(const QString& code, int width, QChar separator)
{
    if (code.isEmpty())
        return {};
    QStringList segments = code.split(separator);
    for (QString& segment : segments) {
        // Pads only segments made wholly of digits and never shortens one: with width 3 and ".",
        // "1.12.a" becomes "001.012.a".
        if (isAllDigits(segment) && segment.size() < width)
            segment.prepend(QString(width - segment.size(), QLatin1Char('0')));
    }
    return segments.join(separator);
}

QString GetPrefixOfCode(const QString& code, QChar separator)
{
    const qsizetype last = code.lastIndexOf(separator);
    // A code of one segment has no prefix and gives an empty text.
    return last < 0 ? QString() : code.left(last);
}

QString GetLastSetmentOfCode(const QString& code, QChar separator)
{
    // Without a separator lastIndexOf gives -1, so mid starts at 0 and returns the whole code.
    return code.mid(code.lastIndexOf(separator) + 1);
}

bool CopyFileOrFolder(const QString& source, const QString& destination)
{
    const QFileInfo from(source);
    if (!from.exists())
        return false;
    if (from.isDir()) {
        std::error_code error;
        // The error code is tested and not the return value, which is also false when the folder
        // already exists.
        fs::create_directories(toPath(destination), error);
        if (error)
            return false;
        // The contents go straight into the destination and merge with what is there; files of the
        // same name are overwritten. An error part way leaves what was already copied.
        fs::copy(toPath(source), toPath(destination),
            fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
        return !error;
    }
    const QFileInfo to(destination);
    // Canonical paths resolve links, so a file reached by two names is recognised and left alone.
    if (to.exists() && from.canonicalFilePath() == to.canonicalFilePath())
        return true;
    if (to.isDir())
        return false;
    return copyFileThroughSide(source, destination);
}

bool CreateDirectoryInDeep(const QString& path)
{
    return !path.isEmpty() && QDir().mkpath(path);
}

bool DeleteFileOrFolder(const QString& path, int)
{
    if (path.isEmpty())
        return false;
    // A symbolic link is removed itself, not what it points to. A path that does not exist counts
    // as deleted.
    std::error_code error;
    fs::remove_all(toPath(path), error);
    return !error && !fs::exists(fs::symlink_status(toPath(path), error));
}

QString ExtractSimpleFileName(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString name = path.mid(slash + 1);
    // The dot is looked for after the folders are cut off, so a dot in a folder name has no
    // effect. Only the last extension goes: "a.b/plan.v2.txt" gives "plan.v2".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

// Answers only for the running program, with the version built into it; another executable's path
// gives an empty text.
QString GetExeFileVersion(const QString& executablePath)
{
    const QString running = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (executablePath.isEmpty() || QFileInfo(executablePath).canonicalFilePath() != running)
        return {};
    return QStringLiteral(QM_APP_VERSION);
}

QStringList FilterFiles(const QString& folder, const QString& extension)
{
    QString suffix = extension;
    // Accepts "*.txt", ".txt" and "txt" alike. The comparison below uses the part after the last
    // dot, so "tar.gz" would match no file.
    while (suffix.startsWith(QLatin1Char('*')) || suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    QStringList names;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& file : files) {
        if (file.suffix().compare(suffix, Qt::CaseInsensitive) == 0)
            names << file.fileName();
    }
    return names;
}

bool CheckFileNameLegal(const QString& name)
{
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // Includes characters that only Windows forbids, so an accepted name contains none that either
    // system refuses.
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    return std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 32 || forbidden.contains(c); });
}

int VarToIntDef(const QVariant& value, int defaultValue)
{
    if (!value.isValid() || value.isNull())
        return defaultValue;
    // A value that cannot be converted, such as the text "abc", gives the default and not the 0
    // that toInt returns.
    bool ok = false;
    const int result = value.toInt(&ok);
    return ok ? result : defaultValue;
}
