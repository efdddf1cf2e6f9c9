// Info.xml as the exchange files write and read it, and the submission and
// reply files of a tender: their check and their default names.

#include "exchange/TReportBase.h"
#include "dataset/TndIDTree.h"
#include "exchange/ExchangeArchive.h"
#include "exchange/InfoXml.h"
#include "exchange/TTenderFileChecker.h"
#include "platform/QmError.h"
#include "platform/SqlDatabase.h"
#include "platform/ZipArchive.h"
#include "project/util/AppPaths.h"
#include "tests/exchange/ExchangeFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFiles.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace
{

QByteArray infoXml(const QString& attributes)
{
    // The attributes are put in as they are, without escaping, so the caller passes complete
    // name="value" pairs. This lets a test leave one out or give it a value InfoXmlBytes would not
    // write.
    return ExchangeXmlBytes(
        QStringLiteral("<ProjectMangerInfo><ProjectInfo %1/><TenderProperty/></ProjectMangerInfo>").arg(attributes));
}

// The attributes of ProjectInfo in the order written.
QList<std::pair<QString, QString>> projectInfoAttributes(const QByteArray& bytes)
{
    // Decoded by hand as GB18030, because the declaration names GB2312. The declaration is then
    // cut off, since the text is a QString by now and the encoding it names no longer applies.
    QString text = QStringDecoder("GB18030").decode(bytes);
    text.remove(0, text.indexOf(QLatin1String("?>")) + 2);
    QXmlStreamReader xml(text);
    QList<std::pair<QString, QString>> attributes;
    // A start element with another name, such as the root, is not skipped: the next call steps
    // into it and so reaches ProjectInfo. The loop ends there, as one element is wanted.
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("ProjectInfo"))
            continue;
        for (const QXmlStreamAttribute& a : xml.attributes())
            attributes.append({ a.name().toString(), a.value().toString() });
        break;
    }
    return attributes;
}

TInfoXmlValues readInfo(const QByteArray& bytes)
{
    // ReadInfoXml takes a path, so the bytes pass through a file that is removed when this
    // function returns.
    QTemporaryDir folder;
    writeFile(folder.filePath(QStringLiteral("Info.xml")), bytes);
    return ReadInfoXml(folder.filePath(QStringLiteral("Info.xml")));
}

// DealTotalPrice is the only figure written as "1", so a test can replace that text to change this
// one attribute. The blank at the end separates the attributes appended after it.
const QString kFigures
    = QStringLiteral("DealTotalPrice=\"1\" PhaseTotalPrice=\"0\" EndDealTotalPrice=\"0\" "
                     "EndChangeTotalPrice=\"0\" EndTotalPrice=\"0\" PreTotalPrice=\"0\" PhasePay=\"0\" ");

} // namespace

