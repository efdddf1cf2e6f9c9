/*
 * Sends tenders and whole folders out to archive files and back into the project list, and checks
 * that names, figures, order and file contents survive. A fixture builds a list with one folder
 * and one tender, which the tests export, copy or damage. Failing imports are judged by the same
 * pair of counts, tree nodes and files in the projects folder, which must not change. Most of
 * these tests also import an undamaged counterpart or compare the result with the source, so that
 * a refusal can be traced to the damage.
 */
#include "dataset/TndDataRecord.h"
#include "dataset/TndIDTree.h"
#include "exchange/InfoXml.h"
#include "exchange/TProjectExport.h"
#include "exchange/TProjectImport.h"
#include "exchange/TTenderExport.h"
#include "exchange/TTenderImport.h"
#include "exchange/TmtfFileView.h"
#include "platform/QmError.h"
#include "platform/SqlDatabase.h"
#include "platform/ZipArchive.h"
#include "project/manager/ProjectsInfoFields.h"
#include "project/manager/TProjectManagerData.h"
#include "project/tender/TProgramContext.h"
#include "project/util/AppPaths.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestFiles.h"
#include "tools/TenderGenerator.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

QString nameOf(const TndIDTreeNode* node)
{
    return listText(*node->GetRecord(), "Name");
}

// Names come in tree order, so comparing the list checks the position of the children as well as
// their presence.
QStringList childNames(const TndIDTreeNode* node)
{
    QStringList names;
    for (const TndIDTreeNode* child : node->Children())
        names << nameOf(child);
    return names;
}

// The attributes go into the element as they are, so a caller must pass valid XML with any special
// characters already escaped. Leaving one out is how the tests produce an incomplete Info.xml.
QByteArray infoXml(const QString& attributes)
{
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<ProjectMangerInfo>"
                                        "<ProjectInfo %1/><TenderProperty/></ProjectMangerInfo>\n")
                             .arg(attributes);
    return QStringEncoder("GB18030").encode(text);
}

// A tender list over the program folder with the program-wide objects, and a
// tender file to carry around.
class TenderTransfer : public testing::Test
{
protected:
    // The order matters: the base file and the exporter are in place before the program context is
    // created, and the list is used only after that. EXPECT_TRUE stands here because the ASSERT
    // macros return from the function, which a constructor does not allow.
    TenderTransfer()
    {
        QDir().mkpath(GetDataPath());
        EXPECT_TRUE(QFile::copy(QStringLiteral(QM_BASE_DAT), GetBaseDatPath()));
        InstallTenderExport();
        context = std::make_unique<TProgramContext>();
        road = list().AddFolder(QStringLiteral("京港高速公路"), nullptr);
        tender = list().AddTender(QStringLiteral("一标段"), road);
        TndDataRecord& record = *tender->GetRecord();
        setListValue(record, "DealTotalPrice", 1234567.25);
        setListValue(record, "PhaseCount", 2);
        setListValue(record, "AuditStatus", -1);
        setListValue(record, "CommonDigit", 2);
        // The figures above were set straight on the tender's record, so the folder's sums are
        // brought up to date by hand.
        list().UpdateFolderTotals(road->ID());
    }
    ~TenderTransfer() override
    {
        // The context goes while the exporter is still installed; the static exporter is cleared
        // last so that the next test starts without it.
        context.reset();
        TProjectManagerData::SetTenderExporter({});
    }

