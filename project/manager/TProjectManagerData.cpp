/*
 * Keeps the tender list: it opens the list's database, loads it into data sets, shows them through
 * filtered views and stands the tree on the first view. Additions go through addNode, which makes
 * the tree node and fills its record, and are then saved. A saved tender's totals enter through
 * WriteListSummary, which writes the tender's row, lets UpdateFolderTotals carry the sums up the
 * folders and saves. Both project views, the tree and the lookups by ID work on the one data set
 * m_projectsInfo, so Open has to come before a row is added.
 */
#include "project/manager/TProjectManagerData.h"

#include "dataset/TndADOProvider.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndFormat.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndIndex.h"
#include "dataset/TndViewColumn.h"
#include "platform/SeamContext.h"
#include "platform/SqlDatabase.h"
#include "project/manager/ProjectsInfoFields.h"
#include "project/manager/TenderListFile.h"
#include "project/manager/TenderListNames.h"
#include "project/properties/TDecimal.h"
#include "project/properties/TProjProperties.h"
#include "project/storage/TCommonConnection.h"
#include "project/storage/TUpdateDB.h"
#include "project/tender/TenderListSummary.h"
#include "project/util/AppPaths.h"
#include "project/util/FileUtils.h"
#include "project/util/RoundUtils.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace
{

const QString kIndexID = QStringLiteral("idxID");
constexpr int kFolder = 0;
constexpr int kTender = 1;

// The columns both views show; WebMeWorking is on the first view only.
constexpr const char* kViewColumns[] = { "ID", "ParentID", "NextSiblingID", "Name", "Type", "DealTotalPrice",
    "PhaseTotalPrice", "EndDealTotalPrice", "EndChangeTotalPrice", "EndTotalPrice", "PreTotalPrice", "PhasePay",
    "PhaseCount", "AuditStatus", "FileName", "CreateDate", "BackupFolder", "Deal_BGLTotalPrice", "WebID", "WebOwnerID",
    "WebAuthorID", "WebMD5", "WebUserID", "WebFolderLevel", "WebKey" };

// The amounts a folder sums over its children, each rounded to its
// CommonDigit; PhasePay is rounded to DealPayDigit.
constexpr const char* kCommonAmounts[] = { "DealTotalPrice", "Deal_BGLTotalPrice", "PhaseTotalPrice",
    "EndDealTotalPrice", "EndChangeTotalPrice", "EndTotalPrice", "PreTotalPrice" };

// The list's connection. The file is compacted before it is connected only
// when it has free pages to give back: an unchanged list is not rewritten
// (and synced to disk) at every start.
class TListConnection : public TCommonConnection
{
public:
    void Open(const QString& fileName) override
    {
        Close();
        if (!QFileInfo::exists(fileName))
            throw EQmError(QStringLiteral("文件[%1]不存在!").arg(fileName));
        connectTo(fileName, hasFreePages(fileName));
    }

private:
    static bool hasFreePages(const QString& fileName)
    {
        try {
            SqlDatabase db = SqlDatabase::open(fileName, SqlDatabase::Mode::ReadOnly);
            const std::optional<QVariant> free = db.scalar(QStringLiteral("PRAGMA freelist_count"));
            return !free || free->toLongLong() > 0;
        } catch (const EQmError&) {
            return true; // the compaction tells what is wrong, as at any open
        }
    }
};

} // namespace

void TProjectManagerData::SetTenderExporter(TenderExporter exporter)
{
    SeamContext::Install<TenderExporter>(std::move(exporter));
}

void TProjectManagerData::exportTo(const TTenderListRow& row, const QString& target) const
{
    // The exporter is looked up by its type at each call, so one installed later still serves.
    // With none installed the export fails with the tender's name instead of calling through a
    // null pointer.
    const TenderExporter* exporter = SeamContext::Get<TenderExporter>();
    if (!exporter)
        throw EQmError(
            QStringLiteral("无法导出标段[%1]").arg(row.Name), QStringLiteral("no tender exporter installed"));
    (*exporter)(row, target);
}

QString TProjectManagerData::ListDatabasePath()
{
    return GetDataPath() + QStringLiteral("ProjectManager.dat");
}

