/*
 * Checks that options are read from an ini file with the right defaults and that writing them back
 * disturbs nothing else in the file. TConfigInfo holds the typed values and TIniFile the lines
 * beneath them. Changes made through Values() reach the file when the config is destroyed, whereas
 * choosing a library writes at once, so the tests keep the config in an inner block and read the
 * file after it. Comparisons are made on whole files in bytes, since encoding, line ends, spacing
 * and key spelling must all survive.
 */
#include "project/options/TConfigInfo.h"
#include "project/options/TIniFile.h"
#include "project/util/AppPaths.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestFiles.h"

#include <QFileInfo>
#include <QStringEncoder>
#include <gtest/gtest.h>

#include <functional>

namespace
{

// An options file as a user keeps it: comments, blank lines, keys in any
// letter case, booleans as 1/0, paths with backslashes, sections the options
// do not own, and Windows line ends.
const char kHandWritten[] = "; 计量支付 选项\r\n"
                            "[Other]\r\n"
                            "IsLog=0\r\n"
                            "\r\n"
                            "[options]\r\n"
                            "CompanyName=某某路桥工程有限公司\r\n"
                            "autosave=0\r\n"
                            "AutoSaveInterval = 30\r\n"
                            "OverRangeType=2\r\n"
                            "OverRangePercent=110\r\n"
                            "ExcelWithMis=1\r\n"
                            "GatherZJJLSelect=1\r\n"
                            "\r\n"
                            "[Paths]\r\n"
                            "Output=D:\\导出\\文件\\\r\n"
                            "AuditPath=上报批复\\\r\n"
                            "\r\n"
                            "[StdFiles]\r\n"
                            "XmLib=公路工程项目节.dat\r\n"
                            "GclLib=自定义\\清单.dat\r\n"
                            "\r\n"
                            "[Customize]\r\n"
                            "BatchInsertFrmHeight=400\r\n"
                            "BatchInsertFrmWidth=800\r\n"
                            "\r\n"
                            "[UnitList]\r\n"
                            "1=m\r\n"
                            "2=m2\r\n"
                            "3=m³\r\n"
                            "\r\n"
                            "[Storage]\r\n"
                            "CipherKey=C:\\keys\\site\r\n";

// Nearly all tests write their own content to this shared path first; the one for a missing file
// needs it to be absent.
QString iniPath()
{
    return TConfigInfo::DefaultFileName();
}

TEST(TConfigInfo, AHandWrittenFileReadsAndIsWrittenBackUnchanged)
{
    writeFile(iniPath(), kHandWritten);
    {
        // The inner block matters: the destructor has to run before the bytes are compared,
        // because that is when changed values would be written.
        TConfigInfo config(iniPath());
        const TConfigValues& v = config.Values();
        EXPECT_FALSE(v.IsLog);
        EXPECT_EQ(v.CompanyName, QStringLiteral("某某路桥工程有限公司"));
        EXPECT_FALSE(v.AutoSave) << "keys and sections compare ignoring case";
        EXPECT_EQ(v.AutoSaveInterval, 30);
        EXPECT_EQ(v.OverRangeType, 2);
        EXPECT_EQ(v.OverRangePercent, 110);
        EXPECT_TRUE(v.ExcelWithMis);
        EXPECT_EQ(v.GatherZJJLSelect, 1);
        // Backslashes are plain characters in this format, even the last one before the line end,
        // so the path comes back exactly as typed.
        EXPECT_EQ(v.Output, QStringLiteral("D:\\导出\\文件\\"));
        EXPECT_EQ(v.AuditPath, QStringLiteral("上报批复\\"));
        EXPECT_EQ(v.XmLib, QStringLiteral("公路工程项目节.dat"));
        EXPECT_EQ(v.GclLib, QStringLiteral("自定义\\清单.dat"));
        EXPECT_EQ(v.BatchInsertFrmHeight, 400);
        EXPECT_EQ(v.BatchInsertFrmWidth, 800);
        EXPECT_EQ(config.UnitList(), QStringList({ "m", "m2", "m³" }));
        // The stored value stays as written, but the getter resolves it against the program folder
        // and turns the closing backslash into a slash.
        EXPECT_EQ(config.GetAuditPath(), GetExePath() + QStringLiteral("上报批复/"));
        // Only a file name is stored for the library; the getter supplies the fixed folders in
        // front of it.
        EXPECT_EQ(config.GetXmLibFile(), GetExePath() + QStringLiteral("标准清单/项目节清单/公路工程项目节.dat"));
    }
    EXPECT_EQ(readFile(iniPath()), QByteArray(kHandWritten)) << "nothing changed, nothing moved";
}

TEST(TConfigInfo, ChangedOptionsAreWrittenInPlaceAndTheRestStays)
{
    writeFile(iniPath(), kHandWritten);
    {
        TConfigInfo config(iniPath());
        config.Values().AutoSave = true;
        config.Values().AutoSaveInterval = 5;
        // The file says IsLog=0, so writing this value would show up as a difference below.
        config.Values().IsLog = true; // never written back
        config.Values().Output = QStringLiteral("别处\\"); // never written back
    }
    QByteArray expected(kHandWritten);
    expected.replace("autosave=0", "autosave=1");
    // The spaces around the equals sign and the lower-case spelling of autosave must stay; only
    // the characters of the value are exchanged.
    expected.replace("AutoSaveInterval = 30", "AutoSaveInterval = 5");
    EXPECT_EQ(readFile(iniPath()), expected);
}

TEST(TConfigInfo, AMissingFileReadsDefaultsAndTheFirstChoiceOfALibraryWritesTheOwnedSections)
{
    {
        TConfigInfo config(iniPath());
        const TConfigValues& v = config.Values();
        EXPECT_TRUE(v.IsLog);
        EXPECT_TRUE(v.AutoSave);
        EXPECT_EQ(v.AutoSaveInterval, 15);
        EXPECT_EQ(v.OverRangeType, 0);
        EXPECT_EQ(v.OverRangePercent, 100);
        EXPECT_FALSE(v.ExcelWithMis);
        EXPECT_EQ(v.GatherZJJLSelect, 0);
        EXPECT_EQ(v.BatchInsertFrmHeight, 382);
        EXPECT_EQ(v.BatchInsertFrmWidth, 779);
        // With no path stored, the getters still give usable folders below the program folder.
        EXPECT_EQ(config.GetOutputPath(), GetExePath() + QStringLiteral("导出文件/"));
        EXPECT_EQ(config.GetAuditPath(), GetExePath() + QStringLiteral("上报批复文件/"));
        // Reading defaults alone must not create a file.
        EXPECT_FALSE(QFileInfo::exists(iniPath()));

        // Unlike a change through Values(), this writes at once, so the file already exists while
        // the config is alive. As there was no file before, the other owned options go in too,
        // with their defaults.
        config.SetXmLib(QStringLiteral("项目节.dat"));
        ASSERT_TRUE(QFileInfo::exists(iniPath()));
        // A second reader takes the values from disk, so what is checked is the written file and
        // not the memory of the config.
        const TIniFile written(iniPath());
        EXPECT_EQ(
            written.ReadString(QStringLiteral("StdFiles"), QStringLiteral("XmLib")), QStringLiteral("项目节.dat"));
        EXPECT_EQ(written.ReadString(QStringLiteral("Options"), QStringLiteral("AutoSave")), QStringLiteral("1"));
        EXPECT_EQ(written.ReadString(QStringLiteral("Options"), QStringLiteral("ExcelWithMis")), QStringLiteral("0"));
        EXPECT_EQ(written.ReadString(QStringLiteral("Customize"), QStringLiteral("BatchInsertFrmWidth")),
            QStringLiteral("779"));
        // Sections that are only read stay out of a new file.
        EXPECT_FALSE(written.SectionExists(QStringLiteral("Other")));
        EXPECT_FALSE(written.SectionExists(QStringLiteral("Paths")));
    }
    const QString text = QString::fromUtf8(readFile(iniPath()));
    // A new file gets plain LF line ends, a blank line between sections, and a key even for the
    // library not yet chosen, with nothing after its equals sign.
    EXPECT_TRUE(text.startsWith(QStringLiteral("[StdFiles]\nXmLib=项目节.dat\nGclLib=\n\n[Options]\n")))
        << text.toStdString();
}

TEST(TConfigInfo, ValuesThatAreNoNumbersReadAsTheirDefaults)
{
    // Three ways to miss a number: a word, letters and nothing at all. The hexadecimal 0x78 does
    // count as one and reads as 7 * 16 + 8 = 120.
    writeFile(iniPath(), "[Options]\nAutoSave=yes\nAutoSaveInterval=abc\nOverRangePercent=0x78\n[Other]\nIsLog=\n");
    TConfigInfo config(iniPath());
    EXPECT_TRUE(config.Values().AutoSave);
    EXPECT_EQ(config.Values().AutoSaveInterval, 15);
    EXPECT_EQ(config.Values().OverRangePercent, 120);
    EXPECT_TRUE(config.Values().IsLog);
}

TEST(TConfigInfo, AFileOverTheBoundIsReadInPartToldAndNeverWritten)
{
    // The config is not handed this object, yet its warnings arrive here, so it has to exist
    // before the file is read.
    ScriptedInteraction ui;
    QByteArray bytes = "[Options]\r\nAutoSaveInterval=30\r\n[UnitList]\r\n";
    // Each line uses the current byte count as its key, which keeps the keys distinct: the first
    // three lines take 44 bytes, so the first unit has key 44 and, being 32 bytes long, is
    // followed by key 76. The loop ends only once the bound is passed.
    while (bytes.size() <= TIniFile::kMaxFileBytes)
        bytes += QStringLiteral("%1=一个很长的单位名称\r\n").arg(bytes.size()).toUtf8();
    // This section starts beyond the bound, so its 400 must not be seen.
    bytes += "[Customize]\r\nBatchInsertFrmHeight=400\r\n";
    writeFile(iniPath(), bytes);
    {
        TConfigInfo config(iniPath());
        EXPECT_EQ(config.Values().AutoSaveInterval, 30);
        EXPECT_EQ(config.Values().BatchInsertFrmHeight, 382) << "past the bound: the default";
        EXPECT_FALSE(config.UnitList().isEmpty());
        // The units that were read cannot hold more bytes than the part of the file that was taken
        // in.
        EXPECT_LE(config.UnitList().join(QString()).toUtf8().size(), TIniFile::kMaxFileBytes);
        const QStringList warnings = ui.texts(IUserInteraction::Kind::Warning);
        // Checked before any change is made, so the single warning comes from reading.
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings[0].contains(QStringLiteral("ZazuveDor.ini"))) << warnings[0].toStdString();
        // Both routes to the file are tried, the write on destruction through this change and the
        // immediate one through SetXmLib. Writing either would cut off everything past the bound.
        config.Values().AutoSave = false;
        config.SetXmLib(QStringLiteral("另选.dat"));
        EXPECT_EQ(config.Values().XmLib, QStringLiteral("另选.dat")) << "kept for this run";
    }
    EXPECT_EQ(readFile(iniPath()), bytes) << "a file read in part is never written back";
}

