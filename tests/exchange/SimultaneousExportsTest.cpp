// Two program runs exporting the same tender at the same moment (two users of
// one program folder, or a receipt beside a running import): every export is
// a file of its own, none replaces another.

#include "dataset/TndIDTree.h"
#include "exchange/ExchangeArchive.h"
#include "project/manager/TProjectManagerData.h"
#include "project/util/AppPaths.h"
#include "tests/exchange/ExchangeFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <array>
#include <memory>

namespace
{

using SimultaneousExports = ExchangeParties;

// Reads the child's lines up to one equal to `line`; false when it ends first.
bool waitForLine(QProcess& child, const QByteArray& line)
{
    while (child.waitForReadyRead(300000) || child.canReadLine()) {
        while (child.canReadLine())
            if (child.readLine().trimmed() == line)
                return true;
    }
    return false;
}

TEST_F(SimultaneousExports, TwoRunsExportingAtOnceKeepEveryCopy)
{
    constexpr int kExportsEach = 5;
    list().Save();
    const QByteArray tenderFile = readFile(tenderFileOf(k1));

    // Both runs open the list one after the other, then wait at the start
    // line; one line on their input starts both.
    std::array<std::unique_ptr<QProcess>, 2> runs;
    for (auto& run : runs) {
        run = std::make_unique<QProcess>();
        run->start(QStringLiteral(QM_EXPORT_CHILD), { QString::number(k1->ID()), QString::number(kExportsEach) });
        ASSERT_TRUE(run->waitForStarted());
        ASSERT_TRUE(waitForLine(*run, "READY")) << run->readAllStandardError().toStdString();
    }
    for (auto& run : runs)
        run->write("GO\n");
    for (auto& run : runs)
        ASSERT_TRUE(run->waitForBytesWritten());

    QStringList reported;
    for (auto& run : runs) {
        ASSERT_TRUE(run->waitForFinished(600000));
        EXPECT_EQ(run->exitCode(), 0) << run->readAllStandardError().toStdString();
        for (const QByteArray& line : run->readAllStandardOutput().split('\n'))
            if (!line.trimmed().isEmpty())
                reported << QString::fromUtf8(line.trimmed());
    }
    ASSERT_EQ(reported.size(), 2 * kExportsEach);
    EXPECT_EQ(QSet<QString>(reported.begin(), reported.end()).size(), 2 * kExportsEach) << "ten names";

    const QStringList kept = QDir(GetTenderBackupPath()).entryList({ QStringLiteral("*.mtf") }, QDir::Files);
    EXPECT_EQ(kept.size(), 2 * kExportsEach) << kept.join(QLatin1Char('\n')).toStdString();
    for (const QString& name : reported) {
        SCOPED_TRACE(name.toStdString());
        QTemporaryDir folder;
        const QString packed = UnpackExchangeFile(name, folder.path());
        EXPECT_EQ(readFile(folder.filePath(packed)), tenderFile) << "a whole copy";
    }
}

} // namespace