    TProjectManagerData& list() { return GetProjectManagerData(); }
    // Exports the row as it stands at the moment of the call, so changes to the tender's record
    // must come before it. The exporter is a temporary and is gone before the path is returned.
    QString exported(const QString& name)
    {
        const QString file = GetExePath() + name;
        TTenderExport(*list().GetRow(tender->ID()), file).ExportTo();
        return file;
    }
    // A tender export whose Info.xml is given.
    QString handMade(const QString& name, const QByteArray& info, const QString& innerName = QStringLiteral("t"))
    {
        QTemporaryDir folder;
        writeFile(folder.filePath(QStringLiteral("Info.xml")), info);
        // The content is the fixture tender's real file, so an import of this archive fails only
        // because of the Info.xml or the inner name. That name is independent of the FileName in
        // the XML, which lets a case point to an entry that is not there.
        writeFile(folder.filePath(innerName), readFile(GetProjectsPath() + list().GetRow(tender->ID())->FileName));
        const QString file = GetExePath() + name;
        zipFolder(folder.path(), file);
        return file;
    }
    // Counts the files directly in the projects folder. Compared before and after a failed import,
    // it reveals a tender file left behind without a node.
    int projectFileCount() const { return int(QDir(GetProjectsPath()).entryList(QDir::Files).size()); }

    // Members are destroyed in reverse order, so the scripted interaction outlives the context
    // declared after it.
    ScriptedInteraction ui;
    std::unique_ptr<TProgramContext> context;
    // Both nodes belong to the list's tree and are not deleted here; they must not be used once
    // the context is gone.
    TndIDTreeNode* road = nullptr;
    TndIDTreeNode* tender = nullptr;
};

} // namespace

// The first argument of TTenderImport decides the place: a tender gets the new one as its next
// sibling, a folder as its last child, and null puts it at the top level. Figures come from the
// archive, while the creation date and the file name are new.
TEST_F(TenderTransfer, ATenderComesBackWithItsFiguresUnderANewFile)
{
    const QString file = exported(QStringLiteral("一标段.mtf"));
    // Beside a selected tender, last into a selected folder, last at the top
    // level without a selection; twice gives two tenders.
    TndIDTreeNode* beside = TTenderImport(tender, QStringLiteral("副本一"), file).Execute();
    TndIDTreeNode* inside = TTenderImport(road, QStringLiteral("副本二"), file).Execute();
    // This one stands outside the folder, so the folder's sum covers three tenders, the original
    // and two copies: 3 * 1234567.25 = 3703701.75. The test never calls UpdateFolderTotals, so the
    // import has to refresh the sum itself.
    TndIDTreeNode* top = TTenderImport(nullptr, QStringLiteral("副本二"), file).Execute();
    EXPECT_EQ(childNames(road),
        (QStringList { QStringLiteral("一标段"), QStringLiteral("副本一"), QStringLiteral("副本二") }));
    EXPECT_EQ(beside->GetPrevSibling(), tender);
    EXPECT_EQ(inside->Parent(), road);
    EXPECT_EQ(top->Parent(), nullptr);

    const TTenderListRow row = *list().GetRow(beside->ID());
    EXPECT_EQ(row.Type, 1);
    EXPECT_DOUBLE_EQ(row.DealTotalPrice, 1234567.25);
    EXPECT_EQ(row.PhaseCount, 2);
    EXPECT_EQ(row.AuditStatus, -1);
    EXPECT_EQ(row.CommonDigit, 2);
    EXPECT_EQ(row.CreateDate, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    const QString original = list().GetRow(tender->ID())->FileName;
    // Each import needs a file name of its own, or two rows would share one tender file and a
    // change to one would show in the other.
    EXPECT_NE(row.FileName, original);
    EXPECT_NE(row.FileName, list().GetRow(inside->ID())->FileName);
    EXPECT_EQ(readFile(GetProjectsPath() + row.FileName), readFile(GetProjectsPath() + original));
    // The folder sums its new tenders.
    EXPECT_DOUBLE_EQ(list().GetRow(road->ID())->DealTotalPrice, 3 * 1234567.25);
}

TEST_F(TenderTransfer, AFileThatCannotBeReadAddsNothing)
{
    // Every figure these cases need except PhaseCount and FileName, which each case adds in its
    // own broken form. The trailing space separates them from what is appended.
    const QString complete = QStringLiteral("DealTotalPrice=\"1\" PhaseTotalPrice=\"0\" EndDealTotalPrice=\"0\" "
                                            "EndChangeTotalPrice=\"0\" EndTotalPrice=\"0\" PreTotalPrice=\"0\" "
                                            "PhasePay=\"0\" AuditStatus=\"0\" ");
    struct Case {
        const char* what;
        QByteArray info;
        QString inner;
    };
    const Case cases[] = {
        { "PhaseCount missing", infoXml(complete + QStringLiteral("FileName=\"t\"")), QStringLiteral("t") },
        { "PhaseCount no number", infoXml(complete + QStringLiteral("PhaseCount=\"x\" FileName=\"t\"")),
            QStringLiteral("t") },
        { "FileName leaves the folder", infoXml(complete + QStringLiteral("PhaseCount=\"0\" FileName=\"../t\"")),
            QStringLiteral("t") },
        { "no tender file", infoXml(complete + QStringLiteral("PhaseCount=\"0\" FileName=\"other\"")),
            QStringLiteral("t") },
    };
    // Taken once before the loop, so a node or file left by one case also fails the cases after
    // it.
    const int nodes = list().Tree().GetCount();
    const int files = projectFileCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = handMade(QStringLiteral("bad.mtf"), c.info, c.inner);
        EXPECT_THROW(TTenderImport(road, QStringLiteral("坏文件"), file).Execute(), EQmError);
        EXPECT_EQ(list().Tree().GetCount(), nodes);
        EXPECT_EQ(projectFileCount(), files);
    }
    // Here the archive itself does not exist, which has to end in the same exception type as bad
    // content.
    EXPECT_THROW(TTenderImport(road, QStringLiteral("坏文件"), GetExePath() + QStringLiteral("missing.mtf")).Execute(),
        EQmError);
}

