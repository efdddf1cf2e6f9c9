// Report template files: packing and reading back, the header keys, the
// per-period variants, damaged files of every kind, and the template list.
#include "platform/FileCipher.h"
#include "platform/ZipArchive.h"
#include "project/storage/TenderCipher.h"
#include "project/util/AppPaths.h"
#include "project/util/TTempOwner.h"
#include "reports/TReportArchiver.h"
#include "reports/TTemplateManager.h"
#include "reports/TemplateCipher.h"
#include "reports/TemplatePacker.h"
#include "tests/support/DiskSyncRecorder.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QStringEncoder>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// Creates the folder before handing out its path, so callers can write at once. File names are
// appended directly, which relies on the path ending in a separator.
QString templatesFolder()
{
    QDir().mkpath(GetReportTemplatesPath());
    return GetReportTemplatesPath();
}

// Replaces a file of the same name, which the reload and kill tests use to swap contents. The name
// may lead into a subfolder, but that folder has to exist already.
QString writeTemplate(const QString& simpleName, const QString& headerText, const QByteArray& document = "<报表/>")
{
    const QString path = templatesFolder() + simpleName;
    SrtFile::WriteTemplateFile(path, headerText, QStringLiteral("doc.xml"), document);
    return path;
}

QStringList tempFolderEntries()
{
    return leftInTempFolder(GetAppTempPath());
}

// OpenArchive stands outside the try block, so only errors from the extraction are returned; an
// error on opening would fail the test. An empty string means the document was extracted.
QString extractError(const QString& file)
{
    TReportArchiver archiver;
    archiver.OpenArchive(file);
    try {
        archiver.ExtractDocument();
    } catch (const EQvFileSystem& e) {
        return e.userMessage();
    }
    return {};
}

// A template file whose body is the given plain file enciphered as the
// writer does it.
QString encipherAsTemplate(const QString& plainFile, const QString& simpleName)
{
    const QString path = templatesFolder() + simpleName;
    // The header is a valid one, so whatever error follows comes from the enciphered body and not
    // from the header.
    TemplateFileCipher().encryptFile(plainFile, path, SrtFile::MakeHeader(QStringLiteral("名称=坏报表\r\n")));
    return path;
}

TEST(TemplateFile, PackThenReadGivesTheSameXmlByteForByte)
{
    const QByteArray xml = readFile(QStringLiteral(QM_REPORTS_DATA "/TinyTemplate.xml"));
    // Without this, a missing data file could read as empty and the comparisons below would prove
    // little.
    ASSERT_FALSE(xml.isEmpty());
    const QString source = templatesFolder() + QStringLiteral("小报表.xml");
    writeFile(source, xml);
    const QString target = templatesFolder() + QStringLiteral("小报表.srt");
    // Must exist before the packing starts, since it can only judge the writes it has watched.
    DiskSyncRecorder recorder;
    PackTemplateTo(source, target);
    EXPECT_TRUE(recorder.replacedDurably(target)) << "on the disk before it takes the name";

    TReportArchiver archiver;
    archiver.OpenArchive(target);
    EXPECT_EQ(archiver.ExtractDocument(), xml);
    EXPECT_TRUE(QFile::exists(source)) << "the pack tool keeps its source";
    const QString back = GetAppTempPath() + QStringLiteral("back.xml");
    UnpackTemplateTo(target, back);
    EXPECT_EQ(readFile(back), xml);
    // The unpacked file lies in the temporary folder itself. Unless it is removed here, the check
    // at the end would count it as something the archiver left behind.
    QFile::remove(back);

    const TTemplateNode node(target);
    // The packer was given no header text: these values come from the attributes of the root
    // element in the XML, and the node reads them back from the packed header.
    EXPECT_EQ(node.Name, QStringLiteral("测试小报表"));
    EXPECT_EQ(node.Category, QStringLiteral("01"));
    EXPECT_EQ(node.CategoryName, QStringLiteral("计量报表"));
    EXPECT_EQ(node.DatabaseKind, 0);
    EXPECT_FALSE(node.HeaderText.contains(QStringLiteral("自主格式"))) << "an empty attribute leaves no line";
    EXPECT_TRUE(tempFolderEntries().isEmpty()) << tempFolderEntries().join(u',').toStdString();
}

