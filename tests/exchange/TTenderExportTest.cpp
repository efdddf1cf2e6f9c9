/*
 * Checks how a tender row is written as Info.xml and how that document is packed with the tender
 * file into a zip archive. A shared sample row feeds the tests, and a small parser turns the
 * generated XML back into an ordered attribute list for comparison. The last test reaches the
 * exporter through the project manager's backups, which needs the exporter installed first and
 * taken out again at the end.
 */
#include "exchange/TTenderExport.h"
#include "dataset/TndIDTree.h"
#include "platform/ZipArchive.h"
#include "project/manager/TProjectManagerData.h"
#include "project/util/AppPaths.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace
{

// The prices are picked for their written form: a plain fraction, zero, a huge and a tiny value,
// and a negative one. The name carries <, >, & and quotes, so it survives only if the writer
// escapes it.
TTenderListRow sampleRow()
{
    TTenderListRow row;
    row.ID = 7;
    row.Name = QStringLiteral("一标段 <K0+000>&\"路基\"");
    row.Type = 1;
    row.FileName = QStringLiteral("{TENDER}");
    row.DealTotalPrice = 1234.5;
    row.PhaseTotalPrice = 0;
    row.EndDealTotalPrice = 1e20;
    row.EndChangeTotalPrice = -0.25;
    row.EndTotalPrice = 1.5e-7;
    row.PreTotalPrice = 98765432.1;
    row.PhasePay = 12;
    row.Deal_BGLTotalPrice = 2000;
    row.PhaseCount = 3;
    row.AuditStatus = -1;
    row.CommonDigit = 2;
    row.DealPayDigit = 0;
    return row;
}

// The attributes of ProjectInfo in the order they stand.
QList<QPair<QString, QString>> projectInfo(const QByteArray& xml)
{
    // GB18030 contains all of GB2312, the encoding the document declares. Decoding first hands the
    // reader finished text.
    QXmlStreamReader reader(QStringDecoder("GB18030").decode(xml));
    QList<QPair<QString, QString>> attributes;
    // The first pass enters the root and the second reaches ProjectInfo. Without that element the
    // list stays empty.
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("ProjectInfo")) {
            for (const QXmlStreamAttribute& a : reader.attributes())
                attributes.append({ a.name().toString(), a.value().toString() });
            break;
        }
    }
    return attributes;
}