TEST_F(TenderTransfer, AnInnerFileThatIsNoTenderOrAFigureOutOfRangeAddsNothing)
{
    // Info.xml with one figure given as text.
    const auto info = [](const QString& deal, const QString& phaseCount, const QString& digit = QStringLiteral("2")) {
        // The arg overload with several strings replaces all the markers in one pass, so a percent
        // sign inside a value could not be taken for a marker.
        return infoXml(QStringLiteral("DealTotalPrice=\"%1\" PhaseTotalPrice=\"0\" EndDealTotalPrice=\"0\" "
                                      "EndChangeTotalPrice=\"0\" EndTotalPrice=\"0\" PreTotalPrice=\"0\" "
                                      "PhasePay=\"0\" PhaseCount=\"%2\" AuditStatus=\"0\" FileName=\"t\" "
                                      "CommonDigit=\"%3\"")
                           .arg(deal, phaseCount, digit));
    };
    const QByteArray sound = info(QStringLiteral("1"), QStringLiteral("0"));
    const QByteArray tenderFile = readFile(GetProjectsPath() + list().GetRow(tender->ID())->FileName);
    QByteArray damagedMain;
    {
        // Builds a proper zip whose Main.dat has 0 bytes. Unlike the random bytes below, it can be
        // unpacked, so the fault shows only when the database inside is examined. The archive is
        // read into memory and removed so that it does not stay in the program folder.
        QTemporaryDir folder;
        writeFile(folder.filePath(QStringLiteral("Main.dat")), {});
        zipFolder(folder.path(), GetExePath() + QStringLiteral("damaged.zip"));
        damagedMain = readFile(GetExePath() + QStringLiteral("damaged.zip"));
        QFile::remove(GetExePath() + QStringLiteral("damaged.zip"));
    }
    struct Case {
        const char* what;
        QByteArray info;
        QByteArray inner;
    };
    const Case cases[] = {
        { "random bytes", sound, QByteArray(5000, '\x7f') },
        { "0 bytes", sound, QByteArray() },
        { "text", sound, QByteArray("这不是标段文件\n").repeated(20) },
        { "a damaged Main.dat", sound, damagedMain },
        { "nan", info(QStringLiteral("nan"), QStringLiteral("0")), tenderFile },
        { "inf", info(QStringLiteral("inf"), QStringLiteral("0")), tenderFile },
        { "PhaseCount -7", info(QStringLiteral("1"), QStringLiteral("-7")), tenderFile },
        { "CommonDigit 2147483647", info(QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("2147483647")),
            tenderFile },
    };
    const int nodes = list().Tree().GetCount();
    const int files = projectFileCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        writeFile(folder.filePath(QStringLiteral("Info.xml")), c.info);
        writeFile(folder.filePath(QStringLiteral("t")), c.inner);
        const QString file = GetExePath() + QStringLiteral("bad.mtf");
        // Removes the archive of the previous case, so that each case starts without one.
        QFile::remove(file);
        zipFolder(folder.path(), file);
        EXPECT_THROW(TTenderImport(road, QStringLiteral("坏文件"), file).Execute(), EQmError);
        EXPECT_EQ(list().Tree().GetCount(), nodes);
        EXPECT_EQ(projectFileCount(), files);
    }
    // The sound file goes in: the cases failed for what they broke.
    const QString good = handMade(QStringLiteral("good.mtf"), sound);
    EXPECT_NE(TTenderImport(road, QStringLiteral("好文件"), good).Execute(), nullptr);
}