TEST(TemplateFile, TheShippedPackFunctionWritesReadableTemplates)
{
    TReportArchiver archiver;
    archiver.OpenArchive(QStringLiteral(QM_PACKED_TEMPLATE));
    EXPECT_EQ(archiver.ExtractDocument(), readFile(QStringLiteral(QM_REPORTS_DATA "/TinyTemplate.xml")));
}

TEST(TemplateFile, TemplatesReadWhateverTenderKeyASiteSets)
{
    // Written before the site key is set and read while it is in force. The file written further
    // down goes the other way round, so neither writing nor reading a template may depend on the
    // tender key.
    const QString written = writeTemplate(QStringLiteral("before.srt"), QStringLiteral("名称=前\r\n"), "<前/>");
    {
        // The block makes QSettings go out of scope, which writes the file to disk before the key
        // is asked for.
        QSettings options(GetExePath() + QStringLiteral("ZazuveDor.ini"), QSettings::IniFormat);
        options.setValue(QStringLiteral("Storage/CipherKey"), QStringLiteral("站点自己的密钥"));
    }
    // Shows that the site key really is in force; otherwise the reads below would succeed without
    // testing anything.
    ASSERT_EQ(TenderCipherKeyText(), QStringLiteral("站点自己的密钥"));
    for (const QString& file : { QStringLiteral(QM_PACKED_TEMPLATE), written }) {
        TReportArchiver archiver;
        archiver.OpenArchive(file);
        EXPECT_NO_THROW(archiver.ExtractDocument()) << qPrintable(file);
    }
    // A template written under the site's setting reads where none is set.
    const QString underSiteKey = writeTemplate(QStringLiteral("after.srt"), QStringLiteral("名称=后\r\n"), "<后/>");
    // Takes the site key away for the last read, and also keeps it from reaching later tests that
    // run with the same program folder.
    QFile::remove(GetExePath() + QStringLiteral("ZazuveDor.ini"));
    TReportArchiver archiver;
    archiver.OpenArchive(underSiteKey);
    EXPECT_EQ(archiver.ExtractDocument(), QByteArray("<后/>"));
}

TEST(TemplateFile, HeaderRecordKeepsItsLayout)
{
    const QByteArray header = SrtFile::MakeHeader(QStringLiteral("名称=表一\r\n"));
    // The sum of all fields with their gaps. The body of the file starts after this many bytes, so
    // a change in any field's size makes existing templates unreadable.
    ASSERT_EQ(header.size(), 2115);
    // Strings are stored with a length byte in front: 9 and then nine characters. The fields have
    // fixed places, so the next one starts at 21 although this text ends at byte 10.
    EXPECT_EQ(header.mid(0, 10), QByteArray("\x09Quarvelix"));
    // The literal is split because a hex escape takes in all hex digits that follow: written in
    // one piece, \x03 would swallow the 8.
    EXPECT_EQ(header.mid(21, 4),
        QByteArray("\x03"
                   "8.0"));
    // The number 6 in four bytes, lowest byte first. The size is passed explicitly, since
    // QByteArray would otherwise stop at the first zero byte.
    EXPECT_EQ(header.mid(42, 4), QByteArray("\x06\x00\x00\x00", 4));
    EXPECT_EQ(header.mid(46, 8),
        QByteArray("\x07"
                   "1.0.0.1"));
    EXPECT_EQ(header.mid(71, 4), QByteArray("\x00\x01\x00\x00", 4));
    // The header text starts at byte 123 in GB18030, two bytes for each Chinese character: 4 + 1 +
    // 4 + 2 for the line end make 11 bytes, up to 134.
    EXPECT_EQ(
        header.mid(123, 11), QStringEncoder("GB18030").encode(QStringLiteral("名称=表一\r\n")).operator QByteArray());
    // The unused room after the text is zero, so no stray memory gets into the file.
    EXPECT_EQ(header.mid(134, 2020 - 134), QByteArray(2020 - 134, '\0'));
    // The last 95 bytes, from 2020 to 2114, have no fixed content to compare with; the rule
    // checked is that none of them is 255.
    for (qsizetype i = 2020; i < header.size(); ++i)
        EXPECT_NE(quint8(header[i]), 255) << i;
}

