/*
 * Stores a gather tree as a table laid out by kSgfBills and reads such a table back into rows
 * holding the columns the import needs. Writing and reading pass the same column list, and
 * ReadRows picks values by position.
 */
#include "gather/subcontract/TstgSubGatherFileHelper.h"

#include "gather/subcontract/StgGatherFile.h"
#include "gather/subcontract/TstgGatherData.h"

namespace
{

constexpr auto kText = JetType::Text;
constexpr auto kInt = JetType::Integer;
constexpr auto kBit = JetType::Bit;
constexpr auto kDouble = JetType::Double;

const TQvFieldDef kSgfBills[] = {
    { "ID", kInt, 0, 0, true, true },
    { "ParentID", kInt, 0, 0, true },
    { "NextSiblingID", kInt, 0, 0, true },
    { "Code", kText, 50 },
    { "B_Code", kText, 50 },
    { "Name", kText, 200 },
    { "Units", kText, 50 },
    { "IsSumBase", kBit },
    { "IsLeaf", kBit },
    { "DealQuantity", kDouble },
    { "DealTotalPrice", kDouble },
    { "QcQuantity", kDouble },
    { "QcTotalPrice", kDouble },
    { "QcBGLCode", kText, 255 },
    { "QcBGLNum", kText, 255 },
};

// Positions in kSgfBills, counted from 0: Name is its sixth entry, hence 5. A column inserted
// ahead of one of these shifts it, and ReadRows would then take a neighbour's value without a
// compile error, so both have to change together.
enum Column { ID = 0, Name = 5, IsSumBase = 7, IsLeaf = 8, DealQuantity = 9 };

} // namespace

void TstgSubGatherFileHelper::ExportGatherData(const TstgGatherData& data, const QString& target)
{
    stg::WriteGatherFile(target, kSgfBills, data.nddGatherTree());
}

std::vector<TstgSubGatherRow> TstgSubGatherFileHelper::ReadRows(const QString& file)
{
    std::vector<TstgSubGatherRow> rows;
    for (const QVariantList& values : stg::ReadGatherFile(file, kSgfBills)) {
        TstgSubGatherRow row;
        // Taken before the push: the first row sees size 0 and gets 1.
        row.Row = int(rows.size()) + 1;
        row.ID = values[ID].toInt();
        row.Name = values[Name].toString();
        row.IsSumBase = values[IsSumBase].toInt() != 0;
        row.IsLeaf = values[IsLeaf].toInt() != 0;
        row.DealQuantity = stg::GatherFigure(values[DealQuantity], file, row.Row, QStringLiteral("合同计量数量"));
        rows.push_back(std::move(row));
    }
    return rows;
}
