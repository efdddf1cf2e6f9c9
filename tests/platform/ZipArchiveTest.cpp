/*
 * Exercises archive writing, listing, extraction and repacking on real files in a temporary
 * folder. The input archives come from the program's own ZipWriter and zipFolder, from raw libzip
 * calls, or from a good archive whose bytes are then changed in memory and written back. Tests of
 * refused input expect EZipError and then list the target folder, because an extraction that fails
 * must leave it as it was. The size, count and filter rules of an extraction are set through
 * ZipExtractOptions, and the repack tests tell copied data from newly packed data by compressed
 * size.
 */
#include "platform/ZipArchive.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringEncoder>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>
#include <zip.h>

namespace
{

// Lists files and folders recursively, as paths relative to the given folder and sorted by name at
// each level, with a folder ahead of its contents. Folders get no trailing slash, unlike entry
// names in an archive. A folder that does not exist gives an empty list, so tests can call this on
// a target that was never created.
QStringList everythingBelow(const QString& folder)
{
    QStringList names;
    // Hidden and system items are included so that a leftover temporary file or a dangling link
    // would show up in the comparisons.
    const QFileInfoList items
        = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& item : items) {
        names << item.fileName();
        // A link is listed by name but not entered; following one that points upwards could
        // recurse without end.
        if (item.isDir() && !item.isSymLink()) {
            for (const QString& inner : everythingBelow(item.filePath()))
                names << item.fileName() + QLatin1Char('/') + inner;
        }
    }
    return names;
}

// Builds an archive with raw libzip, entry names exactly as given, so that
// names our own writer would never produce can be tried.
struct RawEntry {
    QByteArray name;
    QByteArray content;
    bool symlink = false;
};

// Returns void because the ASSERT macros need it. A failed ASSERT leaves this helper but not the
// calling test, which then carries on.
void buildRawArchive(const QString& path, const QList<RawEntry>& entries)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const RawEntry& entry : entries) {
        // The final 0 leaves ownership of the buffer with the caller. libzip reads it as late as
        // zip_close, so the entries must stay alive until then.
        zip_source_t* source
            = zip_source_buffer(archive, entry.content.constData(), zip_uint64_t(entry.content.size()), 0);
        ASSERT_NE(source, nullptr);
        const zip_int64_t index = zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_RAW);
        ASSERT_GE(index, 0) << zip_strerror(archive);
        if (entry.symlink) {
            // The upper 16 bits of the external attributes hold the Unix mode, hence the shift.
            // S_IFLNK there marks the entry as a symbolic link, and its content is then the path
            // the link points to.
            ASSERT_EQ(zip_file_set_external_attributes(
                          archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, zip_uint32_t(S_IFLNK | 0777) << 16),
                0);
        }
    }
    // libzip writes the archive to disk here; until this call the additions are merely queued.
    ASSERT_EQ(zip_close(archive), 0);
}

// gtest builds a new fixture for every test, so each one starts with its own folder and the same
// relative names can be reused.
class ZipArchiveTest : public testing::Test
{
protected:
    QString path(const QString& relative) const { return m_dir.filePath(relative); }

    TempProgramFolder m_dir;
};

} // namespace

TEST(ZipEntryPath, SafeNamesOnly)
{
    // Pairs of a raw entry name and the relative path expected for it, where nullptr means the
    // name must be refused. Backslashes count as separators, and empty or "." parts drop out, so
    // "./a//b/./c" gives "a/b/c". A part that is exactly ".." is refused even where the result
    // would stay inside, as in "a/..", while "..a" is an ordinary name. Rooted names and drive
    // prefixes are refused too, including "c:x.txt" with no slash.
    const std::pair<const char*, const char*> cases[] = {
        { "a.txt", "a.txt" },
        { "dir/b.txt", "dir/b.txt" },
        { "dir\\win.txt", "dir/win.txt" },
        { "./a//b/./c", "a/b/c" },
        { "dir/", "dir" },
        { "..a/b..", "..a/b.." },
        { "../x", nullptr },
        { "a/../../x", nullptr },
        { "a/..", nullptr },
        { "..\\x", nullptr },
        { "/etc/passwd", nullptr },
        { "\\abs", nullptr },
        { "C:/x.txt", nullptr },
        { "c:x.txt", nullptr },
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        const std::optional<QString> safe = safeZipEntryPath(QString::fromUtf8(name));
        if (expected)
            EXPECT_EQ(safe, std::optional<QString>(QString::fromUtf8(expected)));
        else
            EXPECT_FALSE(safe.has_value());
    }
}