// A tender file of two periods, one of its databases changed by damage.
QByteArray damagedTenderFile(const QString& entry, const std::function<void(const QString&)>& damage)
{
    QTemporaryDir folder;
    // Two periods give the folder a Phase1.dat and a Phase2.dat beside Main.dat; the entry passed
    // in names the one to be changed.
    writeTenderFolder(folder.path(), { .bills = 30, .periods = 2, .auditRounds = 1, .stored = true });
    damage(folder.filePath(entry));
    const QString file = folder.filePath(QStringLiteral("packed"));
    // Only the files at the top of the folder are copied here and packed. The archive is written
    // to the first folder, so it cannot become part of its own input, and it is read into memory
    // before both folders vanish on return.
    QTemporaryDir packed;
    for (const QString& name : QDir(folder.path()).entryList(QDir::Files))
        QFile::copy(folder.filePath(name), packed.filePath(name));
    zipFolder(packed.path(), file);
    return readFile(file);
}

TEST_F(TenderTransfer, ATenderWithADatabaseThatIsNoTendersAddsNothing)
{
    // Leaves a working database with a table no tender has. It opens without error, so the import
    // can refuse it only by looking at what it contains.
    const auto otherProgram = [](const QString& file) {
        QFile::remove(file);
        SqlDatabase db = SqlDatabase::open(file);
        db.execute(QStringLiteral("CREATE TABLE Accounts (Name TEXT, Balance REAL)"));
        db.execute(QStringLiteral("INSERT INTO Accounts VALUES ('a', 1)"));
    };
    // The file stays in place with a length of 0, so a mere check for its existence would still
    // pass.
    const auto cutToNothing = [](const QString& file) { QFile::resize(file, 0); };
    // PhaseCount 2 matches the two periods written by damagedTenderFile, so the count is not what
    // makes these cases fail.
    const QByteArray info = infoXml(QStringLiteral("DealTotalPrice=\"1\" PhaseTotalPrice=\"0\" EndDealTotalPrice=\"0\" "
                                                   "EndChangeTotalPrice=\"0\" EndTotalPrice=\"0\" PreTotalPrice=\"0\" "
                                                   "PhasePay=\"0\" PhaseCount=\"2\" AuditStatus=\"0\" FileName=\"t\""));
    // The first and the last period are both damaged in turn, because an import that examined just
    // one of them would let the other through.
    const struct {
        const char* what;
        QByteArray inner;
    } cases[] = {
        { "Main.dat of another program", damagedTenderFile(QStringLiteral("Main.dat"), otherProgram) },
        { "the last period of 0 bytes", damagedTenderFile(QStringLiteral("Phase2.dat"), cutToNothing) },
        { "the first period of 0 bytes", damagedTenderFile(QStringLiteral("Phase1.dat"), cutToNothing) },
        { "a period of another program", damagedTenderFile(QStringLiteral("Phase2.dat"), otherProgram) },
    };
    const int nodes = list().Tree().GetCount();
    const int files = projectFileCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        writeFile(folder.filePath(QStringLiteral("Info.xml")), info);
        writeFile(folder.filePath(QStringLiteral("t")), c.inner);
        const QString file = GetExePath() + QStringLiteral("bad.mtf");
        QFile::remove(file);
        zipFolder(folder.path(), file);
        EXPECT_THROW(TTenderImport(road, QStringLiteral("坏文件"), file).Execute(), EQmError);
        EXPECT_EQ(list().Tree().GetCount(), nodes);
        EXPECT_EQ(projectFileCount(), files);
    }
    // The same tender undamaged goes in.
    QTemporaryDir folder;
    // The control archive goes through the same packing with a damage step that does nothing,
    // which shows that the refusals above come from the damage and not from how the file was put
    // together.
    writeFile(folder.filePath(QStringLiteral("Info.xml")), info);
    writeFile(
        folder.filePath(QStringLiteral("t")), damagedTenderFile(QStringLiteral("Main.dat"), [](const QString&) {}));
    const QString good = GetExePath() + QStringLiteral("good.mtf");
    zipFolder(folder.path(), good);
    EXPECT_NE(TTenderImport(road, QStringLiteral("好文件"), good).Execute(), nullptr);
}