TEST(TemplateFile, HeaderKeysAreParsedAsTheReportWindowReadsThem)
{
    struct Case {
        const char* header;
        bool multiTable;
        int database;
        QString name;
    };
    // A value that is no number, such as abc, counts as 0, and an unknown key is passed over
    // without an error. Keys that are absent leave their defaults, false and 0.
    const Case cases[] = {
        { "名称=甲\r\n多表筛选=是\r\n数据库=2\r\n", true, 2, QStringLiteral("甲") },
        { "名称=乙\r\n多表筛选=1\r\n", false, 0, QStringLiteral("乙") }, // only "是" is true
        { "名称=丙\r\n名称=丁\r\n数据库=1\r\n数据库=2\r\n", false, 1, QStringLiteral("丙") }, // the first counts
        { "名称=戊\r\n数据库=abc\r\n", false, 0, QStringLiteral("戊") },
        { "名称=己\r\n未知键=1\r\n", false, 0, QStringLiteral("己") },
    };
    for (const Case& c : cases) {
        // Each round overwrites the same file. The node reads the header in its constructor, so it
        // sees the text of its own case.
        const TTemplateNode node(writeTemplate(QStringLiteral("t.srt"), QString::fromUtf8(c.header)));
        EXPECT_EQ(node.Name, c.name) << c.header;
        EXPECT_EQ(node.MultiTableFilter, c.multiTable) << c.header;
        EXPECT_EQ(node.DatabaseKind, c.database) << c.header;
    }
}

TEST(TemplateFile, TheWholeHeaderTextTheWriterKeepsIsRead)
{
    // A 名称 line of 257 bytes: the next keys lie past byte 256 but within
    // the 290 bytes the writer keeps; the key "分类" straddles byte 290 and is
    // cut by the writer.
    const QString filler(250, QLatin1Char('x'));
    // Counted in GB18030 bytes: the name line takes 5 + 250 + 2 = 257, 数据准备 starts at 257, 数据库 at
    // 269, 备注 at 279 and 分类 at 287. The last needs bytes 287 to 290, but the writer keeps only 0
    // to 289, so its second character is cut in half.
    const QString header = QStringLiteral("名称=%1\r\n数据准备=1\r\n数据库=2\r\n备注=y\r\n分类=07\r\n").arg(filler);
    const QByteArray bytes = QStringEncoder("GB18030").encode(header);
    ASSERT_GT(bytes.indexOf(QStringEncoder("GB18030").encode(QStringLiteral("数据准备")).operator QByteArray()), 256);
    const qsizetype category
        = bytes.indexOf(QStringEncoder("GB18030").encode(QStringLiteral("分类")).operator QByteArray());
    // These two checks hold the key across the limit. If the text above is edited, they fail first
    // and show that the case no longer tests the cut.
    ASSERT_LT(category, 290);
    ASSERT_GT(category + 4, 290);
    ASSERT_GT(bytes.size(), 290);
    const TTemplateNode node(writeTemplate(QStringLiteral("long.srt"), header));
    EXPECT_EQ(node.Name, filler);
    EXPECT_EQ(node.DataPrepare, 1);
    EXPECT_EQ(node.DatabaseKind, 2);
    EXPECT_TRUE(node.Category.isEmpty()) << "beyond the writer's 290 bytes";
}

TEST(TemplateFile, ThePeriodVariantLiesInASubfolderNamedAfterTheTemplate)
{
    const QString path = writeTemplate(QStringLiteral("X.srt"), QStringLiteral("名称=X\r\n多表筛选=是\r\n"));
    const TTemplateNode node(path);
    // Only the name is built: no X_3.srt exists here, and asking for it raises no error. The
    // template's base name serves as the folder and as the start of the file name.
    EXPECT_EQ(node.GetVariantFileName(3), templatesFolder() + QStringLiteral("X/X_3.srt"));
    EXPECT_EQ(node.DocumentFileName(3), node.GetVariantFileName(3));
    const TTemplateNode plain(writeTemplate(QStringLiteral("Y.srt"), QStringLiteral("名称=Y\r\n")));
    // Without 多表筛选 the period is ignored and the document is the template file itself.
    EXPECT_EQ(plain.DocumentFileName(3), plain.FileName);
}