TEST_F(ZipArchiveTest, WriteListAndRead)
{
    {
        // The inner scope destroys the writer before the reader opens the same file.
        ZipWriter writer(path(QStringLiteral("a.zip")));
        writer.addDirectory(QStringLiteral("文件夹/"));
        writer.addData(QStringLiteral("文件夹/数据.txt"), "数据");
        writer.addData(QStringLiteral("big.bin"), QByteArray(300000, 'x'));
        writer.close();
    }
    const ZipReader reader(path(QStringLiteral("a.zip")));
    // Entries are listed in the order they were added, which lets the checks below use fixed
    // indexes.
    ASSERT_EQ(reader.entries().size(), 3);
    EXPECT_EQ(reader.entries()[0].name, QStringLiteral("文件夹/"));
    EXPECT_TRUE(reader.entries()[0].isDirectory);
    EXPECT_EQ(reader.entries()[1].name, QStringLiteral("文件夹/数据.txt"));
    EXPECT_EQ(reader.read(reader.entries()[1]), QByteArray("数据"));
    EXPECT_EQ(reader.entries()[2].size, 300000);
    EXPECT_NO_THROW(reader.verify());
}

TEST_F(ZipArchiveTest, GbkNamesFromOtherMachinesAreRead)
{
    QStringEncoder gbk("GB18030");
    // encode() returns a lazy object, and naming QByteArray as the type makes the conversion
    // happen here. The bytes are not valid UTF-8: the first character becomes CE D2, and D2 cannot
    // follow CE there. The reader therefore has to recognise another encoding to get the name
    // back.
    const QByteArray name = gbk.encode(QStringLiteral("我的项目/标段.mtf"));
    buildRawArchive(path(QStringLiteral("gbk.zip")), { { name, "x" } });
    const ZipReader reader(path(QStringLiteral("gbk.zip")));
    ASSERT_EQ(reader.entries().size(), 1);
    EXPECT_EQ(reader.entries()[0].name, QStringLiteral("我的项目/标段.mtf"));
}

TEST_F(ZipArchiveTest, ZipFolderAndExtract)
{
    writeFile(path(QStringLiteral("src/Main.dat")), "main");
    writeFile(path(QStringLiteral("src/sub/a.txt")), "a");
    // An empty folder has no file whose path would imply it, so it survives the round trip only if
    // it gets an entry of its own.
    QDir().mkpath(path(QStringLiteral("src/empty")));
    const QStringList names = zipFolder(path(QStringLiteral("src")), path(QStringLiteral("out.zip")));
    // Folders end in a slash and come before their contents. Upper case sorts ahead of lower case,
    // which puts "Main.dat" before "empty/".
    EXPECT_EQ(names,
        (QStringList { QStringLiteral("Main.dat"), QStringLiteral("empty/"), QStringLiteral("sub/"),
            QStringLiteral("sub/a.txt") }));

    // The target already holds one file that the archive also has and one that it lacks: the first
    // must be replaced, the second left alone.
    writeFile(path(QStringLiteral("dst/Main.dat")), "old main");
    writeFile(path(QStringLiteral("dst/other.txt")), "kept");
    extractZip(path(QStringLiteral("out.zip")), path(QStringLiteral("dst")));
    EXPECT_EQ(readFile(path(QStringLiteral("dst/Main.dat"))), QByteArray("main"));
    EXPECT_EQ(readFile(path(QStringLiteral("dst/sub/a.txt"))), QByteArray("a"));
    EXPECT_EQ(readFile(path(QStringLiteral("dst/other.txt"))), QByteArray("kept"));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("dst/empty"))).isDir());
    // Comparing the whole listing, rather than single files, also catches anything extra that the
    // extraction leaves in the target.
    EXPECT_EQ(everythingBelow(path(QStringLiteral("dst"))),
        (QStringList { QStringLiteral("Main.dat"), QStringLiteral("empty"), QStringLiteral("other.txt"),
            QStringLiteral("sub"), QStringLiteral("sub/a.txt") }))
        << "no side folder is left";
}

