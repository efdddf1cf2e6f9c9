/*
 * Exercises the general helper functions of the project: message boxes, progress steps, file
 * pickers, list and password text, version comparison, JSON text and adapter addresses. A test
 * that would open a dialog first creates a ScriptedInteraction, queues the answers in the order
 * the calls will use them, runs the helpers and then reads back what was recorded. Tests that need
 * folders on disk work inside a TempProgramFolder. The text helpers are mostly driven by tables of
 * input and expected result, where SCOPED_TRACE names the row that failed.
 */
#include "project/util/CommonUtils.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using Kind = IUserInteraction::Kind;

TEST(CommonUtils, MessageBoxesCarryTheirTitles)
{
    ScriptedInteraction ui;
    // The answers go in order to the two ShowQuestion and the two ShowConfirm calls: q1 gets true,
    // q2 false, c1 false, c2 true. ShowError takes none of them and returns true by itself, so
    // inserting another asking call here would shift the answers that follow.
    ui.answerQuestions({ true, false, false, true });
    ShowWarning(QStringLiteral("w"));
    EXPECT_TRUE(ShowError(QStringLiteral("e")));
    EXPECT_TRUE(ShowQuestion(QStringLiteral("q1")));
    EXPECT_FALSE(ShowQuestion(QStringLiteral("q2")));
    EXPECT_FALSE(ShowConfirm(QStringLiteral("c1")));
    EXPECT_TRUE(ShowConfirm(QStringLiteral("c2")));
    ShowInfo(QStringLiteral("i"));
    ShowWarningDlg(QStringLiteral("wd"));

    // One row for each call above, in call order. Questions and confirmations share a title and
    // differ only in kind, while ShowWarning and ShowWarningDlg leave the same kind and title.
    const std::tuple<Kind, const char*, const char*> expected[] = {
        { Kind::Warning, "警告", "w" },
        { Kind::Error, "错误", "e" },
        { Kind::Question, "询问", "q1" },
        { Kind::Question, "询问", "q2" },
        { Kind::Confirm, "询问", "c1" },
        { Kind::Confirm, "询问", "c2" },
        { Kind::Info, "提示", "i" },
        { Kind::Warning, "警告", "wd" },
    };
    // This must be an ASSERT: with fewer messages than rows, the loop below would index past the
    // end of the list.
    ASSERT_EQ(ui.messages().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const auto& [kind, title, text] = expected[i];
        EXPECT_EQ(ui.messages()[qsizetype(i)].kind, kind);
        EXPECT_EQ(ui.messages()[qsizetype(i)].title, QString::fromUtf8(title));
        EXPECT_EQ(ui.messages()[qsizetype(i)].text, QString::fromUtf8(text));
    }
}

TEST(CommonUtils, WarningMessageBoxButtonsAndRejectWithError)
{
    ScriptedInteraction ui;
    // Two answers serve three calls. The OkCancel box takes false, the YesNo box takes true, and
    // the box without a button argument just warns and returns true.
    ui.answerQuestions({ false, true });
    EXPECT_FALSE(WarningMessageBox(QStringLiteral("a"), QStringLiteral("系统提示"), MessageButtons::OkCancel));
    EXPECT_TRUE(WarningMessageBox(QStringLiteral("b"), QStringLiteral("系统提示"), MessageButtons::YesNo));
    EXPECT_TRUE(WarningMessageBox(QStringLiteral("c"), QStringLiteral("系统提示")));
    ASSERT_EQ(ui.messages().size(), 3);
    // The button set decides the recorded kind: OkCancel arrives as Question, YesNo as Confirm,
    // and the default as a plain Warning that still carries the caller's title.
    EXPECT_EQ(ui.messages()[0].kind, Kind::Question);
    EXPECT_EQ(ui.messages()[1].kind, Kind::Confirm);
    EXPECT_EQ(ui.messages()[2].kind, Kind::Warning);
    EXPECT_EQ(ui.messages()[2].title, QStringLiteral("系统提示"));

    // Without clearing, the three earlier messages would still be counted and the size check of 1
    // below would fail.
    ui.clear();
    bool allow = true;
    // The flag is passed by reference: the call turns it from true to false and shows the text as
    // an error, so a caller can veto a change in one statement.
    RejectWithError(allow, QStringLiteral("不可修改"));
    EXPECT_FALSE(allow);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0].kind, Kind::Error);
    EXPECT_EQ(ui.messages()[0].title, QStringLiteral("错误"));
    EXPECT_EQ(ui.messages()[0].text, QStringLiteral("不可修改"));
}