TEST(InfoXml, WritesEveryAttributeInItsOrderAndReadsItBack)
{
    TInfoXmlValues values;
    values.ProjectName = QStringLiteral("朱镕基大道K1");
    values.NeedUpdate = false;
    // The large figure checks the exponent form, 1E20. The sum 0.1 + 0.2 below is
    // 0.30000000000000004 as a double and must be written as 0.3.
    values.DealTotalPrice = 1e20;
    values.PhaseTotalPrice = 1234.5;
    values.PhasePay = 0.1 + 0.2;
    // An explicit zero, not an absent value. Figures not set here, such as EndDealTotalPrice and
    // DealPayDigit, are expected as "0" too.
    values.Deal_BGLTotalPrice = 0;
    values.PhaseCount = 3;
    values.AuditStatus = -1;
    values.FileName = QStringLiteral("{A}");
    values.CommonDigit = 2;
    const QByteArray bytes = InfoXmlBytes(values);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"GB2312\"?>"));
    const QList<std::pair<QString, QString>> expected {
        { QStringLiteral("ProjectName"), QStringLiteral("朱镕基大道K1") },
        { QStringLiteral("NeedUpdate"), QStringLiteral("False") },
        { QStringLiteral("DealTotalPrice"), QStringLiteral("1E20") },
        { QStringLiteral("PhaseTotalPrice"), QStringLiteral("1234.5") },
        { QStringLiteral("EndDealTotalPrice"), QStringLiteral("0") },
        { QStringLiteral("EndChangeTotalPrice"), QStringLiteral("0") },
        { QStringLiteral("EndTotalPrice"), QStringLiteral("0") },
        { QStringLiteral("PreTotalPrice"), QStringLiteral("0") },
        { QStringLiteral("PhasePay"), QStringLiteral("0.3") },
        { QStringLiteral("Deal_BGLTotalPrice"), QStringLiteral("0") },
        { QStringLiteral("PhaseCount"), QStringLiteral("3") },
        { QStringLiteral("AuditStatus"), QStringLiteral("-1") },
        { QStringLiteral("FileName"), QStringLiteral("{A}") },
        { QStringLiteral("CommonDigit"), QStringLiteral("2") },
        { QStringLiteral("DealPayDigit"), QStringLiteral("0") },
    };
    // Both sides are lists, not maps, so the order of the attributes counts as well as their
    // values.
    EXPECT_EQ(projectInfoAttributes(bytes), expected);
    // 镕 is outside GB2312: the bytes are GB18030 all the same.
    const QByteArray rong = QStringEncoder("GB18030").encode(QStringLiteral("镕"));
    EXPECT_TRUE(bytes.contains(rong));

    const TInfoXmlValues back = readInfo(bytes);
    EXPECT_EQ(back.ProjectName, values.ProjectName);
    EXPECT_EQ(back.NeedUpdate, std::optional<bool>(false));
    // Compared without a tolerance: the written text has to lead back to the same double.
    EXPECT_EQ(back.DealTotalPrice, 1e20);
    EXPECT_EQ(back.PhaseTotalPrice, 1234.5);
    EXPECT_EQ(back.AuditStatus, -1);
    EXPECT_EQ(back.FileName, values.FileName);
}

TEST(InfoXml, ReadingTakesPointOrCommaAndRefusesWhatIsNoNumber)
{
    struct Case {
        const char* what;
        QString attributes;
        std::optional<double> deal; // nullopt: the read fails
        int commonDigit = 0;
    };
    const QString counts = QStringLiteral("PhaseCount=\"3\" AuditStatus=\"0\" ");
    // Faults are not all treated alike. An unreadable CommonDigit falls back to 0, while a missing
    // AuditStatus, an empty PhaseCount or a money text that is no number fails the read. Values
    // out of range, AuditStatus -2 and DealPayDigit 11, fail it too. A comma counts as the decimal
    // sign, so "1234,5" is 1234.5.
    const Case cases[] = {
        { "point", QString(kFigures).replace(QStringLiteral("\"1\""), QStringLiteral("\"1234.5\"")) + counts, 1234.5 },
        { "comma", QString(kFigures).replace(QStringLiteral("\"1\""), QStringLiteral("\"1234,5\"")) + counts, 1234.5 },
        { "CommonDigit abc", kFigures + counts + QStringLiteral("CommonDigit=\"abc\""), 1, 0 },
        { "CommonDigit 4", kFigures + counts + QStringLiteral("CommonDigit=\"4\""), 1, 4 },
        { "AuditStatus missing", kFigures + QStringLiteral("PhaseCount=\"3\""), std::nullopt },
        { "PhaseCount empty", kFigures + QStringLiteral("PhaseCount=\"\" AuditStatus=\"0\""), std::nullopt },
        { "money text", QString(kFigures).replace(QStringLiteral("\"1\""), QStringLiteral("\"一\"")) + counts,
            std::nullopt },
        { "AuditStatus -2", kFigures + QStringLiteral("PhaseCount=\"3\" AuditStatus=\"-2\""), std::nullopt },
        { "DealPayDigit 11", kFigures + counts + QStringLiteral("DealPayDigit=\"11\""), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.deal) {
            EXPECT_THROW(readInfo(infoXml(c.attributes)), EQmError);
            continue;
        }
        const TInfoXmlValues values = readInfo(infoXml(c.attributes));
        EXPECT_EQ(values.DealTotalPrice, *c.deal);
        EXPECT_EQ(values.CommonDigit, c.commonDigit);
        // No case writes these two attributes. They must read as absent and not as 0 or false, so
        // that a caller can tell the difference.
        EXPECT_FALSE(values.Deal_BGLTotalPrice.has_value());
        EXPECT_FALSE(values.NeedUpdate.has_value());
    }
}