TEST_F(ZipArchiveTest, EscapingEntriesAreRefusedAndNothingIsWritten)
{
    // Where "fine.txt" comes first, an extraction that wrote entries as it went would already have
    // left a file behind by the time it met the bad one. In the last archive the name itself is
    // harmless and the entry type is the problem: a link leading out of the target.
    const QList<QList<RawEntry>> archives = {
        { { "fine.txt", "fine" }, { "../escaped.txt", "evil" } },
        { { "fine.txt", "fine" }, { "sub/../../escaped.txt", "evil" } },
        { { "..\\escaped.txt", "evil" } },
        { { "/tmp/qumetra-absolute-entry.txt", "evil" } },
        { { "C:/escaped.txt", "evil" } },
        { { "fine.txt", "fine" }, { "link", "../..", true } },
    };
    for (qsizetype i = 0; i < archives.size(); ++i) {
        SCOPED_TRACE(i);
        const QString zipPath = path(QStringLiteral("evil%1.zip").arg(i));
        buildRawArchive(zipPath, archives[i]);
        // The target lies two levels below the test folder, so "../escaped.txt" would land in
        // "work", where the listing of the whole test folder can see it.
        const QString target = path(QStringLiteral("work/target"));
        QDir().mkpath(target);
        // Taken after the archive and the target exist, so that the extraction is the one step
        // that could change the listing.
        const QStringList outsideBefore = everythingBelow(m_dir.path());
        EXPECT_THROW(extractZip(zipPath, target), EZipError);
        EXPECT_EQ(everythingBelow(m_dir.path()), outsideBefore);
        EXPECT_TRUE(everythingBelow(target).isEmpty());
    }
    // An absolute path would fall outside the test folder and its listing, so it needs a check of
    // its own.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/qumetra-absolute-entry.txt")));
}

TEST_F(ZipArchiveTest, ALinkInTheTargetIsNotFollowed)
{
    QDir().mkpath(path(QStringLiteral("outside")));
    QDir().mkpath(path(QStringLiteral("target")));
    // "target/sub" leads to "outside", so writing "sub/x.txt" through it would create
    // "outside/x.txt". The entry name alone looks harmless, which means the refusal has to come
    // from looking at what is on disk.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("outside")), path(QStringLiteral("target/sub"))));
    buildRawArchive(path(QStringLiteral("a.zip")), { { "sub/x.txt", "x" } });
    EXPECT_THROW(extractZip(path(QStringLiteral("a.zip")), path(QStringLiteral("target"))), EZipError);
    EXPECT_TRUE(everythingBelow(path(QStringLiteral("outside"))).isEmpty());
}

TEST_F(ZipArchiveTest, TruncatedArchiveIsAnError)
{
    writeFile(path(QStringLiteral("src/a.bin")), QByteArray(50000, 'a'));
    writeFile(path(QStringLiteral("src/b.bin")), QByteArray(50000, 'b'));
    zipFolder(path(QStringLiteral("src")), path(QStringLiteral("good.zip")));
    const QByteArray whole = readFile(path(QStringLiteral("good.zip")));
    // The end record of a zip file is at least 22 bytes long and sits at the very end, so even the
    // mildest cut, 10 bytes, leaves it incomplete. The explicit qsizetype casts give the braced
    // list a single element type.
    for (const qsizetype keep : { qsizetype(0), qsizetype(10), whole.size() / 2, whole.size() - 10 }) {
        SCOPED_TRACE(keep);
        writeFile(path(QStringLiteral("cut.zip")), whole.left(keep));
        // The constructor itself must throw; no entry has to be read before the damage is noticed.
        EXPECT_THROW(ZipReader { path(QStringLiteral("cut.zip")) }, EZipError);
        const QString target = path(QStringLiteral("target"));
        EXPECT_THROW(extractZip(path(QStringLiteral("cut.zip")), target), EZipError);
        EXPECT_TRUE(everythingBelow(target).isEmpty());
    }
}

