/*
 * Builds the template catalogue from the templates folder and the report service and keeps the
 * three lists that show it. A load scans the folder, asks for the newest versions of what it
 * found, then fetches the online library; service rows are matched to entries by ID, so a template
 * found in the folder is not entered again. m_entries owns the reports, while the lists hold
 * copied rows, so a changed report shows only after PostRow() or RefreshRows(). LoadCatalogue()
 * destroys the reports, which ends the life of TReport pointers given out before.
 */
#include "reports/catalogue/TReports.h"

#include "exchange/cloud/TPHPWeb.h"
#include "platform/ProgramFolder.h"
#include "platform/UserInteraction.h"
#include "project/options/TIniFile.h"
#include "project/util/AppPaths.h"
#include "project/util/TextUtils.h"
#include "reports/TReportArchiver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace
{
const QString kCodes = QStringLiteral("Codes");

QString cloudIni()
{
    return programFolder() + QStringLiteral("Cloud.ini");
}

// The "name=value" line of a template's header text.
QString headerValue(const QStringList& lines, const QString& name)
{
    for (const QString& line : lines) {
        // Cut at the first '=', so a value may contain more of them. The trimming also removes the
        // carriage return left when the header text is split at line feeds.
        const qsizetype at = line.indexOf(QLatin1Char('='));
        if (at > 0 && line.left(at).trimmed() == name)
            return line.mid(at + 1).trimmed();
    }
    return {};
}

bool wholeNumber(const QString& text, int& value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}
} // namespace

TReports::TReports(TPHPWeb* web)
    : m_web(web ? *web : PHPWeb())
    , m_folder(GetReportTemplatesPath())
{
    m_local.SetSortedByCategory(true);
    // Asks the service at once, so creating the object can wait on the network and show a warning
    // box.
    LoadCatalogue();
}

TReports::~TReports() = default;

QString TReports::ServiceUrl(const QString& path) const
{
    QString base = m_web.BaseURL();
    // Base "B" or "B/" with path "p" or "/p" gives "B/p" in each case.
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + (path.startsWith(QLatin1Char('/')) ? path.mid(1) : path);
}

void TReports::LoadCatalogue()
{
    m_entries.clear();
    m_categories.clear();
    // Clear() drops rows only; a filter set on a list stays in force after a reload.
    m_local.Clear();
    m_online.Clear();
    m_custom.Clear();
    LoadCodes();
    // Without the server the lists stay empty, the local one too; only the claim codes are loaded.
    if (!m_web.CheckServer())
        return;
    scanFolder();
    if (!m_entries.empty() && !checkUpdates())
        return;
    loadLibrary();
}

void TReports::scanFolder()
{
    const QDir folder(m_folder);
    for (const QFileInfo& info : folder.entryInfoList({ QStringLiteral("*.srt") }, QDir::Files, QDir::NoSort)) {
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = SrtFile::HeaderTextOf(file.read(SrtFile::HeaderSize)).split(QLatin1Char('\n'));
        int id = 0;
        // A template without a whole-number ID is not one of the service's.
        if (!wholeNumber(headerValue(lines, QStringLiteral("报表ID")), id))
            continue;
        TReport& entry = addEntry(id);
        entry.Name = info.fileName();
        entry.LocalVer = headerValue(lines, QStringLiteral("版本"));
    }
}

bool TReports::checkUpdates()
{
    QStringList ids;
    for (const auto& entry : m_entries)
        ids << QString::number(entry->ID);
    TOVArr rows;
    const int result = m_web.PostGetInfoList(ServiceUrl(QStringLiteral("api/report/update/get")),
        { QStringLiteral("idlist") }, { ids.join(QLatin1Char(',')) }, rows);
    if (result != 1) {
        WarningMessageBox(QStringLiteral("报表更新检测失败，请检查网络！"), QStringLiteral("提示"));
        return false;
    }
    for (const QStringList& row : rows) {
        int id = 0;
        TReport* entry = wholeNumber(row.value(0), id) ? FindReport(id) : nullptr;
        // Skips IDs that were not asked for and a second row for the same ID, which would
        // otherwise be listed twice.
        if (!entry || m_local.Find(id))
            continue;
        entry->NewestVer = row.value(1);
        entry->Category = row.value(2);
        entry->UpdateNotes = UnescapeLineBreaks(row.value(3));
        PostRow(m_local, *entry, true);
    }
    return true;
}

void TReports::loadLibrary()
{
    TOVArr rows;
    m_web.PostGetInfoList(
        ServiceUrl(QStringLiteral("api/getreportmsg")), { QStringLiteral("areacate") }, { QStringLiteral("2") }, rows);
    const QList<TReport*> entries = entriesOfRows(rows);
    if (entries.isEmpty())
        return;
    for (TReport* entry : entries) {
        if (!m_categories.contains(entry->Category))
            m_categories << entry->Category;
        PostRow(m_online, *entry, true);
    }
}