TProjectManagerData::TProjectManagerData()
    : m_connection(std::make_unique<TListConnection>())
    , m_projectsProvider(std::make_unique<TndADOProvider>())
    , m_projectsInfo(std::make_unique<TndDataSet>(QStringLiteral("nddProjectsInfo")))
    , m_projectsView(std::make_unique<TndDataView>(QStringLiteral("ndvProjectsInfo")))
    , m_spareView(std::make_unique<TndDataView>(QStringLiteral("ndvProjectsSpare")))
    , m_tenderPropertyProvider(std::make_unique<TndADOProvider>())
    , m_tenderProperty(std::make_unique<TndDataSet>(QStringLiteral("nddTenderProperty")))
    , m_tenderPropertyView(std::make_unique<TndDataView>(QStringLiteral("ndvTenderProperty")))
    , m_tree(std::make_unique<TndIDTree>())
{
    m_projectsProvider->SetTableName(QStringLiteral("ProjectsInfo"));
    m_projectsInfo->SetProvider(m_projectsProvider.get());
    m_tenderPropertyProvider->SetTableName(QStringLiteral("TenderProperty"));
    m_tenderProperty->SetProvider(m_tenderPropertyProvider.get());
    m_tenderPropertyView->SetDataSet(m_tenderProperty.get());
    setUpViews();

    m_tree->SetKeyFieldName(QStringLiteral("ID"));
    m_tree->SetParentFieldName(QStringLiteral("ParentID"));
    m_tree->SetNextSiblingFieldName(QStringLiteral("NextSiblingID"));
    // The tree makes the key of a new node itself, starting from the ID given to SetNewID; addNode
    // moves that start past the largest ID before each addition.
    m_tree->SetAutoCreateKey(true);
    m_tree->SetAutoExpand(true);
    m_tree->SetNewID(1);
}

TProjectManagerData::~TProjectManagerData()
{
    // The tree goes before the view it stands on, the views before their
    // data sets, the providers before the connection.
    m_tree.reset();
    m_tenderPropertyView.reset();
    m_spareView.reset();
    m_projectsView.reset();
    m_tenderProperty.reset();
    m_projectsInfo.reset();
    m_tenderPropertyProvider.reset();
    m_projectsProvider.reset();
    m_connection.reset();
}

void TProjectManagerData::setUpViews()
{
    // Both views get the same filter and text handler, so a row hidden in one is hidden in the
    // other. A null WebUserID reads as 0 and the row stays visible.
    for (TndDataView* view : { m_projectsView.get(), m_spareView.get() }) {
        for (const char* name : kViewColumns)
            view->Columns().Add()->SetFieldName(QString::fromLatin1(name));
        view->SetDataSet(m_projectsInfo.get());
        // Rows of a cloud listing (WebUserID not 0) stay out of the local list.
        view->OnFilterRecord = [](TndDataRecord* record, bool& allow) { allow = listInt(*record, "WebUserID") == 0; };
        view->SetFiltered(true);
        view->OnGetText = [this](QString& text, TndDataRecord* record, TndValue* value, TndViewColumn* column,
                              bool display) { getText(text, record, value, column, display); };
    }
    m_projectsView->Columns().Add()->SetFieldName(QStringLiteral("WebMeWorking"));
    m_projectsView->BeforeDeleteRecord
        = [this](TndDataRecord* record, bool& allow) { beforeDeleteRecord(record, allow); };
}

// ---- open and save -------------------------------------------------------------

void TProjectManagerData::Open()
{
    // The tree lets go of the view before the rows below it are closed, so Open can also run on a
    // list that is already open.
    m_tree->SetDataView(nullptr);
    m_projectsInfo->Close();
    m_tenderProperty->Close();

    // Only a tender list is ever opened and written here: anything else in
    // its place is set aside for the user, never written over.
    const QString path = ListDatabasePath();
    PrepareTenderListFile(path);
    m_connection->Open(path);
    // The schema is brought up to date before the data sets load, so that the rows come with the
    // columns the views name.
    TUpdateManagerDB updater;
    updater.UpdateCommon(m_connection->GetConnection());
    StampTenderListMark(m_connection->GetConnection());

    m_projectsProvider->SetConnection(&m_connection->GetConnection());
    m_projectsInfo->Open();
    if (!m_projectsInfo->FindIndex(kIndexID))
        m_projectsInfo->AddIndex(kIndexID, QStringLiteral("ID"));
    // The columns find their fields once the table's fields are loaded.
    m_projectsView->SetIndexName(kIndexID);
    for (TndDataView* view : { m_projectsView.get(), m_spareView.get() }) {
        view->Columns().ResolveFields();
        view->Open();
    }
    m_tenderPropertyProvider->SetConnection(&m_connection->GetConnection());
    m_tenderProperty->Open();
    m_tenderPropertyView->Columns().ResolveFields();
    m_tenderPropertyView->Open();
    // Comes last, since the tree builds its nodes from the rows of an open view.
    m_tree->SetDataView(m_projectsView.get());
}

