/*
 * Takes a received exchange file into the tender list, either over the listed tender of the same
 * name or as a new row. Execute unpacks it, reads Info.xml, has checkSequence work out the audit
 * rounds to add, then either applies them to the unpacked tender file or checks that it opens, and
 * lets place copy the file and fill the row. A status mismatch, a failed takeover and an open
 * tender return nullptr with m_result set; other failures are thrown. The steps hand on m_info,
 * m_auditsToAdd and m_newStatus, so their order is fixed.
 */
#include "exchange/TReceiveProject.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndIDTree.h"
#include "exchange/ExchangeArchive.h"
#include "platform/FileFault.h"
#include "platform/QmError.h"
#include "platform/SqlDatabase.h"
#include "platform/StepClock.h"
#include "platform/UserInteraction.h"
#include "project/manager/ProjectsInfoFields.h"
#include "project/manager/TProjectManagerData.h"
#include "project/manager/TenderListNames.h"
#include "project/storage/TTenderZipCompleteChecker.h"
#include "project/tender/TOpenProjectManager.h"
#include "project/tender/TProgramContext.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "project/util/FileUtils.h"
#include "project/util/TLogUtils.h"
#include "project/util/UtilityLib.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

namespace
{

int typeOf(const TndIDTreeNode* node)
{
    // No selection gives 0, the same as a folder, so callers may pass a null m_selected and need
    // to test only for 1, a tender.
    return node && node->GetRecord() ? listInt(*node->GetRecord(), "Type") : 0;
}

// The ledger of a packed tender file: each bill's ID with its codes.
using LedgerCodes = QMap<qint64, QString>;

LedgerCodes ledgerOf(const QString& tenderFile)
{
    TProjectData tender;
    TProjectData::UnpackTenderFile(tenderFile, tender.WorkDir());
    tender.OpenStaffDataInWorkDir();
    LedgerCodes codes;
    SqlStatement query = tender.GetConnection().prepare(QStringLiteral("Select ID, Code, B_Code From Bills"));
    // The line break keeps the two codes apart: "1" with "23" must not equal "12" with "3".
    while (query.step())
        codes.insert(query.int64(0), query.text(1) + QLatin1Char('\n') + query.text(2));
    return codes;
}

// How a received ledger stands to the listed one of the same name.
struct LedgerComparison {
    bool otherCodes = false; // a bill of both carries other codes in each
    int missing = 0; // bills of the listed ledger the received one lacks
};

// A tender's bills keep their IDs and codes, and bills are added (changes)
// but the ledger is not replaced: the listed bills are looked up in the
// received ledger.
LedgerComparison compareLedgers(const LedgerCodes& listed, const LedgerCodes& received)
{
    // Listed bills 1:A, 2:B, 3:C against received 1:A, 2:X, 4:D give missing = 1 for bill 3 and
    // otherCodes for bill 2. Bill 4 is not counted, because added bills are normal.
    LedgerComparison comparison;
    for (auto it = listed.cbegin(); it != listed.cend(); ++it) {
        const auto other = received.constFind(it.key());
        if (other == received.cend())
            ++comparison.missing;
        else if (*other != it.value())
            comparison.otherCodes = true;
    }
    return comparison;
}

} // namespace

QString ReceiveResultMessage(TReceiveResult result)
{
    switch (result) {
    case TReceiveResult::Received:
        return {};
    case TReceiveResult::TenderOpen:
        return QStringLiteral("当前标段处于打开状态，未能成功接收，请先关闭标段再次接收。");
    case TReceiveResult::StatusMismatch:
        return QStringLiteral("下载数据与审批状态不一致，未能成功接收，请再次接收。");
    case TReceiveResult::TakeOverFailed:
        return QStringLiteral("升级数据失败，未能成功接收，请再次接收。");
    }
    // Reached only by a value without a case above. It gives the same empty text as Received, so a
    // new result needs a case of its own to be told to the user.
    return {};
}

TReceiveProject::TReceiveProject(TndIDTreeNode* selected)
    : m_selected(selected)
    , m_tempFolder(CreateUniqueSubDir(GetAppTempPath()))
{
}