TEST_F(ZipArchiveTest, DamagedBodyIsAnErrorAndNothingIsMovedIn)
{
    QByteArray varied;
    // Gives a repeating pattern of 251 different byte values. The largest product, 199999 * 7919,
    // is about 1.58 billion and still fits an int.
    for (int i = 0; i < 200000; ++i)
        varied.append(char((i * 7919) % 251));
    buildRawArchive(path(QStringLiteral("good.zip")), { { "first.txt", "intact" }, { "second.bin", varied } });
    QByteArray bytes = readFile(path(QStringLiteral("good.zip")));
    // Flip bytes in the middle of the second entry's compressed body; the
    // central directory at the end stays intact.
    const qsizetype middle = bytes.size() / 2;
    // XOR with a nonzero value is certain to change every byte it touches, whatever was there.
    for (qsizetype i = middle; i < middle + 64; ++i)
        bytes[i] = char(bytes[i] ^ 0x5A);
    writeFile(path(QStringLiteral("bad.zip")), bytes);

    // Opening succeeds because the directory is whole. The damage appears only once the data is
    // read, which is what verify() does.
    const ZipReader reader(path(QStringLiteral("bad.zip")));
    EXPECT_THROW(reader.verify(), EZipError);
    // A file already in the target shows that a failed extraction neither removes old content nor
    // adds new.
    writeFile(path(QStringLiteral("target/keep.txt")), "keep");
    EXPECT_THROW(extractZip(path(QStringLiteral("bad.zip")), path(QStringLiteral("target"))), EZipError);
    // "first.txt" is intact in the archive and still must not appear: one damaged entry stops the
    // whole extraction.
    EXPECT_EQ(everythingBelow(path(QStringLiteral("target"))), QStringList { QStringLiteral("keep.txt") });
}

// A reader that takes an entry a block at a time gets its bytes, and learns
// of a damaged body or a size that lies as read() does.
TEST_F(ZipArchiveTest, AnEntryReadAsAStreamGivesItsBytesOrTellsItsDamage)
{
    QByteArray varied;
    for (int i = 0; i < 200000; ++i)
        varied.append(char((i * 7919) % 251));
    buildRawArchive(path(QStringLiteral("good.zip")), { { "first.txt", "intact" }, { "second.bin", varied } });
    // Reads an entry to its end through ZipEntryStream and returns the bytes, or throws if the
    // stream failed on the way.
    const auto streamed = [](const ZipReader& reader, const ZipEntry& entry) {
        ZipEntryStream stream(reader, entry);
        QByteArray bytes;
        char block[5000]; // not a divisor of the inflater's own blocks
        qint64 n = 0;
        while ((n = stream.read(block, sizeof block)) > 0)
            bytes.append(block, n);
        // The loop stops on zero and on a negative result alike, so this call is what separates a
        // normal end from a failure. Without it, a damaged entry would look like a short one.
        stream.ThrowIfFailed();
        return bytes;
    };
    {
        const ZipReader reader(path(QStringLiteral("good.zip")));
        // The second entry is read before the first, so a stream must find its own entry and not
        // depend on archive order.
        EXPECT_EQ(streamed(reader, reader.entries()[1]), varied);
        EXPECT_EQ(streamed(reader, reader.entries()[0]), QByteArray("intact"));
    }

    QByteArray bytes = readFile(path(QStringLiteral("good.zip")));
    // A separate copy takes the damage; the untouched bytes are needed further down for the
    // archive with the false size.
    QByteArray damaged = bytes;
    for (qsizetype i = damaged.size() / 2; i < damaged.size() / 2 + 64; ++i)
        damaged[i] = char(damaged[i] ^ 0x5A);
    writeFile(path(QStringLiteral("bad.zip")), damaged);
    // Both headers of the second entry claim 1000 bytes for its 200000: the
    // local one (name at 30, size at 22) and the central one (46 and 24).
    struct Header {
        QByteArray signature;
        int nameAt;
        int sizeAt;
    };
    for (const Header& header :
        { Header { QByteArray("PK\x03\x04", 4), 30, 22 }, Header { QByteArray("PK\x01\x02", 4), 46, 24 } }) {
        // Both entries carry the same signature, so the search goes on until the name at the
        // header's name offset is "second.bin", which is 10 bytes long.
        qsizetype at = bytes.indexOf(header.signature);
        while (at >= 0 && bytes.mid(at + header.nameAt, 10) != "second.bin")
            at = bytes.indexOf(header.signature, at + 1);
        ASSERT_GE(at, 0);
        // Zip numbers are little-endian: 1000 is 0x3E8 and is stored as E8 03 00 00.
        for (int i = 0; i < 4; ++i)
            bytes[at + header.sizeAt + i] = char((1000 >> (8 * i)) & 0xff);
    }
    writeFile(path(QStringLiteral("liar.zip")), bytes);
    for (const char* name : { "bad.zip", "liar.zip" }) {
        SCOPED_TRACE(name);
        const ZipReader reader(path(QString::fromLatin1(name)));
        EXPECT_THROW(streamed(reader, reader.entries()[1]), EZipError);
        EXPECT_THROW(reader.verify(reader.entries()[1]), EZipError);
        // The trouble stays with its own entry; the first one can still be read from the same
        // archive.
        EXPECT_EQ(streamed(reader, reader.entries()[0]), QByteArray("intact"));
    }
}