bool TProjectManagerData::IsOpen() const
{
    return m_projectsInfo->Active();
}

void TProjectManagerData::Save()
{
    m_tenderProperty->Save();
    m_projectsInfo->Save();
    m_connection->Save();
}

// ---- rows and IDs ----------------------------------------------------------------

bool TProjectManagerData::HasRecords() const
{
    return IsOpen() && m_projectsInfo->RecordCount() > 0;
}

int TProjectManagerData::NextID() const
{
    const TndIndex* index = IsOpen() ? m_projectsInfo->FindIndex(kIndexID) : nullptr;
    if (!index || index->RecordCount() == 0)
        return 1;
    // The index runs in ascending ID order, so its last record has the largest ID: with 1, 2 and 7
    // the next is 8, and the gap from 3 to 6 is not reused. It stands on the data set, not on a
    // view, so the IDs of filtered-out rows count too.
    return listInt(*index->Records(index->RecordCount() - 1), "ID") + 1;
}

void TProjectManagerData::BeginNewRecord()
{
    m_tree->SetNewID(NextID());
}

TndDataRecord* TProjectManagerData::FindRecord(int id) const
{
    if (!IsOpen())
        return nullptr;
    return m_projectsInfo->FindKey(kIndexID, id);
}

std::optional<TTenderListRow> TProjectManagerData::GetRow(int id) const
{
    const TndDataRecord* record = FindRecord(id);
    if (!record)
        return std::nullopt;
    return ReadListRow(*record);
}

TTenderListRecord TProjectManagerData::OpenRecord(const TTenderListRow& row)
{
    TTenderListRecord record;
    record.ID = row.ID;
    record.Name = row.Name;
    record.FileName = row.FileName;
    record.WebID = row.WebID;
    record.WebOwnerID = row.WebOwnerID;
    record.WebAuthorID = row.WebAuthorID;
    return record;
}

bool TProjectManagerData::NameExistsUnder(const QString& name, const TndIDTreeNode* node) const
{
    return FindChildIDByName(name, node) != -1;
}

int TProjectManagerData::FindChildIDByName(const QString& name, const TndIDTreeNode* node) const
{
    if (!node)
        return -1;
    // Compared as stored: a name longer than the column finds its row.
    const QString stored = ListNodeName(name);
    for (const TndIDTreeNode* child : node->Children()) {
        if (child->GetRecord() && listText(*child->GetRecord(), "Name") == stored)
            return child->ID();
    }
    return -1;
}

// ---- adding ----------------------------------------------------------------------

TndIDTreeNode* TProjectManagerData::AddFolder(const QString& name, TndIDTreeNode* node)
{
    CheckNodeName(name);
    // The new folder becomes a sibling of node, so its name is checked among the children of
    // node's parent.
    if (node && NameExistsUnder(name, node->Parent()))
        throw EQmError(QStringLiteral("存在同名类别！"));
    // Placing it before node's next sibling puts it right after node: with siblings 3 and 5, a
    // folder added at 3 goes before 5. An ID of -1 means the top level as parent and the last
    // place as next sibling.
    TndIDTreeNode* folder
        = node ? addNode(node->GetParentID(), node->GetNextSiblingID(), kFolder, name) : addNode(-1, -1, kFolder, name);
    Save();
    return folder;
}

TndIDTreeNode* TProjectManagerData::AddSubFolder(const QString& name, TndIDTreeNode* node)
{
    CheckNodeName(name);
    if (NameExistsUnder(name, node))
        throw EQmError(QStringLiteral("存在同名类别！"));
    TndIDTreeNode* folder = addNode(node ? node->ID() : -1, -1, kFolder, name);
    Save();
    return folder;
}

