/*
 * Follows payment items from text to data: one line is split into fields, the fields become an
 * item, and a whole file becomes a list of items. The early tests use lines written in place, the
 * later ones write small files into a temporary folder, and the last one reads the item file from
 * the data folder, so it guards the data as much as the reader. Short or nameless lines are
 * skipped quietly, whereas a missing file raises EDealPaymentFile.
 */
#include "project/util/DealPaymentText.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// The macro must expand to a string literal, because it is joined to the file name at compile
// time.
const QString shippedItems = QStringLiteral(QM_DATA_SOURCE_DIR "/DealPayment.txt");

QStringList list(std::initializer_list<const char*> texts)
{
    QStringList result;
    for (const char* text : texts)
        result << QString::fromUtf8(text);
    return result;
}

// ASSERT_TRUE leaves just this helper when opening fails; the calling test goes on. The file is
// closed when the QFile goes out of scope, so the bytes are on disk before the test reads them.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(DealPaymentText, SplitsLinesAtDelimitersBlanksAndQuotes)
{
    // Blanks and control characters separate fields just as semicolons do. A quote opens a quoted
    // field only at the start of a field: ab"c keeps its quote, while "ab"cd ends the field at the
    // closing quote and starts another. An unclosed quote runs to the end of the line. A final
    // semicolon adds an empty field, but not when a blank follows it.
    const struct {
        // One row is written as two adjacent literals because a hex escape swallows the hex digits
        // after it, and d is one.
        const char* line;
        QStringList fields;
    } cases[] = {
        { "a;0;1;htj*0.3;kgyfk;bqwc*2;true", list({ "a", "0", "1", "htj*0.3", "kgyfk", "bqwc*2", "true" }) },
        { "开工 预付款;0", list({ "开工", "预付款", "0" }) },
        { "a\tb;c\x01"
          "d",
            list({ "a", "b", "c", "d" }) },
        { "   a  ;  b  ", list({ "a", "b" }) },
        { "\"开工 预付款;一\";0", list({ "开工 预付款;一", "0" }) },
        { "\"say \"\"hi\"\"\";x", list({ "say \"hi\"", "x" }) },
        { "\"\";x", list({ "", "x" }) },
        { "\"ab\"cd;e", list({ "ab", "cd", "e" }) },
        { "ab\"c;d", list({ "ab\"c", "d" }) },
        { "\"abc", list({ "abc" }) },
        { "a;;c", list({ "a", "", "c" }) },
        { ";a", list({ "", "a" }) },
        { "a;", list({ "a", "" }) },
        { "a; ", list({ "a" }) },
        { "开工　预付款;1", list({ "开工　预付款", "1" }) }, // an ideographic space is no blank
        { "", {} },
        { "  \t ", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(splitDealPaymentLine(QString::fromUtf8(c.line)), c.fields);
    }
}

TEST(DealPaymentText, TurnsFieldsIntoAnItem)
{
    const auto recovery
        = parseDealPaymentLine(QStringLiteral("扣回开工预付款;0;1;htj*0.3;kgyfk;bqwc*kgyfk*2/htj;true"));
    ASSERT_TRUE(recovery);
    EXPECT_EQ(recovery->name, QStringLiteral("扣回开工预付款"));
    EXPECT_EQ(recovery->calcType, 0);
    EXPECT_TRUE(recovery->isMinus);
    // Each limit field fills one of two members. htj*0.3 is not a number, so it lands in sFormula
    // and startedPrice stays empty; the range limit works the same way.
    EXPECT_EQ(recovery->startedPrice, std::nullopt);
    EXPECT_EQ(recovery->sFormula, QStringLiteral("htj*0.3"));
    EXPECT_EQ(recovery->rangePrice, std::nullopt);
    EXPECT_EQ(recovery->rFormula, QStringLiteral("kgyfk"));
    EXPECT_EQ(recovery->formula, QStringLiteral("bqwc*kgyfk*2/htj"));
    EXPECT_FALSE(recovery->lockedFormula);
    EXPECT_TRUE(recovery->preDefined);

    // Here both limits are numbers, so the prices are set, -2.5e3 as -2500, and sFormula stays
    // empty. Fields after the seventh are ignored.
    const auto numbers = parseDealPaymentLine(QStringLiteral("违约金;3;1;1000;-2.5e3;BQWC;1;ignored;too"));
    ASSERT_TRUE(numbers);
    EXPECT_EQ(numbers->calcType, 3);
    EXPECT_EQ(numbers->startedPrice, 1000.0);
    EXPECT_TRUE(numbers->sFormula.isEmpty());
    EXPECT_EQ(numbers->rangePrice, -2500.0);
    // A formula that is just BQWC locks the item, whatever its case. The longer formula of the
    // first item merely contains bqwc and stays unlocked.
    EXPECT_TRUE(numbers->lockedFormula);
    EXPECT_TRUE(numbers->preDefined);
}

TEST(DealPaymentText, ReadsKindFlagsAndBooleansLeniently)
{
    // A kind that is no whole number, such as a, 2.5 or an empty field, becomes 0, while -1 is
    // taken as it stands. The minus flag needs exactly 1, so 2, 01 and true do not set it. The
    // last field accepts true in any case or a number other than zero; yes counts as false.
    const struct {
        const char* line;
        int calcType;
        bool isMinus;
        bool preDefined;
    } cases[] = {
        { "x;1;1;0;0;;TRUE", 1, true, true },
        { "x;a;2;0;0;;False", 0, false, false },
        { "x;2.5;01;0;0;;0", 0, false, false },
        { "x;-1;true;0;0;;2.5", -1, false, true },
        { "x;;;0;0;;yes", 0, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto item = parseDealPaymentLine(QString::fromUtf8(c.line));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->calcType, c.calcType);
        EXPECT_EQ(item->isMinus, c.isMinus);
        EXPECT_EQ(item->preDefined, c.preDefined);
    }
}

TEST(DealPaymentText, IgnoresShortAndNamelessLines)
{
    // An item needs seven fields and a name. The first line has six; the last also has six,
    // because its quoted name stays one field despite the blank. A quoted empty name is as good as
    // none.
    for (const char* line :
        { "a;0;0;0;0;bqwc", "", "   ", ";0;0;0;0;;true", "\"\";0;0;0;0;;true", "\"开工 预付款\";0;0;0;0;true" }) {
        SCOPED_TRACE(line);
        EXPECT_EQ(parseDealPaymentLine(QString::fromUtf8(line)), std::nullopt);
    }
}

TEST(DealPaymentText, UnquotedBlankInANameShiftsTheFields)
{
    // Six fields once the name is whole, seven once the blank has split it.
    const auto item = parseDealPaymentLine(QStringLiteral("开工 预付款;0;0;0;0;true"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->name, QStringLiteral("开工"));
    // The second half of the name has moved into the kind field and, being no number, reads as 0.
    // The later fields move along by one, so the sixth is now a 0 and becomes the formula.
    EXPECT_EQ(item->calcType, 0);
    EXPECT_EQ(item->formula, QStringLiteral("0"));
    EXPECT_TRUE(item->preDefined);
}

TEST(DealPaymentText, ReadsUtf8AndGbkFilesWithAnyLineEnd)
{
    // The text mixes CRLF, LF and a lone CR, with a blank line and a two-field line between the
    // items.
    const QTemporaryDir dir;
    const QString text = QStringLiteral(
        "\"开工 预付款\";0;0;0;kgyfk;kgyfk;true\r\n\r\n短行;0\n违约金;0;1;0;0;;false\r扣回;0;1;0;0;;true");
    const QString utf8 = dir.filePath(QStringLiteral("utf8.txt"));
    // The byte order mark must not stick to the first line, or the opening quote would no longer
    // start the field and the name would split at its blank.
    writeFile(utf8, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    QStringEncoder gbk("GB18030");
    const QString gbkPath = dir.filePath(QStringLiteral("gbk.txt"));
    // Nothing in this file announces its encoding, so the reader has to work it out from the
    // bytes.
    writeFile(gbkPath, gbk.encode(text));

    for (const QString& path : { utf8, gbkPath }) {
        SCOPED_TRACE(path.toStdString());
        const auto items = readDealPaymentFile(path);
        ASSERT_EQ(items.size(), 3u) << "a lone CR ends a line too";
        EXPECT_EQ(items[0].name, QStringLiteral("开工 预付款"));
        EXPECT_EQ(items[0].formula, QStringLiteral("kgyfk"));
        EXPECT_EQ(items[1].name, QStringLiteral("违约金"));
        EXPECT_TRUE(items[1].isMinus);
        EXPECT_FALSE(items[1].preDefined);
        EXPECT_EQ(items[2].name, QStringLiteral("扣回"));
    }
}

TEST(DealPaymentText, MissingFileIsAnError)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DealPayment.txt"));
    try {
        readDealPaymentFile(path);
        // Reached only if no exception came. An exception of another type is not caught here and
        // fails the test as well.
        ADD_FAILURE() << "read a missing file";
    } catch (const EDealPaymentFile& e) {
        EXPECT_TRUE(e.userMessage().contains(path));
    }
}

TEST(DealPaymentText, PathIsBesideTheProgram)
{
    EXPECT_TRUE(dealPaymentTxtPath().endsWith(QStringLiteral("/DealPayment.txt")));
    EXPECT_TRUE(dealPaymentTxtPath().startsWith(qEnvironmentVariable("QUMETRA_HOME")));
}

// The shipped items must be usable as they stand: one result item, the
// completed amount first with its locked formula, and every formula typeable
// into the cell it belongs to.
TEST(DealPaymentText, ShippedItemsAreWellFormed)
{
    const auto items = readDealPaymentFile(shippedItems);
    // Must stop the test when it fails, since front() and back() on an empty list are undefined.
    ASSERT_GE(items.size(), 2u);

    EXPECT_EQ(items.front().name, QStringLiteral("本期完成清单金额"));
    EXPECT_EQ(items.front().formula, QStringLiteral("bqwc"));
    EXPECT_TRUE(items.front().lockedFormula);
    // The result item, kind 1, has to come last; the count at the end makes sure it is the only
    // one.
    EXPECT_EQ(items.back().calcType, 1);
    int resultItems = 0;
    QStringList names;
    for (const DealPaymentDefault& item : items) {
        SCOPED_TRACE(item.name.toStdString());
        resultItems += item.calcType == 1;
        EXPECT_FALSE(names.contains(item.name));
        names << item.name;
        EXPECT_TRUE(item.calcType == 0 || item.calcType == 1);

        // The characters the amount cells accept, and the variables they know.
        static const QString amountChars = QStringLiteral("0123456789%()*+-./=[]^{}bcfghjklqtwy");
        // The letters b, q and w are missing here compared with the amount cells, so a limit
        // cannot refer to bqwc. Both sets are lower case, so an upper-case formula in the file
        // fails as well.
        static const QString limitChars = QStringLiteral("0123456789%()*+-./=[]^{}cfghjklty");
        for (QChar ch : item.formula)
            EXPECT_TRUE(amountChars.contains(ch)) << "formula character " << QString(ch).toStdString();
        for (const QString& limit : { item.sFormula, item.rFormula }) {
            for (QChar ch : limit)
                EXPECT_TRUE(limitChars.contains(ch)) << "limit character " << QString(ch).toStdString();
            EXPECT_FALSE(limit.contains(QStringLiteral("bqwc")));
        }
        // The blanks keep letters of neighbouring formulas from joining into a false variable
        // name.
        QString rest = item.formula + QLatin1Char(' ') + item.sFormula + QLatin1Char(' ') + item.rFormula;
        // The order matters: ybbqwc has to be removed before bqwc, otherwise taking bqwc out of it
        // would leave yb behind and report an unknown variable.
        for (const char* variable : { "htj", "kgyfk", "clyfk", "ybbqwc", "bqwc" })
            rest.remove(QString::fromLatin1(variable));
        for (QChar ch : rest)
            EXPECT_FALSE(ch.isLetter()) << "unknown variable in " << item.formula.toStdString();
    }
    EXPECT_EQ(resultItems, 1);
}