namespace
{

using ReportFiles = ExchangeParties;

QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

TInfoXmlValues infoOf(const QString& exchangeFile)
{
    // The values are read while the folder exists and returned on their own, so nothing refers to
    // it afterwards.
    QTemporaryDir folder;
    UnpackExchangeFile(exchangeFile, folder.path());
    return ReadInfoXml(folder.filePath(QStringLiteral("Info.xml")));
}

} // namespace

TEST_F(ReportFiles, ASubmissionCarriesTheDraftAndAReplyTheRepliedStatus)
{
    const QString submission = submitK1();
    const TInfoXmlValues submitted = infoOf(submission);
    EXPECT_EQ(submitted.ProjectName, QStringLiteral("K1"));
    // A submission asks for an update and a reply does not. With the status, 0 against -1, this is
    // what sets the two kinds apart in Info.xml.
    EXPECT_EQ(submitted.NeedUpdate, std::optional<bool>(true));
    EXPECT_EQ(submitted.PhaseCount, 3);
    EXPECT_EQ(submitted.AuditStatus, 0);
    EXPECT_EQ(submitted.FileName, row(k1).FileName);
    EXPECT_EQ(submitted.CommonDigit, 2);
    EXPECT_DOUBLE_EQ(submitted.DealTotalPrice, generated.totalPrice);

    // The export of the reply changes status and locks, so the bytes before it are kept to show
    // that K1's own file was not the one written to.
    const QByteArray before = readFile(tenderFileOf(k1));
    const QString reply = GetExePath() + QStringLiteral("K1.arf");
    ASSERT_TRUE(TReplyProject(QStringLiteral("K1"), tenderFileOf(k1), k1->ID()).ExportTo(reply));
    const TInfoXmlValues replied = infoOf(reply);
    EXPECT_EQ(replied.NeedUpdate, std::optional<bool>(false));
    EXPECT_EQ(replied.AuditStatus, -1);
    TTenderFileChecker checker;
    EXPECT_TRUE(checker.Check(reply));
    // Check fills these fields from the file it was given, so they are read after it.
    EXPECT_EQ(checker.AuditStatus, -1);
    EXPECT_EQ(checker.PhaseCount, 3);
    // The locks of the reply landed in the copy only.
    EXPECT_EQ(readFile(tenderFileOf(k1)), before);
}

TEST_F(ReportFiles, ATenderWhoseLastPeriodDisagreesWithItsStatusWritesNoFile)
{
    // AuditStatus 2 while the last period holds one audit round.
    QTemporaryDir folder;
    TenderSpec oneRound = spec;
    oneRound.auditRounds = 1;
    writeTenderFolder(folder.path(), oneRound);
    {
        // The block closes the database before the folder is zipped, so the change is in Main.dat
        // when it is packed.
        SqlDatabase db = SqlDatabase::open(folder.filePath(QStringLiteral("Main.dat")));
        db.execute(QStringLiteral("UPDATE ProjProperties SET PropValue = '2' WHERE Name = 'AuditStatus'"));
    }
    zipFolder(folder.path(), tenderFileOf(k1));
    const QString target = GetExePath() + QStringLiteral("mismatch.rmf");
    // Both ways to write are tried. ExportTo gets its target directly and Export asks for it; each
    // must return false and leave no file at the target.
    EXPECT_FALSE(TSubmitProject(QStringLiteral("K1"), tenderFileOf(k1), k1->ID()).ExportTo(target));
    EXPECT_FALSE(QFileInfo::exists(target));
    ui.answerPicker(GetExePath() + QStringLiteral("picked.rmf"));
    EXPECT_FALSE(TSubmitProject(QStringLiteral("K1"), tenderFileOf(k1), k1->ID()).Export());
    EXPECT_FALSE(QFileInfo::exists(GetExePath() + QStringLiteral("picked.rmf")));
}