TndIDTreeNode* TProjectManagerData::AddTender(const QString& name, TndIDTreeNode* folder)
{
    // Name checks come before the file is made, so a refused name leaves no file behind.
    CheckNodeName(name);
    if (NameExistsUnder(name, folder))
        throw EQmError(QStringLiteral("存在同名标段！"));
    QDir().mkpath(GetProjectsPath());
    // MakeGuidFileName returns the full path; cutting off the folder's length leaves the bare file
    // name, which the row stores and which is joined with GetProjectsPath() again in the catch
    // below.
    const QString fileName = MakeGuidFileName(GetProjectsPath()).mid(GetProjectsPath().size());
    // The file is made before its row, so a file that cannot be created adds no row. When adding
    // the row fails, the file is removed again, or nothing would refer to it.
    createEmptyTenderFile(fileName);
    TndIDTreeNode* tender = nullptr;
    try {
        tender = addNode(folder ? folder->ID() : -1, -1, kTender, name, [&fileName](TndDataRecord& record) {
            setListValue(record, "PhaseCount", 0);
            setListValue(record, "AuditStatus", 0);
            setListValue(record, "FileName", fileName);
            setListValue(record, "CreateDate", QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        });
    } catch (...) {
        QFile::remove(GetProjectsPath() + fileName);
        throw;
    }
    // Stands outside the try block: the row already names the file by now, so a failing save must
    // not remove it.
    Save();
    return tender;
}

TndIDTreeNode* TProjectManagerData::addNode(
    int parentID, int nextSiblingID, int type, const QString& name, const std::function<void(TndDataRecord&)>& fill)
{
    if (!IsOpen())
        throw EQmError(QStringLiteral("标段列表尚未打开"), QStringLiteral("TProjectManagerData used before Open"));
    // Has to precede AddNode, because the tree gives the new node its ID.
    BeginNewRecord();
    TndIDTreeNode* node = m_tree->AddNode(parentID, nextSiblingID, true);
    if (!node)
        throw EQmError(QStringLiteral("无法添加[%1]").arg(name), QStringLiteral("the tree refused the new node"));
    TndDataRecord* record = node->GetRecord();
    try {
        setListValue(*record, "Type", type);
        // Stored in the form FindChildIDByName compares with, so a name too long for the column is
        // still recognised as a duplicate.
        setListValue(*record, "Name", ListNodeName(name));
        if (fill)
            fill(*record);
    } catch (...) {
        // Both ways out call EndUpdate, so a setListValue that throws over a missing column does
        // not leave the record's update open.
        record->EndUpdate();
        throw;
    }
    record->EndUpdate();
    return node;
}

// ---- totals ------------------------------------------------------------------------

void TProjectManagerData::UpdateFolderTotals(int id)
{
    // A damaged list might link folders in a circle: no folder is done twice.
    for (int steps = 0; id != -1 && steps <= m_projectsInfo->RecordCount(); ++steps) {
        TndDataRecord* record = FindRecord(id);
        const TndIDTreeNode* node = m_tree->FindNode(id);
        // Ends the walk at a missing row or at a tender. A null Type reads as 0 and counts as a
        // folder.
        if (!record || !node || listInt(*record, "Type") != kFolder)
            return;
        int commonDigit = 0;
        int dealPayDigit = 0;
        // The first child sets the digits instead of being compared with 0, so children with -2
        // and -1 give -1. A folder without children gets 0 for both.
        bool first = true;
        for (const TndIDTreeNode* child : node->Children()) {
            if (!child->GetRecord())
                continue;
            const int childCommon = listInt(*child->GetRecord(), "CommonDigit");
            const int childDealPay = listInt(*child->GetRecord(), "DealPayDigit");
            commonDigit = first ? childCommon : std::max(commonDigit, childCommon);
            dealPayDigit = first ? childDealPay : std::max(dealPayDigit, childDealPay);
            first = false;
        }
        // Adds the amounts stored in the children's rows. Those of a subfolder are taken as they
        // stand, so the walk has to start at the lowest folder that changed.
        const auto childSum = [node](const char* field) {
            double sum = 0;
            for (const TndIDTreeNode* child : node->Children())
                if (child->GetRecord())
                    sum += listFloat(*child->GetRecord(), field);
            return sum;
        };

        record->BeginUpdate();
        setListValue(*record, "CommonDigit", commonDigit);
        setListValue(*record, "DealPayDigit", dealPayDigit);
        // SafeRoundTo takes the position as a power of ten, hence the minus sign: with commonDigit
        // 1, two children of 0.125 sum to 0.25 and the folder gets 0.3. Only the sum is rounded
        // here, so no rounding errors of single children add up.
        for (const char* field : kCommonAmounts)
            setListValue(*record, field, SafeRoundTo(-commonDigit, RoundMode::HalfAwayFromZero, childSum(field)));
        setListValue(
            *record, "PhasePay", SafeRoundTo(-dealPayDigit, RoundMode::HalfAwayFromZero, childSum("PhasePay")));
        record->EndUpdate();
        // The parent comes next and reads the totals just written here; -1 ends the walk after the
        // top-level folder.
        id = listInt(*record, "ParentID");
    }
}

// ---- the summary of a saved tender -----------------------------------------------

void TProjectManagerData::WriteListSummary(TProjectData& tender)
{
    TndDataRecord* record = FindRecord(tender.ID());
    if (!record)
        return;
    const TTenderListSummary summary = tender.GetListSummary();
    record->BeginUpdate();
    setListValue(*record, "DealTotalPrice", summary.DealTotalPrice);
    setListValue(*record, "Deal_BGLTotalPrice", summary.Deal_BGLTotalPrice);
    setListValue(*record, "PhaseTotalPrice", summary.PhaseTotalPrice);
    setListValue(*record, "EndDealTotalPrice", summary.EndDealTotalPrice);
    setListValue(*record, "EndChangeTotalPrice", summary.EndChangeTotalPrice);
    setListValue(*record, "EndTotalPrice", summary.EndTotalPrice);
    setListValue(*record, "PreTotalPrice", summary.PreTotalPrice);
    setListValue(*record, "PhasePay", summary.PhasePay);
    setListValue(*record, "PhaseCount", summary.PhaseCount);
    setListValue(*record, "AuditStatus", summary.AuditStatus);
    // The digits travel with the amounts, because getText and the folder totals take their
    // precision from this row.
    setListValue(*record, "CommonDigit", summary.CommonDigit);
    setListValue(*record, "DealPayDigit", summary.DealPayDigit);
    record->EndUpdate();
    // Runs after the row is filled, because the folder sums read its columns, and before Save, so
    // that the row and its folders are saved together.
    UpdateFolderTotals(listInt(*record, "ParentID"));
    Save();
}

// ---- view texts --------------------------------------------------------------------

void TProjectManagerData::getText(
    QString& text, TndDataRecord* record, TndValue* value, TndViewColumn* column, bool display) const
{
    if (!record || !column)
        return;
    const QString& field = column->FieldName();
    // Handled before the display test, so the status text replaces the raw number in either case.
    // Only tenders have a status; a folder shows nothing.
    if (field.compare(QLatin1String("AuditStatus"), Qt::CaseInsensitive) == 0) {
        text = listInt(*record, "Type") == kTender
            ? GetAuditStatusText(listInt(*record, "AuditStatus"), listInt(*record, "PhaseCount"))
            : QString();
        return;
    }
    if (!display || !value || value->IsNull())
        return;
    const char* digitField = nullptr;
    // The test by part of the name covers all seven fields of kCommonAmounts, so they are shown
    // with the same digits UpdateFolderTotals rounds them to.
    if (field.contains(QLatin1String("TotalPrice"), Qt::CaseInsensitive))
        digitField = "CommonDigit";
    else if (field.compare(QLatin1String("PhasePay"), Qt::CaseInsensitive) == 0)
        digitField = "DealPayDigit";
    if (!digitField)
        return;
    // The digits come from the row itself, so each row may show its own number of decimals.
    // Without them the text stays as it was handed in.
    const TndValue* digits = record->ValueByName(QString::fromLatin1(digitField));
    if (!digits || digits->IsNull())
        return;
    text = TndFormat::formatFloat(TDecimal::GetFormatString(digits->AsInteger()), value->AsFloat());
}