TReceiveProject::~TReceiveProject()
{
    DeleteFileOrFolder(m_tempFolder);
}

TndIDTreeNode* TReceiveProject::Execute(const QString& fileName)
{
    // Reset so that a result of an earlier call does not linger. An exception leaves Received here
    // as well, so m_result says something only once Execute has returned.
    m_result = TReceiveResult::Received;
    const QString shown = QFileInfo(fileName).fileName();
    QString packedName;
    {
        const StepClock::Step step(QStringLiteral("receive unpack"));
        packedName = UnpackExchangeFile(fileName, m_tempFolder);
    }
    m_info = ReadInfoXml(m_tempFolder + QLatin1Char('/') + kInfoXmlName);
    // Both checkSequence and the branch below dereference NeedUpdate, so an unset value has to end
    // here.
    if (!m_info.NeedUpdate)
        throw EQmError(
            QStringLiteral("无法读取文件[%1]！").arg(shown), QStringLiteral("Info.xml: NeedUpdate is no Boolean"));
    CheckNodeName(m_info.ProjectName);
    const QString tenderFile = m_tempFolder + QLatin1Char('/') + packedName;

    // The sequence is checked before the tender file is changed, and it sets the round count that
    // takeOver uses and the status that place writes.
    if (!checkSequence()) {
        m_result = TReceiveResult::StatusMismatch;
        return nullptr;
    }
    if (*m_info.NeedUpdate && !ListOnly) {
        // takeOver works on the unpacked copy in the temporary folder, so a failure leaves the
        // list and its tender files as they were.
        if (!takeOver(tenderFile)) {
            m_result = TReceiveResult::TakeOverFailed;
            return nullptr;
        }
    } else {
        // Taken as it is: it must still be a tender that opens.
        TTenderZipCompleteChecker checker;
        checker.Mode = 1;
        checker.CheckEveryDatabase = true;
        if (!checker.Check(tenderFile))
            throw EQmError(QStringLiteral("文件[%1]中的标段文件已损坏，未能接收。").arg(shown));
    }
    const StepClock::Step step(QStringLiteral("receive place"));
    return place(tenderFile, shown);
}

bool TReceiveProject::checkSequence()
{
    const int fileStatus = m_info.AuditStatus;
    m_auditsToAdd = 0;
    if (!ListOnly && *m_info.NeedUpdate) {
        // An ExpectedNextStatus of 0 skips the comparison and adds one round. Otherwise the file
        // must be exactly one status behind the expected one, and the rounds bring it to one past
        // ReachedStatus: with file status 2, expected 3 and reached 5, 5 - 3 + 2 = 4 rounds are
        // added and the new status is 6.
        if (ExpectedNextStatus == 0)
            m_auditsToAdd = 1;
        else if (fileStatus + 1 == ExpectedNextStatus && ExpectedNextStatus <= ReachedStatus)
            m_auditsToAdd = ReachedStatus - ExpectedNextStatus + 2;
        else
            return false;
    }
    // This applies on the path without an update too. There the count becomes -1, no round is run,
    // and the row shows one status below the file's: 3 is listed as 2.
    if (OneRoundFewer)
        m_auditsToAdd -= 1;
    // -1 is the replied status and replaces the computed number in the row; takeOver still adds
    // the rounds to the tender itself.
    m_newStatus = MarkReplied ? -1 : fileStatus + m_auditsToAdd;
    return true;
}