TEST(TIniFile, AFileWrittenInGBKStaysGBK)
{
    const QString text = QStringLiteral("[StdFiles]\r\nXmLib=公路工程项目节.dat\r\n[Paths]\r\nOutput=导出文件\\\r\n");
    // GB18030 extends GBK and gives the same bytes for the characters used here.
    const QByteArray gbk = QStringEncoder("GB18030").encode(text);
    writeFile(iniPath(), gbk);
    {
        TConfigInfo config(iniPath());
        EXPECT_EQ(config.Values().XmLib, QStringLiteral("公路工程项目节.dat"));
        EXPECT_EQ(config.Values().Output, QStringLiteral("导出文件\\"));
        // Adds a key the file lacks, which forces a write with Chinese text in the value.
        config.SetGclLib(QStringLiteral("清单.dat"));
    }
    TIniFile ini(iniPath());
    // Asked for in other letter cases than the file uses, since names compare without regard to
    // case.
    EXPECT_EQ(ini.ReadString(QStringLiteral("stdfiles"), QStringLiteral("GCLLIB")), QStringLiteral("清单.dat"));
    // Everything up to the end of the XmLib line has to stay byte for byte. The new key is
    // expected after it, ahead of the next section.
    EXPECT_TRUE(readFile(iniPath()).startsWith(gbk.left(gbk.indexOf("\r\n[Paths]"))));
    // The added line must use the encoding of the file and also its CR LF line end.
    const QByteArray line = QStringEncoder("GB18030").encode(QStringLiteral("GclLib=清单.dat\r\n"));
    EXPECT_TRUE(readFile(iniPath()).contains(line));
}

