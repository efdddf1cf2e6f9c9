#pragma once

#include <QString>
#include <vector>

class TstgGatherData;

// One row of a ".sgf" gather file as the import reads it.
struct TstgSubGatherRow {
    int Row = 0; // 1-based, in the file's order
    int ID = 0;
    QString Name;
    bool IsSumBase = false;
    bool IsLeaf = false;
    double DealQuantity = 0;
};

// The gather file ".sgf" of the gather with a base file: table Bills with
// one row per gather node in creation order (15 columns, key ID); a node
// only the sub tenders have is written with IsSumBase false.
class TstgSubGatherFileHelper
{
public:
    // Writes the gather tree of the result data to target, which is
    // replaced only by a complete file.
    static void ExportGatherData(const TstgGatherData& data, const QString& target);
    // Every row of the file in stored order.
    static std::vector<TstgSubGatherRow> ReadRows(const QString& file);
};