// Reads an Info.xml directly, without an archive. It draws the line between required figures,
// whose absence makes an import throw, and optional ones, which fall back to a default.
TEST_F(TenderTransfer, InfoXmlReadsOptionalValuesWithTheirDefaults)
{
    const QString file = GetExePath() + QStringLiteral("Info.xml");
    writeFile(file,
        infoXml(QStringLiteral("ProjectName=\"二标段\" DealTotalPrice=\"1E20\" PhaseTotalPrice=\"0\" "
                               "EndDealTotalPrice=\"0\" EndChangeTotalPrice=\"-0.25\" EndTotalPrice=\"1.5E-7\" "
                               "PreTotalPrice=\"0\" PhasePay=\"0\" PhaseCount=\"3\" AuditStatus=\"2\" "
                               "FileName=\"二标段\" CommonDigit=\"x\"")));
    const TInfoXmlValues values = ReadInfoXml(file);
    EXPECT_EQ(values.ProjectName, QStringLiteral("二标段"));
    EXPECT_EQ(values.FileName, QStringLiteral("二标段"));
    EXPECT_DOUBLE_EQ(values.DealTotalPrice, 1e20);
    EXPECT_DOUBLE_EQ(values.EndChangeTotalPrice, -0.25);
    // A missing Deal_BGLTotalPrice stays without a value, so it can be told apart from a price of
    // 0.
    EXPECT_FALSE(values.Deal_BGLTotalPrice.has_value());
    EXPECT_EQ(values.PhaseCount, 3);
    EXPECT_EQ(values.AuditStatus, 2);
    // The text x is no number and gives 0, as does the absent DealPayDigit below. That differs
    // from PhaseCount, where such text stops the import, and from a CommonDigit that is a number
    // out of range.
    EXPECT_EQ(values.CommonDigit, 0);
    EXPECT_EQ(values.DealPayDigit, 0);
}