TEST(TemplateFile, DamagedFilesOfEveryKindAreRefusedNamingTheFile)
{
    const QString good = writeTemplate(QStringLiteral("good.srt"), QStringLiteral("名称=好\r\n"));
    const QByteArray goodBytes = readFile(good);

    const QString shortFile = templatesFolder() + QStringLiteral("short.srt");
    // 1000 bytes end inside the header, which takes 2115.
    writeFile(shortFile, goodBytes.left(1000));

    const QString tampered = templatesFolder() + QStringLiteral("tampered.srt");
    QByteArray tamperedBytes = goodBytes;
    // Changes one byte of the enciphered body and leaves the header whole. XOR with a value other
    // than 0 is sure to alter the byte, and the damage has to show up as a failed decryption.
    tamperedBytes[SrtFile::HeaderSize + 40] = char(tamperedBytes[SrtFile::HeaderSize + 40] ^ 0x5A);
    writeFile(tampered, tamperedBytes);

    const QString plainText = GetAppTempPath() + QStringLiteral("plain.txt");
    writeFile(plainText, "this is no archive");
    // This one deciphers correctly, so the error has to come from the next step, the unpacking.
    const QString notZip = encipherAsTemplate(plainText, QStringLiteral("notzip.srt"));

    const QString zipWithPath = GetAppTempPath() + QStringLiteral("path.zip");
    {
        ZipWriter writer(zipWithPath);
        // An entry whose name climbs out of the folder it is unpacked into. It must be refused for
        // its path, even though the archive itself is well formed.
        writer.addData(QStringLiteral("../escape/doc.xml"), "<报表/>");
        writer.close();
    }
    const QString pathEntry = encipherAsTemplate(zipWithPath, QStringLiteral("pathentry.srt"));
    // The test's own files must go before the extractions, because the temporary folder is checked
    // for leftovers afterwards.
    QFile::remove(plainText);
    QFile::remove(zipWithPath);

    const struct {
        QString file;
        const char16_t* says;
    } cases[] = {
        { shortFile, u"文件头不完整" },
        { tampered, u"无法解密" },
        { notZip, u"无法解压" },
        { pathEntry, u"带有路径" },
    };
    for (const auto& c : cases) {
        const QString error = extractError(c.file);
        EXPECT_TRUE(error.contains(QString::fromUtf16(c.says))) << error.toStdString();
        // The user may have many templates, so the message has to name the damaged file besides
        // giving the reason.
        EXPECT_TRUE(error.contains(c.file)) << error.toStdString();
    }
    EXPECT_TRUE(tempFolderEntries().isEmpty()) << tempFolderEntries().join(u',').toStdString();
    EXPECT_TRUE(QDir(templatesFolder() + QStringLiteral("../escape")).exists() == false);

    ScriptedInteraction user;
    TReportArchiver archiver;
    archiver.OpenArchive(tampered);
    // Unlike ExtractDocument, this call does not throw: it shows the error as one warning and
    // returns no value, so its callers must check the result and need not report again.
    EXPECT_FALSE(archiver.ExtractToStream().has_value());
    EXPECT_EQ(user.texts(IUserInteraction::Kind::Warning).size(), 1);
}

TEST(TemplateFile, TheLastEntryOfAnArchiveIsTheDocument)
{
    const QString zip = GetAppTempPath() + QStringLiteral("two.zip");
    {
        ZipWriter writer(zip);
        // The order of adding decides, not the names: new.xml is taken because it was added last.
        writer.addData(QStringLiteral("old.xml"), "<旧/>");
        writer.addData(QStringLiteral("new.xml"), "<新/>");
        writer.close();
    }
    const QString file = encipherAsTemplate(zip, QStringLiteral("two.srt"));
    QFile::remove(zip);
    TReportArchiver archiver;
    archiver.OpenArchive(file);
    EXPECT_EQ(archiver.ExtractDocument(), QByteArray("<新/>"));
}