TEST(CommonUtils, ProgressGoesThroughTheSeam)
{
    ScriptedInteraction ui;
    ShowProgressHint(QStringLiteral("检查到有需要计算的清单，请稍候..."), 0, QString(), 0);
    UpdateProgressPro(QStringLiteral("step"), 3, 2, 2);
    CloseProgressHint();
    ShowProgress(5, QStringLiteral("正在打开项目"));
    SetMainProgress(200, QString());
    // Hint steps and status steps share one list in call order, so index 3 is ShowProgress and
    // index 4 is SetMainProgress.
    ASSERT_EQ(ui.progress().size(), 5);
    EXPECT_EQ(ui.progress()[0].what, QStringLiteral("show"));
    EXPECT_EQ(ui.progress()[0].text, QStringLiteral("检查到有需要计算的清单，请稍候..."));
    EXPECT_EQ(ui.progress()[1].what, QStringLiteral("update"));
    EXPECT_EQ(ui.progress()[1].value, 3);
    EXPECT_EQ(ui.progress()[2].what, QStringLiteral("close"));
    EXPECT_EQ(ui.progress()[3].what, QStringLiteral("status"));
    EXPECT_EQ(ui.progress()[3].value, 5);
    EXPECT_EQ(ui.progress()[3].text, QStringLiteral("正在打开项目"));
    EXPECT_EQ(ui.progress()[4].value, 200);
}

TEST(CommonUtils, FileFilters)
{
    // The extension may come with or without its dot and gives the same filter; an empty one
    // stands for all files.
    EXPECT_EQ(MakeFileFilter(QStringLiteral("xls")), QStringLiteral("(*.xls)|*.xls"));
    EXPECT_EQ(MakeFileFilter(QStringLiteral(".xls")), QStringLiteral("(*.xls)|*.xls"));
    EXPECT_EQ(MakeFileFilter(QString()), QStringLiteral("所有文件(*.*)|*.*"));
}

TEST(CommonUtils, PickersAnswerOrCancel)
{
    ScriptedInteraction ui;
    QString name = QStringLiteral("preset");
    // Each queued answer serves the next picker call, and nullopt plays the user cancelling. The
    // picker then returns false and must leave the caller's variable as it was.
    ui.answerPicker(std::nullopt);
    EXPECT_FALSE(SelectOpenFile(name, QStringLiteral("srt")));
    EXPECT_EQ(name, QStringLiteral("preset"));
    ui.answerPicker(QStringLiteral("/x/a.srt"));
    EXPECT_TRUE(SelectOpenFile(name, QStringLiteral("srt")));
    EXPECT_EQ(name, QStringLiteral("/x/a.srt"));

    QStringList names { QStringLiteral("old") };
    // Several picked files travel as one text joined by semicolons. The result replaces the list,
    // so the earlier entry "old" is gone afterwards.
    ui.answerPicker(QStringLiteral("/x/a.xls;/x/b.xls"));
    EXPECT_TRUE(SelectOpenFiles(names, QStringLiteral("xls")));
    EXPECT_EQ(names, (QStringList { QStringLiteral("/x/a.xls"), QStringLiteral("/x/b.xls") }));

    ui.answerPicker(QStringLiteral("/x/out.srt"));
    EXPECT_TRUE(SelectSaveFile(name, QStringLiteral(".srt")));
    EXPECT_EQ(name, QStringLiteral("/x/out.srt"));

    ui.answerPicker(QStringLiteral("/x/in.xlsx"));
    EXPECT_TRUE(SelectExcelFile(name));
    EXPECT_EQ(name, QStringLiteral("/x/in.xlsx"));
}

TEST(CommonUtils, SaveExcelFileGetsItsExtension)
{
    ScriptedInteraction ui;
    const std::pair<const char*, const char*> cases[] = {
        { "/x/book", "/x/book.xls" },
        { "/x/book.xls", "/x/book.xls" },
        { "/x/book.XLSX", "/x/book.XLSX" },
        { "/x/book.txt", "/x/book.txt.xls" },
    };
    // An unrelated extension is kept and an Excel one is added behind it, as in the book.txt row.
    // An Excel extension already present is recognised whatever its case and keeps its spelling.
    for (const auto& [chosen, expected] : cases) {
        SCOPED_TRACE(chosen);
        QString name;
        ui.answerPicker(QString::fromUtf8(chosen));
        EXPECT_TRUE(SelectSaveExcelFile(name));
        EXPECT_EQ(name, QString::fromUtf8(expected));
    }
}