bool TReceiveProject::takeOver(const QString& tenderFile)
{
    try {
        TProjectData tender;
        tender.OpenReceiveData(tenderFile);
        {
            const StepClock::Step step(QStringLiteral("receive locks and rounds"));
            // The order is the reply lock, then the rounds, then the submit lock on the state the
            // last round leaves. With m_auditsToAdd at 0 no round begins, but the locking and
            // saving still take place.
            tender.LockForReply();
            for (int round = 0; round < m_auditsToAdd; ++round)
                tender.BeginNextAudit();
            if (MarkReplied)
                tender.LockForSubmit();
        }
        const StepClock::Step step(QStringLiteral("receive save"));
        // Saved back under the same path, because place later copies tenderFile into the list.
        tender.SaveReceiveData(tenderFile);
        return true;
    } catch (const std::exception& error) {
        // A failure is logged and turned into false, which Execute reports as TakeOverFailed; only
        // a file fault found in the exception goes on to the caller.
        WriteLog(QStringLiteral("Receive Project --> Error: %1").arg(QString::fromLocal8Bit(error.what())));
        // A full disk is told as what it is.
        if (std::optional<EFileAccessError> fault = findFileFault(error))
            throw *fault;
        return false;
    }
}

TndIDTreeNode* TReceiveProject::findTarget() const
{
    // A selected tender stands for the folder it lies in, and no selection for the top level. Only
    // direct children are searched, so a tender of the same name in another folder is not a match.
    const TndIDTreeNode* folder = typeOf(m_selected) == 1 ? m_selected->Parent() : m_selected;
    const std::vector<TndIDTreeNode*>& nodes
        = folder ? folder->Children() : GetProjectManagerData().Tree().Root()->Children();
    // Names compare exactly ("K1" is not "k1"), as the list stores them: a
    // name longer than the column finds the row it was stored in.
    const QString stored = ListNodeName(m_info.ProjectName);
    for (TndIDTreeNode* node : nodes) {
        if (node->GetRecord() && listText(*node->GetRecord(), "Name") == stored)
            return node;
    }
    return nullptr;
}

TndIDTreeNode* TReceiveProject::place(const QString& tenderFile, const QString& shown)
{
    TProjectManagerData& list = GetProjectManagerData();
    TndIDTreeNode* target = findTarget();
    if (target) {
        // An open tender is not overwritten. Only the temporary copy has been changed so far, so
        // the user can close the tender and receive the same file again.
        if (GetOpenProjectManager().IndexOfProject(target->ID()) != -1) {
            m_result = TReceiveResult::TenderOpen;
            return nullptr;
        }
        const QString destination = ListFilePath(GetProjectsPath(), listText(*target->GetRecord(), "FileName"));
        if (destination.isEmpty())
            throw EQmError(QStringLiteral("标段[%1]的文件名无效，未能接收。").arg(m_info.ProjectName));
        // This check may refuse or ask the user, so it comes before the backup and the copy.
        // ExportTender then makes the backup while the listed file still has its old content.
        checkSameTender(target, destination, tenderFile, shown);
        list.ExportTender(target->ID());
        // The copy lands whole or not at all, before the row changes.
        if (!CopyFileOrFolder(tenderFile, destination))
            throw EQmError(QStringLiteral("无法写入标段文件[%1]！").arg(destination));
        writeRecord(target);
        return target;
    }

    QDir().mkpath(GetProjectsPath());
    // A generated file name keeps a new tender from landing on the file of a listed one, even when
    // a tender in another folder has the same name.
    const QString destination = MakeGuidFileName(GetProjectsPath());
    if (!CopyFileOrFolder(tenderFile, destination))
        throw EQmError(QStringLiteral("无法写入标段文件[%1]！").arg(destination));
    TndIDTreeNode* node = nullptr;
    // The copied file has no row yet, so a failure in this block must remove the file again, and
    // the node too if it was already added.
    try {
        list.BeginNewRecord();
        // The new row goes into the folder findTarget searched: right after a selected tender,
        // otherwise at the end of the selected folder or of the top level. Receiving the tender
        // again with the same selection therefore finds this row.
        if (typeOf(m_selected) == 1)
            node = list.Tree().AddNode(m_selected->GetParentID(), m_selected->GetNextSiblingID(), true);
        else
            node = list.Tree().AddNode(m_selected ? m_selected->ID() : -1, -1, true);
        if (!node)
            throw EQmError(
                QStringLiteral("无法添加[%1]").arg(m_info.ProjectName), QStringLiteral("the tree refused the node"));
        TndDataRecord& record = *node->GetRecord();
        // Being local to the try block, the guard ends the record's update before the handler
        // below deletes the node.
        struct EndUpdate {
            TndDataRecord& record;
            ~EndUpdate() { record.EndUpdate(); }
        } endUpdate { record };
        setListValue(record, "Type", 1);
        // Stored through ListNodeName, as findTarget compares it, so that a name cut to the
        // column's length is still found.
        setListValue(record, "Name", ListNodeName(m_info.ProjectName));
        setListValue(record, "FileName", QFileInfo(destination).fileName());
    } catch (...) {
        if (node)
            list.Tree().DeleteNode(node);
        QFile::remove(destination);
        throw;
    }
    writeRecord(node);
    return node;
}