TEST(TemplateFile, AMissingFileIsNamedInTheError)
{
    TReportArchiver archiver;
    try {
        // A missing file is noticed on opening, whereas damage shows only when the document is
        // extracted.
        archiver.OpenArchive(QStringLiteral("/nowhere/none.srt"));
        FAIL() << "no error";
    } catch (const EQvFileSystem& e) {
        EXPECT_EQ(e.userMessage(), QStringLiteral("文件[/nowhere/none.srt]不存在！"));
    }
}

TEST(TemplateFile, HeaderTextFromRootAttributes)
{
    // Keys are compared without regard to case, though XML sees Ab and aB as two attributes. The
    // first spelling keeps its place and the last value wins, which gives Ab=2. The empty 分类 is
    // left out, and the child element adds nothing.
    const QByteArray xml = "<报表 名称=\"甲\" Ab=\"1\" 分类=\"\" aB=\"2\"><子/></报表>";
    EXPECT_EQ(TemplateHeaderText(xml, QStringLiteral("x.xml")), QStringLiteral("名称=甲\r\nAb=2\r\n"));
    EXPECT_THROW(TemplateHeaderText("not xml <", QStringLiteral("x.xml")), EQvFileSystem);
}

TEST(TemplateFile, TheDownloadPackDeletesItsXmlAndReportsFailure)
{
    ScriptedInteraction user;
    const QString xml = templatesFolder() + QStringLiteral("下载.xml");
    writeFile(xml, "<报表 名称=\"下载\"/>");
    // The packed file takes the base name of the XML and lies beside it. On success the XML is
    // deleted, as it was only a download.
    EXPECT_TRUE(PackTemplate(xml));
    EXPECT_FALSE(QFile::exists(xml));
    EXPECT_EQ(TTemplateNode(templatesFolder() + QStringLiteral("下载.srt")).Name, QStringLiteral("下载"));

    // The XML is gone after the first call, so this one fails. It gives no warning: the single one
    // found at the end belongs to the broken file.
    EXPECT_FALSE(PackTemplate(xml)) << "no XML file";
    writeFile(xml, "<broken");
    EXPECT_FALSE(PackTemplate(xml));
    // A file that cannot be packed is deleted as well, so a new download does not meet the broken
    // one.
    EXPECT_FALSE(QFile::exists(xml));
    EXPECT_EQ(user.texts(IUserInteraction::Kind::Warning),
        QStringList { QStringLiteral("报表文件损坏，加密失败无法使用，请重试！") });
}

TEST(TemplateManager, ListsTheTemplateFilesOfItsFolderInNameOrder)
{
    // Written in reverse, so the order expected below cannot come from the order of writing.
    writeTemplate(QStringLiteral("b.srt"), QStringLiteral("名称=乙\r\n"));
    writeTemplate(QStringLiteral("a.srt"), QStringLiteral("名称=甲\r\n"));
    writeFile(templatesFolder() + QStringLiteral("notes.txt"), "x");
    QDir().mkpath(templatesFolder() + QStringLiteral("a"));
    // Lies where the period variants of a.srt are kept. Subfolders are not searched, so variants
    // do not show up as templates of their own.
    writeTemplate(QStringLiteral("a/a_1.srt"), QStringLiteral("名称=甲1\r\n"));

    TTemplateManager manager;
    ASSERT_EQ(manager.GetCount(), 2);
    EXPECT_EQ(manager.GetTemplate(0)->Name, QStringLiteral("甲"));
    EXPECT_EQ(manager.GetTemplate(1)->Name, QStringLiteral("乙"));
    // An index past the end gives null instead of an error, so callers have to check the pointer.
    EXPECT_EQ(manager.GetTemplate(2), nullptr);

    TTemplateNode* b = manager.FindByFileName(templatesFolder() + QStringLiteral("b.srt"));
    ASSERT_NE(b, nullptr);
    // Removing the current template must clear Current, or it would go on pointing at a node that
    // is no longer listed. The test does not touch b after this either.
    manager.Current = b;
    manager.Remove(b);
    EXPECT_EQ(manager.Current, nullptr);
    EXPECT_EQ(manager.GetCount(), 1);
    // Remove only takes the node off the list. The file stays on the disk, so reading the folder
    // again brings it back.
    manager.Reload();
    EXPECT_EQ(manager.GetCount(), 2);
}