QList<TReport*> TReports::entriesOfRows(const QList<QStringList>& rows)
{
    QList<TReport*> entries;
    for (const QStringList& row : rows) {
        int id = 0;
        if (!wholeNumber(row.value(0), id))
            continue;
        TReport* entry = FindReport(id);
        // An entry from the folder keeps its file name and local version; only the service's
        // fields are refreshed below.
        if (!entry) {
            entry = &addEntry(id);
            QString name = row.value(1);
            if (!name.endsWith(QLatin1String(".srt"), Qt::CaseInsensitive))
                name += QStringLiteral(".srt");
            entry->Name = name;
        }
        entry->NewestVer = row.value(3);
        entry->Category = row.value(5);
        entry->UpdateNotes = UnescapeLineBreaks(row.value(6));
        entries << entry;
    }
    return entries;
}

TReport& TReports::addEntry(int id)
{
    // Held by pointer, so a TReport keeps its address while the vector grows.
    m_entries.push_back(std::make_unique<TReport>(*this, id));
    return *m_entries.back();
}

void TReports::LoadCodes()
{
    m_codes.clear();
    const TIniFile ini(cloudIni());
    const QStringList keys = ini.ReadSectionKeys(kCodes);
    for (auto key = keys.crbegin(); key != keys.crend(); ++key)
        m_codes.append({ *key, ini.ReadString(kCodes, *key) });
}

void TReports::SaveCode(const QString& project, const QString& code)
{
    TIniFile ini(cloudIni());
    for (const QString& stored : ini.ReadSectionValues(kCodes)) {
        if (stored.compare(code, Qt::CaseInsensitive) == 0)
            return;
    }
    ini.WriteString(kCodes, project, code);
    ini.UpdateFile();
}

QStringList TReports::GetCategories() const
{
    QStringList categories = m_categories;
    std::sort(categories.begin(), categories.end());
    // Put in after the sort so that the prompt stays on top.
    categories.prepend(QStringLiteral("按类别筛选"));
    return categories;
}

void TReports::FilterCategory(const QString& category)
{
    m_online.SetFilter(TCatalogueList::FilterColumn::Category, category);
}

void TReports::ClearCategoryFilter()
{
    m_online.ClearFilter();
}

void TReports::ShowUpdatesOnly(bool on)
{
    if (on)
        m_local.SetFilter(TCatalogueList::FilterColumn::State, QStringLiteral("更新"));
    else
        m_local.ClearFilter();
}

bool TReports::HasUpdates() const
{
    // AllRows() and not Rows(), so that the filter of the list does not change the answer.
    const QList<TCatalogueRow> rows = m_local.AllRows();
    return std::any_of(
        rows.begin(), rows.end(), [](const TCatalogueRow& row) { return row.State == QStringLiteral("更新"); });
}

bool TReports::HasLocal() const
{
    return !m_local.IsEmpty();
}

TReport* TReports::FindReport(int id) const
{
    for (const auto& entry : m_entries) {
        if (entry->ID == id)
            return entry.get();
    }
    return nullptr;
}

bool TReports::ClaimCustom(const QString& code)
{
    TOVArr rows;
    m_web.PostGetInfoList(
        ServiceUrl(QStringLiteral("api/getreportmsg")), { QStringLiteral("itemcode") }, { code }, rows);
    const QList<TReport*> entries = entriesOfRows(rows);
    if (entries.isEmpty()) {
        ShowInfo(QStringLiteral("没有找到该领取码的定制报表！"));
        return false;
    }
    // Cleared only now, so a code that finds nothing leaves the earlier custom list standing.
    m_custom.Clear();
    for (TReport* entry : entries)
        PostRow(m_custom, *entry, true);
    // The project comes from column 7 of the first row, which exists because entries is not empty.
    SaveCode(rows.first().value(7), code);
    return true;
}

// The state is worked out for each row and not stored in the report: local "1.0" against newest
// "1.1" gives "更新".
TCatalogueRow TReports::rowOf(const TReport& entry)
{
    return { entry.ID, entry.Category, entry.Name, entry.LocalVer,
        TCatalogueList::StateOf(entry.LocalVer, entry.NewestVer), QStringLiteral("查看"), entry.NewestVer };
}

void TReports::PostRow(TCatalogueList& list, const TReport& entry, bool append)
{
    if (append)
        list.Append(rowOf(entry));
    else
        list.Update(rowOf(entry));
}

// Called by TReport::Download() once LocalVer is set. A first download adds a local row, a later
// one replaces it. The other two lists are not added to, and Update() changes nothing where they
// lack the ID.
void TReports::RefreshRows(const TReport& entry, bool hadLocal)
{
    PostRow(m_local, entry, !hadLocal);
    PostRow(m_online, entry, false);
    PostRow(m_custom, entry, false);
}