// The exported folder holds a tender and a subfolder, which in turn holds an empty folder and a
// tender. The empty folder has no tender file to stand for it, so its return shows that the tree's
// shape travels separately from the files.
TEST_F(TenderTransfer, AFolderTravelsWithItsTreeIncludingEmptyFolders)
{
    TndIDTreeNode* bridges = list().AddSubFolder(QStringLiteral("桥梁"), road);
    list().AddSubFolder(QStringLiteral("空文件夹"), bridges);
    list().AddTender(QStringLiteral("特大桥标段"), bridges);
    const QString file = GetExePath() + QStringLiteral("京港高速公路.mpf");
    TProjectExport(road, file).ExportTo();

    // The archive mirrors the tree.
    ZipReader zip(file);
    QStringList entries;
    for (const ZipEntry& entry : zip.entries())
        entries << entry.name;
    EXPECT_TRUE(entries.contains(QStringLiteral("TreeInfo.xml")));
    EXPECT_TRUE(entries.contains(QStringLiteral("一标段")));
    // Paths start below the exported folder: its own name is not part of them, and a subfolder
    // becomes a directory.
    EXPECT_TRUE(entries.contains(QStringLiteral("桥梁/特大桥标段")));

    // In beside the selected folder, not inside it.
    TndIDTreeNode* imported = TProjectImport(road, QStringLiteral("京港高速公路（导入）"), file).Execute();
    EXPECT_EQ(imported->Parent(), nullptr);
    EXPECT_EQ(imported->GetPrevSibling(), road);
    EXPECT_EQ(childNames(imported), (QStringList { QStringLiteral("一标段"), QStringLiteral("桥梁") }));
    const TndIDTreeNode* importedBridges = imported->GetChild(1);
    EXPECT_EQ(childNames(importedBridges), (QStringList { QStringLiteral("空文件夹"), QStringLiteral("特大桥标段") }));
    // Type 0 is a folder and Type 1 a tender. Without this check, an empty folder that came back
    // as a tender would go unnoticed, since neither has children.
    EXPECT_EQ(listInt(*importedBridges->GetChild(0)->GetRecord(), "Type"), 0);
    EXPECT_FALSE(importedBridges->GetChild(0)->GetHasChildren());
    const TTenderListRow copy = *list().GetRow(imported->GetChild(0)->ID());
    EXPECT_EQ(copy.Type, 1);
    EXPECT_TRUE(QFileInfo(GetProjectsPath() + copy.FileName).isFile());
}

// Names repeat inside one folder, so the archive cannot use them alone as entry names: K1 and k1
// also clash on file systems that ignore case, and a tender and a folder cannot share one path.
// After the import, names, order, kinds and figures must match the source.
TEST_F(TenderTransfer, AFolderKeepsTendersOfOneNameAndAFolderNamedLikeATender)
{
    // Imports may give a folder tenders of one name ("K1" twice, "k1"), and a
    // tender the name of a folder beside it.
    const QString file = exported(QStringLiteral("一标段.mtf"));
    TndIDTreeNode* twin = TTenderImport(tender, QStringLiteral("一标段"), file).Execute();
    TndIDTreeNode* lower = TTenderImport(road, QStringLiteral("K1"), file).Execute();
    TndIDTreeNode* upper = TTenderImport(road, QStringLiteral("k1"), file).Execute();
    TndIDTreeNode* bridges = list().AddSubFolder(QStringLiteral("桥梁"), road);
    TTenderImport(road, QStringLiteral("桥梁"), file).Execute();
    // Gives the folder a child, so that after the import it can be told from the tender of the
    // same name.
    list().AddSubFolder(QStringLiteral("空"), bridges);
    int figure = 1;
    // The four tenders get 100, 200, 300 and 400 in tree order. As names repeat, these figures are
    // what identifies each tender after the round trip.
    for (TndIDTreeNode* node : { tender, twin, lower, upper })
        setListValue(*node->GetRecord(), "DealTotalPrice", 100.0 * figure++);
    const QStringList names = childNames(road);

    const QString project = GetExePath() + QStringLiteral("重名.mpf");
    TProjectExport(road, project).ExportTo();
    TndIDTreeNode* imported = TProjectImport(nullptr, QStringLiteral("重名（导入）"), project).Execute();
    EXPECT_EQ(childNames(imported), names);
    QStringList files;
    // Children 0 to 3 are the tenders given figures above, so child 2 must carry 300. Had two of
    // them been mixed up in the archive, the names could still match but the figures would not.
    for (int i = 0; i < 4; ++i) {
        const TTenderListRow copy = *list().GetRow(imported->GetChild(i)->ID());
        EXPECT_EQ(copy.DealTotalPrice, 100.0 * (i + 1)) << names[i].toStdString();
        files << copy.FileName;
    }
    // A set drops duplicates, so a size of 4 proves that no two imported tenders share a file.
    EXPECT_EQ(QSet<QString>(files.begin(), files.end()).size(), 4);
    const TndIDTreeNode* importedBridges = imported->GetChild(4);
    EXPECT_EQ(listInt(*importedBridges->GetRecord(), "Type"), 0);
    EXPECT_EQ(childNames(importedBridges), QStringList { QStringLiteral("空") });
    // Child 4 is the folder and child 5 the tender with the same name, in the order they had
    // before the export.
    EXPECT_EQ(listInt(*imported->GetChild(5)->GetRecord(), "Type"), 1);
}