// Files as other editors leave them: each reads its values, is left alone
// while nothing changes, and keeps every byte but the changed value's.
TEST(TConfigInfo, EveryLineEndAndEncodingIsKeptAsItWas)
{
    // Three single lines get a bare LF while the others keep CR LF: one before the options, a
    // section header, and one holding a number. Choosing one line end for the whole file would
    // therefore alter bytes.
    QString mixed = QString::fromUtf8(kHandWritten);
    mixed.replace(QStringLiteral("IsLog=0\r\n"), QStringLiteral("IsLog=0\n"));
    mixed.replace(QStringLiteral("[Paths]\r\n"), QStringLiteral("[Paths]\n"));
    mixed.replace(QStringLiteral("BatchInsertFrmWidth=800\r\n"), QStringLiteral("BatchInsertFrmWidth=800\n"));
    QString unixText = QString::fromUtf8(kHandWritten);
    unixText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QString noLastEnd = unixText;
    // Only the final LF goes, so the last line of the file has no end at all.
    noLastEnd.chop(1);
    // The encoder writes no byte order mark by default, so the mark is put in front here; an empty
    // one gives UTF-16 that has to be recognised by its content.
    const auto utf16 = [](const QString& text, QStringEncoder::Encoding encoding, const char* bom) {
        return QByteArray(bom) + QByteArray(QStringEncoder(encoding).encode(text));
    };
    // Each function turns a text into file bytes and is used twice below, for the file and for the
    // expected result. The order has to match encodingNames.
    const std::function<QByteArray(const QString&)> encodings[] = {
        [](const QString& text) { return text.toUtf8(); },
        [](const QString& text) { return "\xEF\xBB\xBF" + text.toUtf8(); },
        [](const QString& text) { return QByteArray(QStringEncoder("GB18030").encode(text)); },
        [&](const QString& text) { return utf16(text, QStringEncoder::Utf16LE, "\xFF\xFE"); },
        [&](const QString& text) { return utf16(text, QStringEncoder::Utf16BE, "\xFE\xFF"); },
        [&](const QString& text) { return utf16(text, QStringEncoder::Utf16LE, ""); },
    };
    const char* encodingNames[]
        = { "UTF-8", "UTF-8 with its mark", "GBK", "UTF-16LE", "UTF-16BE", "UTF-16LE without its mark" };
    const std::pair<const char*, QString> texts[]
        = { { "mixed line ends", mixed }, { "LF", unixText }, { "no end on the last line", noLastEnd } };
    // Six encodings by three texts give 18 files, each tested without a change and then with one.
    for (size_t e = 0; e < std::size(encodings); ++e) {
        for (const auto& [textName, text] : texts) {
            SCOPED_TRACE(std::string(encodingNames[e]) + ", " + textName);
            const QByteArray original = encodings[e](text);
            writeFile(iniPath(), original);
            {
                TConfigInfo config(iniPath());
                EXPECT_EQ(config.Values().XmLib, QStringLiteral("公路工程项目节.dat"));
                EXPECT_EQ(config.Values().BatchInsertFrmWidth, 800);
            }
            EXPECT_EQ(readFile(iniPath()), original) << "nothing changed, nothing written";
            {
                TConfigInfo config(iniPath());
                config.Values().AutoSave = true;
            }
            // The expected bytes come from changing the text and encoding it again, so any other
            // difference, such as a lost mark or a changed line end, fails the comparison.
            QString changed = text;
            changed.replace(QStringLiteral("autosave=0"), QStringLiteral("autosave=1"));
            EXPECT_EQ(readFile(iniPath()), encodings[e](changed)) << "only the value changed";
        }
    }
}

