/*
 * Builds a program folder for each test and turns generated tenders into files that the code under
 * test can open. The constructor lays out the folders and shipped files, then installs the
 * modules. writeTender generates the databases, lets the caller edit them and zips them into the
 * projects folder; the path it returns can go to writeExchangeFile, and its simpleName to
 * openFull. tableText stands apart and turns query results into text that tests can compare.
 */
#include "tests/measure/PartialTenderFixture.h"
#include "tests/support/ListedTender.h"

#include "measure/TenderModules.h"
#include "platform/SqlDatabase.h"
#include "platform/ZipArchive.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

PartialTender::PartialTender()
{
    QDir().mkpath(GetDataPath());
    QDir().mkpath(GetProjectsPath());
    // QFile::copy does not overwrite, so the target must not exist yet. EXPECT is used because
    // ASSERT macros cannot return from a constructor.
    EXPECT_TRUE(QFile::copy(QStringLiteral(QM_BASE_DAT), GetBaseDatPath()));
    EXPECT_TRUE(QFile::copy(QStringLiteral(QM_DATA_SOURCE_DIR "/Template.xls"), GetTemplateXlsPath()));
    InstallTenderModules();
}

PartialTender::~PartialTender()
{
    UninstallTenderModules();
}

TenderSpec PartialTender::threePeriods(unsigned seed)
{
    TenderSpec spec;
    spec.bills = 400;
    spec.seed = seed;
    spec.periods = 3;
    // Two rounds give the stage indexes 0 to 2 that the tests expect.
    spec.auditRounds = 2;
    spec.paymentItems = 6;
    spec.contractPrice = 5e7;
    return spec;
}

QString PartialTender::writeTender(
    const QString& simpleName, const TenderSpec& spec, const std::function<void(const QString&)>& edit)
{
    const QString folder = scratch.filePath(QStringLiteral("gen-") + simpleName);
    // Clears what an earlier call with the same name left behind.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    // Holds the result of the latest call only.
    generated = writeTenderFolder(folder, spec);
    if (edit)
        edit(folder);
    // The name is appended directly, so the projects path must end with a separator.
    const QString file = GetProjectsPath() + simpleName;
    zipFolder(folder, file);
    return file;
}

QString PartialTender::writeExchangeFile(const QString& tenderFile, const QString& fileName)
{
    const QString folder = scratch.filePath(QStringLiteral("exchange-") + QFileInfo(tenderFile).fileName());
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    EXPECT_TRUE(QFile::copy(tenderFile, QDir(folder).filePath(fileName)));
    // fileName goes into the XML unescaped, so it must not contain characters such as & or quotes.
    writeFile(QDir(folder).filePath(QStringLiteral("Info.xml")),
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><ProjectInfo Name=\"一标段\" FileName=\"%1\"/>"
            "</Root>\n")
            .arg(fileName)
            .toUtf8());
    const QString file = scratch.filePath(QFileInfo(tenderFile).fileName() + QStringLiteral(".rmf"));
    zipFolder(folder, file);
    return file;
}

std::unique_ptr<TProjectData> PartialTender::openFull(const QString& simpleName)
{
    return OpenListedTender(simpleName, QStringLiteral("一标段"));
}

// Rows (1, a) and (2, b) give "1|a", a line break and "2|b"; no rows give an empty text. The names
// become part of the SQL, as identifiers cannot be bound.
QString tableText(SqlDatabase& db, const QString& table, const QString& columns, const QString& order)
{
    QStringList rows;
    SqlStatement select = db.prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(columns, table, order));
    while (select.step()) {
        QStringList values;
        for (int i = 0; i < select.columnCount(); ++i)
            values << select.value(i).toString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('\n'));
}