TEST(TemplateManager, AnUnreadableTemplateIsReportedAndStaysListed)
{
    ScriptedInteraction user;
    TTemplateManager manager(templatesFolder());
    // The file does not exist. Add still returns a node and tells the user, instead of throwing,
    // so one bad file does not keep the rest from being listed.
    TTemplateNode& node = manager.Add(templatesFolder() + QStringLiteral("gone.srt"));
    EXPECT_EQ(manager.GetCount(), 1);
    // Listed by its file name, so the user can tell which file it is.
    EXPECT_EQ(node.Name, QStringLiteral("gone.srt"));
    const QStringList infos = user.texts(IUserInteraction::Kind::Info);
    ASSERT_EQ(infos.size(), 1);
    EXPECT_TRUE(infos[0].startsWith(QStringLiteral("报表文件[%1]无法打开，错误信息：\r\n").arg(node.FileName)));
}

TEST(TemplateManager, ReloadReadsAReplacedFileAgain)
{
    const QString path = writeTemplate(QStringLiteral("r.srt"), QStringLiteral("名称=旧\r\n数据库=1\r\n"));
    TTemplateNode node(path);
    // The new header has no 数据库 line. Reload must therefore set the fields back first, or the old
    // 1 would survive in DatabaseKind.
    writeTemplate(QStringLiteral("r.srt"), QStringLiteral("名称=新\r\n"));
    node.Reload();
    EXPECT_EQ(node.Name, QStringLiteral("新"));
    EXPECT_EQ(node.DatabaseKind, 0);
}

TEST(TemplateFile, AKillDuringAWriteLeavesNothingBehindAfterTheNextStart)
{
    const QString target = writeTemplate(QStringLiteral("killed.srt"), QStringLiteral("名称=旧"), "<旧/>");
    // Kept to compare every byte at the end: the old template must be untouched, not merely
    // readable.
    const QByteArray before = readFile(target);
    // The program dies as the new file reaches the disk: the plain archive
    // of the document and the enciphered side file are both there.
    const pid_t child = ::fork();
    if (child == 0) {
        // Made in the child, so that its temporary files are recorded under a process that is dead
        // by the time the parent cleans up.
        TTempOwner owner;
        // SIGKILL cannot be caught and runs no destructors, so nothing in the child gets to tidy
        // up, just as when the program is killed from outside.
        SetDiskSyncObserver([](const QString&) { ::raise(SIGKILL); });
        SrtFile::WriteTemplateFile(target, QStringLiteral("名称=新"), QStringLiteral("doc.xml"), "<新/>");
        ::_exit(0);
    }
    int status = 0;
    // Waits until the child has died and collects it, so the checks below see the folders in their
    // final state. The next check rules out an ordinary exit, which would mean the write was never
    // interrupted.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    // Searches both folders, since the unfinished files lie in either, and includes hidden ones.
    // The target and the owner records are left out because they are not remains of the write.
    const auto leftovers = [&] {
        QStringList files;
        for (const QString& folder : { GetAppTempPath(), templatesFolder() }) {
            QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                if (!path.contains(QStringLiteral("/owners/")) && path != target)
                    files << path;
            }
        }
        return files;
    };
    // Something must be left over here, or the cleanup below would have nothing to remove and
    // would pass without proof.
    ASSERT_FALSE(leftovers().isEmpty()) << "the kill came in the middle of the write";
    for (const QString& path : leftovers()) {
        // Only the temporary folder is checked for access rights: the plain archive is there, and
        // until the cleanup no one else on the machine may read it.
        if (path.startsWith(GetAppTempPath())) {
            EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions())
                << "readable by others: " << path.toStdString();
        }
    }

    TTempOwner::RemoveOrphans(); // what the next start does
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u',').toStdString();
    EXPECT_EQ(readFile(target), before) << "the old template stays whole";
}

} // namespace
