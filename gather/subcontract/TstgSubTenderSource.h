#pragma once

#include <QList>
#include <QString>
#include <functional>

class TMeasureBillsIDTree;
class TProjectData;

// How both sub-contract gathers reach their sub tenders: each selected
// tender-list ID in order; folders and IDs the list does not hold are
// skipped. A tender open in the program is read as it stands (the period and
// audit round it shows); any other is opened from its tender file on its
// last period's latest audit round and freed after its turn, also on error.
class TstgSubTenderSource
{
public:
    // Told the name of each tender before it is read.
    using Progress = std::function<void(const QString& name)>;
    using Visit = std::function<void(int id, const QString& name, const TMeasureBillsIDTree& tree)>;

    static void ForEach(const QList<int>& ids, const Progress& progress, const Visit& visit);
    // The measurement bills tree of an open tender; EQmError without one.
    static const TMeasureBillsIDTree& MeasureTreeOf(const TProjectData& tender);
};
