/*
 * Writes the gathered items to a gather file and reads such a file back as rows for an import.
 * Both directions use one field table, so a change to it affects writing and reading alike.
 */
#include "gather/subcontract/TstgGclSubGatherFileHelper.h"

#include "gather/subcontract/StgGatherFile.h"
#include "gather/subcontract/TstgGclGatherData.h"

namespace
{

constexpr auto kText = JetType::Text;
constexpr auto kDouble = JetType::Double;

const TQvFieldDef kSgfgBills[] = {
    { "B_Code", kText, 50 },
    { "Name", kText, 200 },
    { "Units", kText, 50 },
    { "Price", kDouble },
    { "DealQuantity", kDouble },
    { "DealTotalPrice", kDouble },
    { "QcQuantity", kDouble },
    { "QcTotalPrice", kDouble },
    { "QcBGLCode", kText, 255 },
    { "QcBGLNum", kText, 255 },
};

// Positions in kSgfgBills, which must keep the same order. Only the fields that are read back are
// named.
enum Column { B_Code = 0, Name, Units, Price, DealQuantity };

} // namespace

void TstgGclSubGatherFileHelper::ExportGatherData(const TstgGclGatherData& data, const QString& target)
{
    stg::WriteGatherFile(target, kSgfgBills, data.nddGatherGcl());
}

std::vector<TstgGclSubGatherRow> TstgGclSubGatherFileHelper::ReadRows(const QString& file)
{
    std::vector<TstgGclSubGatherRow> rows;
    for (const QVariantList& values : stg::ReadGatherFile(file, kSgfgBills)) {
        // Counts from 1 and goes with the file and the field's label to GatherFigure, and into the
        // row itself.
        const int row = int(rows.size()) + 1;
        rows.push_back({ values[B_Code].toString(), values[Name].toString(), values[Units].toString(),
            stg::GatherFigure(values[Price], file, row, QStringLiteral("单价")),
            stg::GatherFigure(values[DealQuantity], file, row, QStringLiteral("合同计量数量")), row });
    }
    return rows;
}
