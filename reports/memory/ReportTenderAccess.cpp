/*
 * Walks the selected tenders one by one: each is opened through the manager, handed to the visitor
 * and released before the next is opened. A failure to open is rethrown with the tender's name,
 * while an exception from the visit itself passes through unchanged.
 */
#include "reports/memory/ReportTenderAccess.h"

#include "platform/QmError.h"
#include "project/tender/TProjectData.h"
#include "reports/TMemoryReportManager.h"

namespace
{

// Frees a tender opened for the turn, also when the visit throws.
class TurnRelease
{
public:
    explicit TurnRelease(TMemoryReportManager::OpenedTender& opened)
        : m_opened(opened)
    {
    }
    ~TurnRelease() { TMemoryReportManager::ReleaseTender(m_opened); }
    // A copied guard would release the same tender twice.
    TurnRelease(const TurnRelease&) = delete;
    TurnRelease& operator=(const TurnRelease&) = delete;

private:
    TMemoryReportManager::OpenedTender& m_opened;
};

TMemoryReportManager::OpenedTender openNamed(TMemoryReportManager& manager, const TTenderListRecord& record,
    const TSelectProject& entry, const TSelectedTenderOpener& open)
{
    const QString message = QStringLiteral("标段“%1”无法打开，报表未生成：%2");
    try {
        if (!open)
            return manager.OpenSelectedTender(record);
        return manager.OpenSelectedTender(record, [&](const QString& file) { return open(file, entry); });
    } catch (const EQmError& error) {
        // Both texts go into one arg call, so a "%2" inside the tender's name is not replaced by
        // the error text.
        throw EQmError(message.arg(record.Name, error.userMessage()), error.detail());
    } catch (const std::exception& error) {
        throw EQmError(message.arg(record.Name, QString::fromLocal8Bit(error.what())));
    }
}

} // namespace

void ForEachSelectedTender(TMemoryReportManager& manager, const QList<const TSelectProject*>& selection,
    const std::function<void(TProjectData& tender, const QString& name, int slot)>& visit,
    const TSelectedTenderOpener& open)
{
    for (int slot = 0; slot < selection.size(); ++slot) {
        const TSelectProject* entry = selection[slot];
        // A null entry or an unset FindTenderRecord gives no record, just like an unknown project.
        const std::optional<TTenderListRecord> record
            = entry && manager.FindTenderRecord ? manager.FindTenderRecord(entry->ProjectID) : std::nullopt;
        // The slot number still advances: with the second of three entries missing, the visitor
        // gets slots 0 and 2.
        if (!record)
            continue;
        TMemoryReportManager::OpenedTender opened = openNamed(manager, *record, *entry, open);
        // Declared after opened, so it is destroyed first, while the object it refers to still
        // exists.
        const TurnRelease release(opened);
        if (opened.Tender)
            visit(*opened.Tender, record->Name, slot);
    }
}
