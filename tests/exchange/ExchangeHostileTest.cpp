// Exchange files made to harm: names that leave the folder, links, bombs,
// a FileName with a path and a tender file that is no tender. Each is refused
// before anything is written, and the tender list stays as it was.

#include "dataset/TndIDTree.h"
#include "exchange/TReceiveProject.h"
#include "exchange/TTenderImport.h"
#include "platform/QmError.h"
#include "platform/ZipArchive.h"
#include "project/manager/TProjectManagerData.h"
#include "project/util/AppPaths.h"
#include "tests/exchange/ExchangeFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <zip.h>

namespace
{

// One archive entry; for a symbolic link, content holds the path the link points to.
struct RawEntry {
    QByteArray name;
    QByteArray content;
    bool symlink = false;
};

// An archive written with raw libzip, names exactly as given.
void buildRawArchive(const QString& path, const QList<RawEntry>& entries)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const RawEntry& entry : entries) {
        // The last argument 0 leaves the buffer with the caller, and libzip reads it when the
        // archive is closed. The entries must therefore stay alive and unchanged until zip_close
        // below.
        zip_source_t* source
            = zip_source_buffer(archive, entry.content.constData(), zip_uint64_t(entry.content.size()), 0);
        ASSERT_NE(source, nullptr);
        const zip_int64_t index = zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_RAW);
        ASSERT_GE(index, 0) << zip_strerror(archive);
        // The Unix file mode sits in the upper 16 bits of the attributes: S_IFLNK | 0777 is
        // 0xA1FF, stored as 0xA1FF0000.
        if (entry.symlink)
            ASSERT_EQ(zip_file_set_external_attributes(
                          archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, zip_uint32_t(S_IFLNK | 0777) << 16),
                0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

// Holds the parts of one sound submission in memory, so that a case can spoil a single part and
// keep the others valid.
class HostileFiles : public ExchangeParties
{
protected:
    HostileFiles()
    {
        // A sound submission to take its parts from.
        const QString submission = submitK1();
        ZipReader zip(submission);
        // Whatever is not Info.xml is taken as the tender, which relies on the submission having
        // just these two entries.
        for (const ZipEntry& entry : zip.entries()) {
            if (entry.name == QLatin1String("Info.xml"))
                info = zip.read(entry);
            else
                tender = zip.read(entry);
        }
        tenderName = row(k1).FileName.toUtf8();
        QFile::remove(submission);
    }
    QByteArray infoNaming(const QByteArray& fileName) const
    {
        // Works on a copy, as replace changes the array in place and info is used by the other
        // cases. The search text includes the attribute name and quotes; if it does not occur, the
        // text comes back unchanged.
        return QByteArray(info).replace("FileName=\"" + tenderName + "\"", "FileName=\"" + fileName + "\"");
    }

    QByteArray info;
    QByteArray tender;
    QByteArray tenderName;
};

} // namespace

TEST_F(HostileFiles, EachIsRefusedWithNothingWrittenAndTheListUnchanged)
{
    // cleanPath resolves the "..", so with a program folder /a/prog/ this is /a/escaped, beside
    // the folder and not in it.
    const QString outside = QDir::cleanPath(GetExePath() + QStringLiteral("../escaped"));
    // 80 MiB of zeros, which deflate packs into a very small archive.
    const QByteArray zeros(80 << 20, '\0');
    struct Case {
        const char* what;
        QList<RawEntry> entries;
        // A submission whose tender does not open fails its take-over (the
        // receipt's result 3); everything else raises.
        bool takeOverFails = false;
    };
    const Case cases[] = {
        { "a name with ../", { { "Info.xml", info }, { tenderName, tender }, { "../escaped", "x" } } },
        { "an absolute name", { { "Info.xml", info }, { tenderName, tender }, { QFile::encodeName(outside), "x" } } },
        { "a symbolic link as the tender file", { { "Info.xml", info }, { tenderName, "/etc/passwd", true } } },
        { "a link beside", { { "Info.xml", info }, { tenderName, tender }, { "escaped", "../../escaped", true } } },
        { "a bomb", { { "Info.xml", info }, { tenderName, zeros } } },
        { "a FileName with a path",
            { { "Info.xml", infoNaming("sub/" + tenderName) }, { "sub/" + tenderName, tender } } },
        { "a FileName leaving the folder", { { "Info.xml", infoNaming("../" + tenderName) }, { tenderName, tender } } },
        { "a damaged inner tender", { { "Info.xml", info }, { tenderName, QByteArray(9000, '\x3c') } }, true },
    };
    // Both baselines are taken once, before the loop: no case may change the list or the files, so
    // they hold for every case.
    const int nodes = list().Tree().GetCount();
    const QMap<QString, QByteArray> files = programFiles();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written to the system's temporary folder and not to GetExePath(), so the archive itself
        // does not count as a change in programFiles().
        const QString file = QDir(QDir::tempPath()).filePath(QStringLiteral("hostile.rmf"));
        buildRawArchive(file, c.entries);
        // The receiver needs a name here, because its result is read after Execute has returned
        // null.
        if (c.takeOverFails) {
            TReceiveProject receive(supervisor);
            EXPECT_EQ(receive.Execute(file), nullptr);
            EXPECT_EQ(receive.Result(), TReceiveResult::TakeOverFailed);
        } else {
            EXPECT_THROW(TReceiveProject(supervisor).Execute(file), EQmError);
        }
        // The import raises for the damaged tender too, where the receipt reports a result
        // instead. The checks below come after both attempts and so cover the two together.
        EXPECT_THROW(TTenderImport(supervisor, QStringLiteral("导入"), file).Execute(), EQmError);
        EXPECT_FALSE(QFileInfo::exists(outside));
        EXPECT_EQ(list().Tree().GetCount(), nodes);
        EXPECT_EQ(programFiles(), files);
        QFile::remove(file);
    }
}