// ---- what an extraction may write ---------------------------------------------------

TEST_F(ZipArchiveTest, AnArchiveBeyondItsBudgetIsRefusedBeforeAnythingIsWritten)
{
    // 8 MB of zeros pack into a few KB.
    writeFile(path(QStringLiteral("src/small.txt")), "small");
    QFile zeros(path(QStringLiteral("src/zeros.bin")));
    ASSERT_TRUE(zeros.open(QIODevice::WriteOnly));
    // Growing a file with resize() fills it with zeros, so 8 MB need not be built in memory.
    ASSERT_TRUE(zeros.resize(8 << 20));
    zeros.close();
    zipFolder(path(QStringLiteral("src")), path(QStringLiteral("bomb.zip")));
    // A precondition for the limits below. At under 64 KB, ten times the archive size is under 640
    // KB, so the 1 MB floor decides the budget and the 8 MB file exceeds it.
    ASSERT_LT(QFileInfo(path(QStringLiteral("bomb.zip"))).size(), 64 << 10);

    ZipExtractOptions tight;
    tight.limits.ratio = 10;
    tight.limits.floorBytes = 1 << 20;
    // Written as try and catch, not EXPECT_THROW, because the message shown to the user is checked
    // as well; it must contain the words for "is damaged".
    try {
        extractZip(path(QStringLiteral("bomb.zip")), path(QStringLiteral("target")), tight);
        ADD_FAILURE() << "extracted";
    } catch (const EZipError& error) {
        EXPECT_TRUE(error.userMessage().contains(QStringLiteral("已损坏"))) << error.userMessage().toStdString();
    }
    EXPECT_TRUE(everythingBelow(path(QStringLiteral("target"))).isEmpty());

    // Within a budget that fits, the same archive unpacks.
    tight.limits.floorBytes = 16 << 20;
    // The floor is now 16 MB, above the 8 MB of content, although the ratio is still 10.
    extractZip(path(QStringLiteral("bomb.zip")), path(QStringLiteral("target")), tight);
    EXPECT_EQ(QFileInfo(path(QStringLiteral("target/zeros.bin"))).size(), 8 << 20);
}

TEST(ZipExtractLimits, TheBudgetFollowsTheArchiveBetweenAFloorAndACeiling)
{
    // The defaults work out as 100 times the archive size, but at least 64 MB and at most 8 GB.
    // Half a megabyte would give 50 MB and is raised to 64, while 10 MB gives 1000 MB unchanged.
    const ZipExtractLimits limits;
    const qint64 mb = qint64(1) << 20;
    EXPECT_EQ(limits.budgetFor(0), 64 * mb);
    EXPECT_EQ(limits.budgetFor(mb / 2), 64 * mb);
    EXPECT_EQ(limits.budgetFor(10 * mb), 1000 * mb);
    EXPECT_EQ(limits.budgetFor(qint64(1) << 40), qint64(8) << 30);
    // Multiplying this size by the ratio would overflow qint64, and the answer must still be the
    // ceiling.
    EXPECT_EQ(limits.budgetFor(std::numeric_limits<qint64>::max()), qint64(8) << 30);
}

