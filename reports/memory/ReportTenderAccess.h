#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class TMemoryReportManager;
class TProjectData;
struct TSelectProject;

// Reads the tenders of a selection one at a time, in selection order,
// through the manager's tender access: the tender open in the program is read
// as it stands and never closed; any other is opened lightly and freed after
// its turn, also when the visit throws. An entry without a tender-list record
// is skipped (its slot stays empty). A tender that cannot be opened stops the
// report with its name in the message.
// open, when given, opens the entry's tender file lightly in place of the
// manager's OpenTenderFile (ledger, payment items and change orders).
using TSelectedTenderOpener
    = std::function<std::unique_ptr<TProjectData>(const QString& tenderFile, const TSelectProject& entry)>;
void ForEachSelectedTender(TMemoryReportManager& manager, const QList<const TSelectProject*>& selection,
    const std::function<void(TProjectData& tender, const QString& name, int slot)>& visit,
    const TSelectedTenderOpener& open = {});