void TReceiveProject::checkSameTender(
    const TndIDTreeNode* target, const QString& listedFile, const QString& tenderFile, const QString& shown) const
{
    // A listed tender whose file is missing or does not open has nothing to
    // compare with: it is replaced as before (a backup is made first).
    LedgerCodes listed;
    // Returning from here lets the replacement go ahead, a refusal throws EQmError, and a user who
    // declines ends it with EAbort. Nothing in the list has changed at this point.
    try {
        listed = ledgerOf(listedFile);
    } catch (const std::exception& error) {
        // A file fault, such as a full disk while unpacking, says nothing about the listed tender.
        // Taking it for an unreadable one would skip the comparison and let the replacement
        // through.
        if (std::optional<EFileAccessError> fault = findFileFault(error))
            throw *fault;
        WriteLog(
            QStringLiteral("Receive Project --> listed tender not read: %1").arg(QString::fromLocal8Bit(error.what())));
        return;
    }
    // A listed tender not yet compiled has nothing to tell it apart.
    if (listed.isEmpty())
        return;
    // Outside the try block on purpose of the rule above: only the listed tender may be
    // unreadable, while a received one that does not open ends the receipt.
    const LedgerCodes received = ledgerOf(tenderFile);
    const QString listedName = listText(*target->GetRecord(), "Name");
    const QString listedFileName = listText(*target->GetRecord(), "FileName");
    if (received.isEmpty())
        throw EQmError(
            QStringLiteral("文件[%1]中的标段“%2”没有任何清单，不能替换标段列表中有%3条清单的标段“%4”（文件[%5]），"
                           "未能接收。")
                .arg(shown, m_info.ProjectName, QString::number(listed.size()), listedName, listedFileName));
    const LedgerComparison comparison = compareLedgers(listed, received);
    // One shared bill with other codes is enough to refuse, and so is having no listed bill in
    // common. Of 100 listed bills, 100 missing is refused, 3 missing asks the user below, and 0
    // missing passes without a question.
    if (comparison.otherCodes || comparison.missing == listed.size())
        throw EQmError(QStringLiteral("文件[%1]中的标段“%2”与标段列表中的标段“%3”（文件[%4]）的台账不同，"
                                      "不是同一个标段，未能接收。")
                           .arg(shown, m_info.ProjectName, listedName, listedFileName));
    // Bills that would go are the user's call, never a silent loss.
    if (comparison.missing > 0
        && !ShowConfirm(QStringLiteral("文件[%1]中的标段“%2”缺少标段列表中该标段的%3条清单，接收后这些清单将被删除"
                                       "（原标段会先备份）。\n是否继续接收？")
                            .arg(shown, m_info.ProjectName, QString::number(comparison.missing))))
        throw EAbort();
}

void TReceiveProject::writeRecord(TndIDTreeNode* node) const
{
    {
        TndDataRecord& record = *node->GetRecord();
        record.BeginUpdate();
        struct EndUpdate {
            TndDataRecord& record;
            ~EndUpdate() { record.EndUpdate(); }
        } endUpdate { record };
        // The status comes from checkSequence and not from m_info.AuditStatus, which still holds
        // the file's status from before the added rounds.
        WriteInfoSummary(record, m_info, m_newStatus);
    }
    // The inner block has ended the record's update by now, so the parent folder's totals are
    // renewed after the row holds its new figures.
    GetProjectManagerData().UpdateFolderTotals(node->GetParentID());
}