// A tender name of 200 CJK characters (600 bytes) is cut in the proposed
// name, which the file system then takes.
TEST_F(ReportFiles, TheDefaultNameOfALongNamedTenderIsAFileNameTheFileSystemTakes)
{
    const QString name = QString(200, QChar(0x6807));
    TSubmitProject submit(name, tenderFileOf(k1), k1->ID());
    // An empty answer is a cancelled dialog. Export still returns true, and the proposed name can
    // be looked at without a file being written.
    ui.answerPicker(std::nullopt);
    EXPECT_TRUE(submit.Export());
    const QString proposed = submit.GetDefaultFileName();
    const QString fileName = QFileInfo(proposed).fileName();
    EXPECT_EQ(QFileInfo(ui.pickerCalls().last().presetName).fileName(), fileName);
    // What follows the tender name takes 30 bytes, so the 70 characters expected below make 210 +
    // 30 = 240 of the 255 bytes allowed. The name is cut to fit; period, status, date and ending
    // stay whole.
    EXPECT_LE(fileName.toUtf8().size(), 255) << fileName.toStdString();
    EXPECT_TRUE(fileName.endsWith(QStringLiteral("-第3期-原报-%1.rmf").arg(today()))) << fileName.toStdString();
    EXPECT_TRUE(fileName.startsWith(name.left(70))) << fileName.toStdString();
    // The cancelled export wrote nothing, so the folder of the default name may not exist yet.
    QDir().mkpath(QFileInfo(proposed).absolutePath());
    EXPECT_TRUE(submit.ExportTo(proposed));
    EXPECT_TRUE(TTenderFileChecker().Check(proposed));
}

TEST_F(ReportFiles, TheDefaultNameTellsTenderPeriodCompanyStatusAndDate)
{
    const QString audits = GetExePath() + QStringLiteral("上报批复文件/");
    {
        // The contractor's draft has no audit company.
        TSubmitProject submit(QStringLiteral("K1"), tenderFileOf(k1), k1->ID());
        ui.answerPicker(std::nullopt);
        EXPECT_TRUE(submit.Export()) << "a cancelled dialog is no failure";
        // Without a company its part is left out altogether, with no empty place between the
        // dashes.
        EXPECT_EQ(submit.GetDefaultFileName(), audits + QStringLiteral("K1-第3期-原报-%1.rmf").arg(today()));
        EXPECT_FALSE(QFileInfo::exists(submit.GetDefaultFileName()));
        EXPECT_TRUE(ui.texts(IUserInteraction::Kind::Info).isEmpty()) << "nothing written, nothing told";
    }
    // The supervisor X signs the first audit of period 3 and replies.
    QTemporaryDir folder;
    TenderSpec audited = spec;
    audited.auditRounds = 1;
    writeTenderFolder(folder.path(), audited);
    {
        SqlDatabase db = SqlDatabase::open(folder.filePath(QStringLiteral("Main.dat")));
        // The row belongs to period 3 and audit stage 1, the round the reply answers. Its company,
        // X, is what the default name has to show.
        db.execute(QStringLiteral("INSERT INTO Staff (PhaseID, StageID, Company, Role, Name, Locked, Enable) "
                                  "VALUES (3, 1, 'X', '监理', '王工', 0, 1)"));
    }
    zipFolder(folder.path(), tenderFileOf(k1));
    TReplyProject reply(QStringLiteral("K1"), tenderFileOf(k1), k1->ID());
    const QString chosen = GetExePath() + QStringLiteral("chosen.arf");
    ui.answerPicker(chosen);
    EXPECT_TRUE(reply.Export());
    EXPECT_EQ(reply.GetDefaultFileName(), audits + QStringLiteral("K1-第3期-X-批复-%1.arf").arg(today()));
    EXPECT_TRUE(TTenderFileChecker().Check(chosen));
    // The dialog proposes the name outside the program's folder, and the user
    // is told what was written where.
    const QString preset = ui.pickerCalls().last().presetName;
    // The dialog keeps the file name of the default but proposes another folder, so only the end
    // of the path is compared here.
    EXPECT_TRUE(preset.endsWith(QStringLiteral("/K1-第3期-X-批复-%1.arf").arg(today()))) << preset.toStdString();
    EXPECT_FALSE(preset.startsWith(GetExePath())) << preset.toStdString();
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Info),
        QStringList { QStringLiteral("批复文件已写入：\n") + QDir::toNativeSeparators(chosen) });
}