// The unpacked tender file can be used only while the view lives, because its folder is removed
// together with the view. Whoever needs the content longer has to read or copy it first.
TEST_F(TenderTransfer, AViewOfATenderExportHoldsItsTenderFile)
{
    const QString file = exported(QStringLiteral("一标段.mtf"));
    QString folder;
    {
        const TmtfFileView view(file);
        EXPECT_EQ(view.FileName(), QStringLiteral("一标段"));
        EXPECT_EQ(readFile(view.TenderFile()), readFile(GetProjectsPath() + list().GetRow(tender->ID())->FileName));
        folder = QFileInfo(view.TenderFile()).absolutePath();
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
    const QString bad = handMade(QStringLiteral("bad.mtf"), infoXml(QStringLiteral("FileName=\"../t\"")));
    // Braces are needed: with parentheses the statement would declare a new variable called bad
    // instead of constructing a view from it.
    EXPECT_THROW(TmtfFileView { bad }, EQmError);
}

// The tree lists a good tender first and then a name that climbs out of the folder. The import
// must end with neither of them added, so the good entry may not stay behind when the second one
// is refused.
TEST_F(TenderTransfer, AProjectFileWhoseNamesLeaveItsFolderAddsNothing)
{
    const QString tenderFile = exported(QStringLiteral("t.mtf"));
    QTemporaryDir folder;
    writeFile(folder.filePath(QStringLiteral("TreeInfo.xml")),
        QStringEncoder("GB18030").encode(
            QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n"
                           "<ProjectTreeInfo><TreeNode Name=\"好标段\" Type=\"1\"/>"
                           "<TreeNode Name=\"../t.mtf\" Type=\"1\"/></ProjectTreeInfo>\n")));
    // The good entry gets a real tender export, so the failure cannot come from a missing file.
    QFile::copy(tenderFile, folder.filePath(QStringLiteral("好标段")));
    const QString file = GetExePath() + QStringLiteral("evil.mpf");
    zipFolder(folder.path(), file);
    const int nodes = list().Tree().GetCount();
    const int files = projectFileCount();
    EXPECT_THROW(TProjectImport(nullptr, QStringLiteral("导入"), file).Execute(), EQmError);
    EXPECT_EQ(list().Tree().GetCount(), nodes);
    EXPECT_EQ(projectFileCount(), files);
}