TEST(TIniFile, NewKeysJoinTheEndOfTheirSectionAndQuotedValuesReadWithoutQuotes)
{
    writeFile(iniPath(), "[A]\nx=1\n\n[B]\ny=\"a b\"\n");
    TIniFile ini(iniPath());
    EXPECT_EQ(ini.ReadString(QStringLiteral("B"), QStringLiteral("y")), QStringLiteral("a b"));
    // Finds section A despite the small letter. The new line goes after x=1 and before the blank
    // line, so the gap ahead of section B remains.
    ini.WriteString(QStringLiteral("a"), QStringLiteral("z"), QStringLiteral("2"));
    // There is no section C, so one is added at the end with a blank line before it.
    ini.WriteString(QStringLiteral("C"), QStringLiteral("w"), QStringLiteral("3"));
    // The value is compared without its quotes, finds no difference, and so leaves the quoted line
    // as it stands.
    ini.WriteString(QStringLiteral("B"), QStringLiteral("y"), QStringLiteral("a b")); // unchanged
    ini.UpdateFile();
    EXPECT_EQ(readFile(iniPath()), "[A]\nx=1\nz=2\n\n[B]\ny=\"a b\"\n\n[C]\nw=3\n");
}

// A bare CR ends a line as LF and CR LF do: files from old Mac editors, and
// a file cut between the CR and the LF of its last line. Written values,
// old and new, read back.
TEST(TIniFile, ABareCarriageReturnEndsALine)
{
    struct Case {
        const char* what;
        QByteArray file;
        QByteArray written; // after k := 3 and a new key n := 2
    };
    // A changed line keeps its own line end, while a new one gets LF here. In the first case k=1
    // and its CR become k=3 and the same CR, and n=2 follows with LF.
    const Case cases[] = {
        { "last line cut after its CR", "[A]\nk=1\r", "[A]\nk=3\rn=2\n" },
        { "CR line ends only", "[A]\rk=1\r", "[A]\rk=3\rn=2\n" },
        { "CR before more lines", "[A]\rk=1\r[B]\ny=5\n", "[A]\rk=3\rn=2\n[B]\ny=5\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(iniPath(), c.file);
        {
            TIniFile ini(iniPath());
            EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("k")), QStringLiteral("1"));
            // Has to come before the writes below, as it shows that a bare CR alone is no cause
            // for a change.
            EXPECT_EQ(ini.ToBytes(), c.file) << "read and written back unchanged";
            ini.WriteInteger(QStringLiteral("A"), QStringLiteral("k"), 3);
            ini.WriteInteger(QStringLiteral("A"), QStringLiteral("n"), 2);
            ini.UpdateFile();
        }
        EXPECT_EQ(readFile(iniPath()), c.written);
        // Read afresh from disk. If the CR did not end the line, k would swallow the text of n and
        // the list would hold one key instead of two.
        const TIniFile reread(iniPath());
        EXPECT_EQ(
            reread.ReadSectionKeys(QStringLiteral("A")), (QStringList { QStringLiteral("k"), QStringLiteral("n") }));
        EXPECT_EQ(reread.ReadInteger(QStringLiteral("A"), QStringLiteral("k"), 0), 3);
        EXPECT_EQ(reread.ReadInteger(QStringLiteral("A"), QStringLiteral("n"), 0), 2);
    }
}

} // namespace