TEST(CommonUtils, SelectFolderStartsAtAnExistingFolderAndEndsWithSlash)
{
    TempProgramFolder home;
    ScriptedInteraction ui;
    QDir().mkpath(GetExePath() + QStringLiteral("Data"));
    QString folder = QStringLiteral("Data");
    // The scripted answer has no final slash but the result has one, so callers can append a file
    // name directly. The cancelled call further down must keep that form too.
    ui.answerPicker(QStringLiteral("/chosen/place"));
    EXPECT_TRUE(SelectFolder(folder, QStringLiteral("选择文件夹")));
    EXPECT_EQ(folder, QStringLiteral("/chosen/place/"));
    ui.answerPicker(std::nullopt);
    EXPECT_FALSE(SelectFolder(folder, QStringLiteral("选择文件夹")));
    EXPECT_EQ(folder, QStringLiteral("/chosen/place/"));
}

TEST(CommonUtils, DelimitedTextReadsAsTheProgramAlwaysHas)
{
    // Semicolons and blanks both separate items, and blanks around an item vanish. Two semicolons
    // in a row or one at the end produce an empty item, yet an empty text gives no items at all.
    // Quotes protect separators, and a doubled quote inside them stands for one quote.
    const std::pair<const char*, QStringList> cases[] = {
        { "A;B", { QStringLiteral("A"), QStringLiteral("B") } },
        { "a;;b", { QStringLiteral("a"), QString(), QStringLiteral("b") } },
        { "a;", { QStringLiteral("a"), QString() } },
        { "a b;c", { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") } },
        { "  a ; b  ", { QStringLiteral("a"), QStringLiteral("b") } },
        { "\"a b\";\"c;d\";\"e\"\"f\"", { QStringLiteral("a b"), QStringLiteral("c;d"), QStringLiteral("e\"f") } },
        { "", {} },
    };
    for (const auto& [text, items] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(SplitDelimitedText(QString::fromUtf8(text)), items);
    }
    const QStringList items { QStringLiteral("a b"), QStringLiteral("c;d"), QStringLiteral("e\"f"),
        QStringLiteral("g") };
    // Joining quotes just the items that hold a blank, a semicolon or a quote, so g stays bare.
    // That quoting is what lets the split on the next line return the same list.
    EXPECT_EQ(JoinDelimitedText(items), QStringLiteral("\"a b\";\"c;d\";\"e\"\"f\";g"));
    EXPECT_EQ(SplitDelimitedText(JoinDelimitedText(items)), items);
    // A NUL character ends the text: the ;c behind it is dropped, not read as a third item.
    EXPECT_EQ(SplitDelimitedText(QStringLiteral("a;b") + QChar(u'\0') + QStringLiteral(";c")),
        (QStringList { QStringLiteral("a"), QStringLiteral("b") }));
}

TEST(CommonUtils, PasswordTextAndNumericKeys)
{
    // An empty password is accepted. Otherwise the rows put the limits at 6 and 16 characters:
    // five fail and six pass, sixteen pass and seventeen fail. The last row has six characters and
    // fails because they are not ASCII letters or digits.
    const std::pair<const char*, bool> passwords[] = {
        { "", true },
        { "abcde", false },
        { "abcdef", true },
        { "abcde!", false },
        { "Abc123XYZ", true },
        { "a234567890123456", true },
        { "a2345678901234567", false },
        { "密码密码密码", false },
    };
    for (const auto& [text, valid] : passwords) {
        SCOPED_TRACE(text);
        EXPECT_EQ(IsValidPasswordText(QString::fromUtf8(text)), valid);
    }
    // A kept key returns true and stays unchanged. The code is printed as a number on failure
    // because some of these characters are not printable.
    for (const char16_t kept : { u'0', u'9', u'.', u'+', u'-', char16_t(8), char16_t(13), char16_t(37) }) {
        QChar key(kept);
        EXPECT_TRUE(FilterNumericKey(key)) << unsigned(kept);
        EXPECT_EQ(key, QChar(kept));
    }
    // A dropped key returns false and is also set to NUL through the reference, so a caller that
    // ignores the return value still gets no character.
    for (const char16_t dropped : { u'a', u'*', u',', u' ', u'中' }) {
        QChar key(dropped);
        EXPECT_FALSE(FilterNumericKey(key)) << unsigned(dropped);
        EXPECT_EQ(key, QChar(u'\0'));
    }
}

TEST(CommonUtils, MergeLists)
{
    // Duplicates are found without regard to case and the first spelling wins: b is dropped
    // because B is there, then C is appended.
    EXPECT_EQ(MergeSemicolonList(QStringLiteral("A;B"), QStringLiteral("b;C")), QStringLiteral("A;B;C"));
    EXPECT_EQ(MergeSemicolonList(QString(), QStringLiteral("x;y")), QStringLiteral("x;y"));

    QString codes = QStringLiteral("BG-1;BG-2");
    QString quantities = QStringLiteral("1.5;2");
    // Both lists are changed in place and belong together by position. bg-2 matches BG-2, so its
    // quantity becomes 2 + 0.25 = 2.25; BG-3 is new and is appended to both lists with 4.
    MergeCodeQuantityLists(codes, quantities, QStringLiteral("bg-2;BG-3"), QStringLiteral("0.25;4"));
    EXPECT_EQ(codes, QStringLiteral("BG-1;BG-2;BG-3"));
    EXPECT_EQ(quantities, QStringLiteral("1.5;2.25;4"));

    MergeCodeQuantityLists(codes, quantities, QStringLiteral("BG-1"), QStringLiteral("x"));
    EXPECT_EQ(quantities, QStringLiteral("1.5;2.25;4")) << "a text that is no number adds 0";
    // The lists still hold the result of the earlier merges, so this adds 0.1 to 1.5. The sum must
    // be written as 1.6, without stray digits from binary fractions.
    MergeCodeQuantityLists(codes, quantities, QStringLiteral("BG-1"), QStringLiteral("0.1"));
    EXPECT_EQ(quantities, QStringLiteral("1.6;2.25;4"));
}

TEST(CommonUtils, LineBreaksAndChineseNumbers)
{
    // The literal holds the backslash sequences as plain characters. The pair of them becomes a
    // single line feed, and the outer blanks are trimmed.
    EXPECT_EQ(UnescapeLineBreaks(QStringLiteral("  a\\r\\nb ")), QStringLiteral("a\nb"));
    // Zero gives an empty text, and ten to nineteen start without a leading 一. A missing tens
    // place is not marked, so 105 reads 一百五, and 110 ends in a bare 十.
    const std::pair<int, const char*> cases[] = {
        { 0, "" },
        { 1, "一" },
        { 10, "十" },
        { 15, "十五" },
        { 20, "二十" },
        { 21, "二十一" },
        { 100, "一百" },
        { 105, "一百五" },
        { 110, "一百十" },
        { 111, "一百十一" },
        { 999, "九百九十九" },
        { 200, "二百" },
    };
    for (const auto& [n, text] : cases) {
        SCOPED_TRACE(n);
        EXPECT_EQ(IntToChineseNumber(n), QString::fromUtf8(text));
    }
    // The second argument is the power of ten that picks the unit, 3 for 千 and 4 for 万. A zero
    // digit yields nothing, not even its unit.
    EXPECT_EQ(ChineseDigitWithUnit(3, 3), QStringLiteral("三千"));
    EXPECT_EQ(ChineseDigitWithUnit(2, 4), QStringLiteral("二万"));
    EXPECT_EQ(ChineseDigitWithUnit(0, 2), QString());
}

TEST(CommonUtils, AppVersion)
{
    // The argument is the number of version parts wanted, from 1 to 4; anything outside, such as 0
    // or 5, gives an empty text. The version itself is written out here, so these rows change
    // along with it.
    EXPECT_EQ(GetAppVersion(1), QStringLiteral("1"));
    EXPECT_EQ(GetAppVersion(2), QStringLiteral("1.0"));
    EXPECT_EQ(GetAppVersion(3), QStringLiteral("1.0.1"));
    EXPECT_EQ(GetAppVersion(4), QStringLiteral("1.0.1.23"));
    EXPECT_EQ(GetAppVersion(0), QString());
    EXPECT_EQ(GetAppVersion(5), QString());
}

TEST(CommonUtils, CompareVersion)
{
    struct Case {
        const char* a;
        const char* b;
        int count;
        int expected;
    };
    // Parts compare as numbers: 2 is below 10, though as text it would sort after it. An empty
    // version counts as 0.0.0.0. With a count of 3 the difference between 23 and 5 is not seen, so
    // the result is 0.
    const Case cases[] = {
        { "1.0.1.23", "1.0.0.0", 4, 3 },
        { "", "0.0.0.0", 4, 0 },
        { "1.0.1.23", "1.0.1.5", 4, 4 },
        { "1.0.1.23", "1.0.1.5", 3, 0 },
        { "2.0.0.0", "10.0.0.0", 4, -1 },
        { "1.0.1.23", "1.0.1.23", 4, 0 },
    };
    ScriptedInteraction ui;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(CompareVersion(QString::fromUtf8(c.a), QString::fromUtf8(c.b), c.count), c.expected);
    }
    EXPECT_TRUE(ui.messages().isEmpty());

    // A missing part, a letter, a negative number and an empty part are each refused with one
    // warning. The result -10 cannot be mistaken for a part position, which goes no further than 4
    // either way.
    for (const char* bad : { "1.0.1", "1.0.0.X", "1.0.0.-1", "1..0.0" }) {
        SCOPED_TRACE(bad);
        ui.clear();
        EXPECT_EQ(CompareVersion(QString::fromUtf8(bad), QStringLiteral("1.0.0.0"), 4), -10);
        ASSERT_EQ(ui.messages().size(), 1);
        EXPECT_EQ(ui.messages()[0].text, QStringLiteral("无法比较文件版本！"));
        EXPECT_EQ(ui.messages()[0].title, QStringLiteral("警告"));
    }
}

TEST(CommonUtils, EscapeJsonTextKeepsTheFullWidthMapping)
{
    EXPECT_EQ(EscapeJsonText(QStringLiteral("  a:{1} ")), QStringLiteral("a：｛1｝"));
    // Quotes, brackets, commas and the percent sign are swapped for other characters, not escaped
    // with backslashes. The percent sign becomes ♂, which UnescapeJsonText turns back below.
    EXPECT_EQ(EscapeJsonText(QStringLiteral("x,\"y\"[z]%")), QStringLiteral("x，＂y＂【z】♂"));
    // The way back also removes written-out line breaks and trims the ends, so it is not an exact
    // inverse of EscapeJsonText.
    EXPECT_EQ(UnescapeJsonText(QStringLiteral(" 50♂\\r\\n意见\\r\\n ")), QStringLiteral("50%意见"));

    // What goes into JSON goes through the JSON writer, which escapes what
    // the mapping leaves alone (backslashes, control characters).
    const QString opinion = EscapeJsonText(QStringLiteral("路径 C:\\temp\t\"同意\"\u0001"));
    QJsonObject object;
    object.insert(QStringLiteral("opinion"), opinion);
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    QJsonParseError error;
    const QJsonDocument back = QJsonDocument::fromJson(json, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(back.object().value(QStringLiteral("opinion")).toString(), opinion);
}

TEST(CommonUtils, MacAddressesFromTheAdapterFolder)
{
    TempProgramFolder dir;
    // Builds one adapter folder in the layout Linux uses for network devices: a small file for
    // each property, its value followed by a line feed that the reader has to strip.
    auto adapter = [&](const char* name, const char* address, int index, int type) {
        const QString base = dir.filePath(QString::fromUtf8(name)) + QLatin1Char('/');
        QDir().mkpath(base);
        for (const auto& [file, value] : { std::pair { "address", QByteArray(address) },
                 std::pair { "ifindex", QByteArray::number(index) }, std::pair { "type", QByteArray::number(type) } }) {
            QFile f(base + QString::fromUtf8(file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(value + '\n');
        }
    };
    // The adapters are created out of order on purpose of the check: eth0 has index 2 and wlan0
    // index 3, so eth0 must come first. Both lo and dummy0 have a zero address and are left out,
    // dummy0 despite sharing its type with the real ones. Addresses come back in upper case
    // without colons.
    adapter("lo", "00:00:00:00:00:00", 1, 772);
    adapter("wlan0", "a4:5e:60:01:02:0f", 3, 1);
    adapter("eth0", "08:00:27:ab:cd:ef", 2, 1);
    adapter("dummy0", "00:00:00:00:00:00", 4, 1);
    EXPECT_EQ(
        ReadMacAddresses(dir.path()), (QStringList { QStringLiteral("080027ABCDEF"), QStringLiteral("A45E6001020F") }));
    EXPECT_TRUE(ReadMacAddresses(dir.filePath(QStringLiteral("missing"))).isEmpty());
    // This runs against the adapters of the machine itself. If it has none, value(0) gives an
    // empty string, so the comparison does not depend on the hardware.
    EXPECT_EQ(GetMacAddress(), GetMacAddressList().value(0));
}