// A tender's name of 86 CJK characters or more is longer than a file name
// may be: the project file stores it cut where a character ends, also with
// the number that tells two names apart, and the import brings back every
// tender under its full name with its file and figures.
TEST_F(TenderTransfer, TendersNamedLongerThanAFileNameTravelInAProjectFile)
{
    // These characters take 3 bytes each in UTF-8, so 85 of them fill the 255 bytes exactly and 86
    // need 258. Two names sharing these 85 are identical once cut, and the number that tells them
    // apart needs room of its own within the limit.
    const QString shared = QString(85, QChar(0x8def));
    const struct {
        const char* what;
        QStringList names;
    } cases[] = {
        { "86 CJK characters", { QString(86, QChar(0x6807)) } },
        { "120 CJK characters", { QString(120, QChar(0x6bb5)) } },
        { "two names alike in their first 85 characters",
            { shared + QStringLiteral("甲标段"), shared + QStringLiteral("乙标段") } },
    };
    const QByteArray tenderFile = readFile(GetProjectsPath() + list().GetRow(tender->ID())->FileName);
    // With an empty source file the content comparison after the import would prove little, so the
    // test stops here.
    ASSERT_FALSE(tenderFile.isEmpty());
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++number;
        TndIDTreeNode* folder = list().AddFolder(QStringLiteral("长名称%1").arg(number), nullptr);
        QStringList names;
        for (int i = 0; i < c.names.size(); ++i) {
            TndIDTreeNode* node = list().AddTender(c.names[i], folder);
            // Replaces the new tender's own file with the fixture tender's content, which is what
            // the import is compared with later.
            writeFile(GetProjectsPath() + list().GetRow(node->ID())->FileName, tenderFile);
            setListValue(*node->GetRecord(), "DealTotalPrice", 1000.5 * (i + 1));
            names << nameOf(node);
        }
        const QString project = GetExePath() + QStringLiteral("长名称%1.mpf").arg(number);
        EXPECT_NO_THROW(TProjectExport(folder, project).ExportTo());
        const ZipReader zip(project);
        // The limit applies to each part of a path, not to the whole, so entry names are split at
        // the slash and measured in UTF-8 bytes rather than characters.
        for (const ZipEntry& entry : zip.entries())
            for (const QString& part : entry.name.split(QLatin1Char('/')))
                EXPECT_LE(part.toUtf8().size(), 255) << entry.name.toStdString();

        // Declared outside the macro, because EXPECT_NO_THROW runs its statement in a block of its
        // own. If the import throws, the pointer stays null and the assertion below ends the test
        // before it is used.
        TndIDTreeNode* imported = nullptr;
        EXPECT_NO_THROW(imported = TProjectImport(nullptr, QStringLiteral("导入%1").arg(number), project).Execute());
        ASSERT_NE(imported, nullptr);
        EXPECT_EQ(childNames(imported), names);
        // The comparison above does not stop the test, so the loop is also bounded by the number
        // of imported children and cannot reach past the last one.
        for (int i = 0; i < names.size() && i < int(imported->Children().size()); ++i) {
            const TTenderListRow copy = *list().GetRow(imported->GetChild(i)->ID());
            EXPECT_EQ(readFile(GetProjectsPath() + copy.FileName), tenderFile);
            EXPECT_EQ(copy.DealTotalPrice, 1000.5 * (i + 1));
        }
    }
}

// A name whose first character alone is longer than a file name cannot be
// cut: the export stops and says so, leaving no file.
TEST_F(TenderTransfer, ANameThatCannotBeCutToAFileNameStopsTheExportWithItsCause)
{
    // One character: a letter with 99 combining marks of 3 bytes each.
    const QString name = QStringLiteral("a") + QString(99, QChar(0x20D0));
    // The name takes 1 + 99 * 3 = 298 bytes. Combining marks belong to the letter before them, so
    // there is no character boundary within the first 255 bytes.
    TndIDTreeNode* folder = list().AddFolder(QStringLiteral("长字符"), nullptr);
    TndIDTreeNode* node = list().AddTender(name, folder);
    // Makes sure the list kept the name whole; a name shortened here would never reach the limit
    // in the export.
    ASSERT_EQ(nameOf(node), name);
    const QString project = GetExePath() + QStringLiteral("长字符.mpf");
    // A try block is used instead of EXPECT_THROW because the message is examined too: it must
    // state the limit of 255 bytes and contain the tender's name, so that the user can find the
    // one to rename.
    try {
        TProjectExport(folder, project).ExportTo();
        ADD_FAILURE() << "exported";
    } catch (const EQmError& error) {
        EXPECT_TRUE(error.userMessage().contains(QStringLiteral("255字节"))) << error.userMessage().toStdString();
        EXPECT_TRUE(error.userMessage().contains(name));
    }
    // The failure has to leave no partly written project file under the target name.
    EXPECT_FALSE(QFileInfo::exists(project));
}