TEST_F(ZipArchiveTest, AnEntryThatInflatesBeyondItsStoredSizeIsRefused)
{
    buildRawArchive(path(QStringLiteral("good.zip")), { { "big.bin", QByteArray(200000, 'x') } });
    QByteArray bytes = readFile(path(QStringLiteral("good.zip")));
    // Both headers claim 1000 bytes for an entry that inflates to 200000.
    const auto claim = [&bytes](const QByteArray& signature, int offset) {
        const qsizetype at = bytes.indexOf(signature);
        ASSERT_GE(at, 0);
        const quint32 size = 1000;
        for (int i = 0; i < 4; ++i)
            bytes[at + offset + i] = char((size >> (8 * i)) & 0xff);
    };
    // The uncompressed size sits at offset 22 in the local header and at 24 in the central one.
    // Both are changed so that they agree with each other and only the data contradicts them.
    claim(QByteArray("PK\x03\x04", 4), 22);
    claim(QByteArray("PK\x01\x02", 4), 24);
    writeFile(path(QStringLiteral("liar.zip")), bytes);
    EXPECT_THROW(extractZip(path(QStringLiteral("liar.zip")), path(QStringLiteral("target"))), EZipError);
    EXPECT_TRUE(everythingBelow(path(QStringLiteral("target"))).isEmpty());
}

TEST_F(ZipArchiveTest, TheFilterLeavesEntriesOutAndTooManyOrTwiceTheSameAreRefused)
{
    buildRawArchive(path(QStringLiteral("mixed.zip")),
        { { "Main.dat", "main" }, { "junk.bin", "junk" }, { "dir/", "" }, { "dir/inner.txt", "inner" } });
    ZipExtractOptions options;
    // The filter returns true for an entry to unpack. The rest, folders included, come back from
    // extractZip in archive order under their stored names.
    options.filter = [](const QString& relative) { return relative == QLatin1String("Main.dat"); };
    const QStringList skipped = extractZip(path(QStringLiteral("mixed.zip")), path(QStringLiteral("target")), options);
    EXPECT_EQ(
        skipped, (QStringList { QStringLiteral("junk.bin"), QStringLiteral("dir/"), QStringLiteral("dir/inner.txt") }));
    EXPECT_EQ(everythingBelow(path(QStringLiteral("target"))), QStringList { QStringLiteral("Main.dat") });

    ZipExtractOptions few;
    // The archive has four entries, one more than allowed.
    few.limits.maxEntries = 3;
    EXPECT_THROW(extractZip(path(QStringLiteral("mixed.zip")), path(QStringLiteral("few")), few), EZipError);
    EXPECT_TRUE(everythingBelow(path(QStringLiteral("few"))).isEmpty());

    // The same file under two spellings: which is right cannot be told.
    buildRawArchive(path(QStringLiteral("twice.zip")), { { "Main.dat", "one" }, { "./Main.dat", "two" } });
    // "./Main.dat" turns into "Main.dat" once its "." part is dropped, so a comparison of the
    // stored names would miss the clash.
    EXPECT_THROW(extractZip(path(QStringLiteral("twice.zip")), path(QStringLiteral("twice"))), EZipError);
    EXPECT_TRUE(everythingBelow(path(QStringLiteral("twice"))).isEmpty());
}

namespace
{

// The compressed size of each entry, by name.
QMap<QString, qint64> compressedSizesOf(const QString& archivePath)
{
    QMap<QString, qint64> sizes;
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &code);
    // An archive that cannot be opened gives an empty map, and a lookup in it then yields 0.
    if (!archive)
        return sizes;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        // The name in stat belongs to libzip, so it is copied into a QString while the archive is
        // still open.
        sizes.insert(QString::fromUtf8(stat.name), qint64(stat.comp_size));
    }
    zip_close(archive);
    return sizes;
}

// An archive deflated at the fastest level, which this program never uses:
// an entry that keeps its compressed size after a repack was copied as it
// was.
void buildFastArchive(const QString& path, const QList<std::pair<QByteArray, QByteArray>>& entries)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, content] : entries) {
        zip_source_t* source = zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
        const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0);
        // The last argument is the deflate level, 1 being the fastest. It is set per entry and
        // takes effect when zip_close does the packing.
        ASSERT_EQ(zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1), 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

// Text that deflates to different sizes at different levels.
QByteArray periodBytes()
{
    // A generator with a fixed start gives the same text on every run, so the compressed sizes are
    // repeatable. The state wraps modulo 2^32: the first step turns 7 into 3429651764, whose upper
    // 16 bits are 52332, so the text begins with "2332" and a space. The result can run up to four
    // bytes past 200000, since the length is checked before a whole number is added.
    QByteArray bytes;
    quint32 state = 7;
    while (bytes.size() < 200000) {
        state = state * 1103515245u + 12345u;
        bytes += QByteArray::number((state >> 16) % 5000) + (state % 3 ? ' ' : '\n');
    }
    return bytes;
}

} // namespace

