#pragma once

#include <QString>
#include <vector>

class TstgGclGatherData;

// One row of a ".sgfg" gather file, or of its Excel form.
struct TstgGclSubGatherRow {
    QString B_Code;
    QString Name;
    QString Units;
    double Price = 0;
    double DealQuantity = 0;
    int Row = 0; // 1-based, in the file's order; 0 when not from a file
};

// The gather file ".sgfg" of the bills-of-quantities gather: table Bills
// with one row per gathered item in creation order (10 columns, no key).
class TstgGclSubGatherFileHelper
{
public:
    static void ExportGatherData(const TstgGclGatherData& data, const QString& target);
    static std::vector<TstgGclSubGatherRow> ReadRows(const QString& file);
};