TEST(TTenderExport, NumbersAreWrittenInTheShortGeneralForm)
{
    struct Case {
        double value;
        const char* text;
    };
    // 0.1 + 0.2 is stored as 0.30000000000000004, so the expected 0.3 shows rounding, while the 15
    // digits of 123456789012345 must all survive without an exponent.
    const Case cases[] = { { 1234.5, "1234.5" }, { 0, "0" }, { 1e20, "1E20" }, { 1.5e-7, "1.5E-7" }, { -0.25, "-0.25" },
        { 98765432.1, "98765432.1" }, { 0.1 + 0.2, "0.3" }, { 123456789012345.0, "123456789012345" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(InfoXmlNumber(c.value), QString::fromLatin1(c.text));
    }
}

TEST(TTenderExport, InfoXmlDescribesTheRowUnderTheTargetsName)
{
    const QByteArray xml = TenderInfoXml(sampleRow(), QStringLiteral("o1"));
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<ProjectMangerInfo>\n"));
    // List equality also compares positions, so moving an attribute fails the test. FileName must
    // be the target's name o1, not the row's {TENDER}.
    const QList<QPair<QString, QString>> expected = {
        { "ProjectName", "一标段 <K0+000>&\"路基\"" },
        { "DealTotalPrice", "1234.5" },
        { "PhaseTotalPrice", "0" },
        { "EndDealTotalPrice", "1E20" },
        { "EndChangeTotalPrice", "-0.25" },
        { "EndTotalPrice", "1.5E-7" },
        { "PreTotalPrice", "98765432.1" },
        { "PhasePay", "12" },
        { "Deal_BGLTotalPrice", "2000" },
        { "PhaseCount", "3" },
        { "AuditStatus", "-1" },
        { "FileName", "o1" },
        { "CommonDigit", "2" },
        { "DealPayDigit", "0" },
    };
    EXPECT_EQ(projectInfo(xml), expected);
    const QString text = QStringDecoder("GB18030").decode(xml);
    EXPECT_TRUE(text.contains(QStringLiteral("<TenderProperty/>"))) << text.toStdString();
}

TEST(TTenderExport, TheExportHoldsInfoXmlAndTheTenderFile)
{
    // Stored under the row's FileName, which is where the export looks for the tender's content.
    writeFile(GetProjectsPath() + QStringLiteral("{TENDER}"), "the tender file");
    const QString target = GetExePath() + QStringLiteral("导出/一标段.mtf");
    QDir().mkpath(QFileInfo(target).absolutePath());
    // Declared outside the block so that the path can still be checked after the exporter is
    // destroyed.
    QString tempFolder;
    {
        TTenderExport tenderExport(sampleRow(), target);
        tempFolder = tenderExport.TempFolder();
        tenderExport.ExportTo();
    }
    EXPECT_FALSE(QFileInfo::exists(tempFolder)) << "the temporary folder goes with the export";

    ZipReader zip(target);
    QStringList names;
    for (const ZipEntry& entry : zip.entries())
        names << entry.name;
    names.sort();
    EXPECT_EQ(names, QStringList({ "Info.xml", "一标段" }));
    // Index 11 is FileName in the attribute order, counted from 0. If attributes were missing,
    // value() would give an empty pair and the check would fail without reading out of bounds.
    for (const ZipEntry& entry : zip.entries()) {
        if (entry.name == QStringLiteral("一标段"))
            EXPECT_EQ(zip.read(entry), "the tender file");
        else
            EXPECT_EQ(projectInfo(zip.read(entry)).value(11).second, QStringLiteral("一标段"));
    }
}

TEST(TTenderExport, AMissingTenderFileLeavesInfoXmlAloneAndAnUnsafeNameWritesNothing)
{
    const QString target = GetExePath() + QStringLiteral("a.mtf");
    {
        TTenderExport tenderExport(sampleRow(), target);
        tenderExport.ExportTo();
    }
    ZipReader zip(target);
    // Must stop the test on failure, since the next line reads entry 0.
    ASSERT_EQ(zip.entries().size(), 1);
    EXPECT_EQ(zip.entries()[0].name, QStringLiteral("Info.xml"));

    for (const char* fileName : { "../x", "", "/etc/passwd" }) {
        SCOPED_TRACE(fileName);
        TTenderListRow row = sampleRow();
        row.FileName = QString::fromUtf8(fileName);
        const QString unsafeTarget = GetExePath() + QStringLiteral("b.mtf");
        TTenderExport tenderExport(row, unsafeTarget);
        // Only ExportTo may throw: an exception from the constructor above would escape this check
        // and fail the test.
        EXPECT_THROW(tenderExport.ExportTo(), EQmError);
        EXPECT_FALSE(QFileInfo::exists(unsafeTarget));
    }
}

TEST(TTenderExport, TheTenderListsBackupsAreTenderExports)
{
    ScriptedInteraction ui;
    InstallTenderExport();
    QDir().mkpath(GetDataPath());
    // QFile::copy does not overwrite, so this also requires that no base file exists yet.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QM_BASE_DAT), GetBaseDatPath()));
    {
        TProjectManagerData list;
        list.Open();
        const int id = list.AddTender(QStringLiteral("一标段"), nullptr)->ID();
        const QString tenderFile = GetProjectsPath() + list.GetRow(id)->FileName;

        list.BackupTenderOnOpen(id);
        list.BackupTenderOnOpen(id); // the same day: no second copy
        list.BackupTenderAfterSave(id);
        const QString folder = list.GetBackupFolder(id);
        QStringList copies = QDir(folder).entryList({ QStringLiteral("*.mtf") }, QDir::Files, QDir::Name);
        // Two backups on opening leave the single o1, and the one after saving adds s1.
        EXPECT_EQ(copies, QStringList({ "o1.mtf", "s1.mtf" }));

        ZipReader zip(folder + QStringLiteral("o1.mtf"));
        QStringList names;
        for (const ZipEntry& entry : zip.entries()) {
            names << entry.name;
            if (entry.name == QStringLiteral("o1"))
                EXPECT_EQ(zip.read(entry), readFile(tenderFile)) << "the copy holds the tender file itself";
        }
        names.sort();
        EXPECT_EQ(names, QStringList({ "Info.xml", "o1" }));

        const QString safety = list.ExportTender(id);
        EXPECT_TRUE(QFileInfo(safety).isFile());
    }
    EXPECT_TRUE(ui.messages().isEmpty());
    // The exporter is held statically and would otherwise stay installed for later tests.
    TProjectManagerData::SetTenderExporter({});
}

} // namespace