TEST_F(ZipArchiveTest, ARepackCopiesOnlyTheEntriesThatHoldTheSameBytes)
{
    const QByteArray period = periodBytes();
    QByteArray changed = period;
    // With equal sizes, and a difference this far in, neither the length nor a look at the
    // beginning can reveal the change.
    changed[150000] = changed[150000] == 'x' ? 'y' : 'x'; // same size, one byte far on
    // "gone.dat" exists only in the earlier archive and must not be carried over, since the folder
    // decides what goes in.
    buildFastArchive(path(QStringLiteral("earlier.zip")),
        { { "Phase1.dat", period }, { "Phase2.dat", period }, { "Main.dat", "old main" }, { "gone.dat", "x" } });
    writeFile(path(QStringLiteral("src/Phase1.dat")), period);
    writeFile(path(QStringLiteral("src/Phase2.dat")), changed);
    writeFile(path(QStringLiteral("src/Main.dat")), "the new main database");
    writeFile(path(QStringLiteral("src/新.dat")), "new");

    const QStringList names
        = zipFolder(path(QStringLiteral("src")), path(QStringLiteral("out.zip")), path(QStringLiteral("earlier.zip")));
    EXPECT_EQ(names,
        (QStringList { QStringLiteral("Main.dat"), QStringLiteral("Phase1.dat"), QStringLiteral("Phase2.dat"),
            QStringLiteral("新.dat") }));
    // Packed without an earlier archive, this gives the compressed sizes that the program's own
    // level produces, as the reference for a file packed afresh.
    zipFolder(path(QStringLiteral("src")), path(QStringLiteral("fresh.zip")));
    const QMap<QString, qint64> earlier = compressedSizesOf(path(QStringLiteral("earlier.zip")));
    const QMap<QString, qint64> repacked = compressedSizesOf(path(QStringLiteral("out.zip")));
    const QMap<QString, qint64> fresh = compressedSizesOf(path(QStringLiteral("fresh.zip")));
    ASSERT_NE(fresh.value(QStringLiteral("Phase1.dat")), earlier.value(QStringLiteral("Phase1.dat")))
        << "the levels must differ for the test to tell a copy";
    EXPECT_EQ(repacked.value(QStringLiteral("Phase1.dat")), earlier.value(QStringLiteral("Phase1.dat")))
        << "the unchanged file is copied";
    EXPECT_EQ(repacked.value(QStringLiteral("Phase2.dat")), fresh.value(QStringLiteral("Phase2.dat")))
        << "a changed file is packed afresh";

    // Equal sizes do not prove equal bytes, so the contents are read back too, for copied and
    // newly packed entries alike.
    const ZipReader reader(path(QStringLiteral("out.zip")));
    EXPECT_NO_THROW(reader.verify());
    QMap<QString, QByteArray> contents;
    for (const ZipEntry& entry : reader.entries())
        contents.insert(entry.name, reader.read(entry));
    EXPECT_EQ(contents.value(QStringLiteral("Phase1.dat")), period);
    EXPECT_EQ(contents.value(QStringLiteral("Phase2.dat")), changed);
    EXPECT_EQ(contents.value(QStringLiteral("Main.dat")), QByteArray("the new main database"));
    EXPECT_EQ(contents.value(QStringLiteral("新.dat")), QByteArray("new"));
}

TEST_F(ZipArchiveTest, AnEarlierArchiveThatDoesNotOpenIsNotUsed)
{
    writeFile(path(QStringLiteral("earlier.zip")), "no archive at all");
    writeFile(path(QStringLiteral("src/Main.dat")), "main");
    // One path holds a file that is no archive, the other does not exist. Neither may make
    // zipFolder fail; it packs everything afresh.
    for (const QString& earlier : { path(QStringLiteral("earlier.zip")), path(QStringLiteral("missing.zip")) }) {
        SCOPED_TRACE(earlier.toStdString());
        zipFolder(path(QStringLiteral("src")), path(QStringLiteral("out.zip")), earlier);
        // The reader is local to the loop body, so it is gone before the next pass writes
        // "out.zip" again.
        const ZipReader reader(path(QStringLiteral("out.zip")));
        ASSERT_EQ(reader.entries().size(), 1);
        EXPECT_EQ(reader.read(reader.entries()[0]), QByteArray("main"));
    }
}
