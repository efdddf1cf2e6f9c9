#pragma once

// What the two sub-contract gathers' result tables share: the table of each
// sub tender's bill rows, the stage values they write and the sub tender
// list.

#include "dataset/TndMemoryTable.h"
#include "gather/subcontract/StgFields.h"

#include <vector>

struct TstgGatherSubTender;
struct TstgStageData;
class TstgSubTenderStages;

namespace stg
{

// The rows of each sub tender under a gathered item, shown below it.
inline constexpr FieldDef kBillsDetailFields[]
    = { { "BillsID", TndFieldType::Integer }, { "TenderID", TndFieldType::Integer },
          { "TenderName", TndFieldType::WideString, 255 }, { "SerialNo", TndFieldType::Integer },
          { "DealQuantity", TndFieldType::Float }, { "DealTotalPrice", TndFieldType::Float },
          { "QcQuantity", TndFieldType::Float }, { "QcTotalPrice", TndFieldType::Float },
          { "QcBGLCode", TndFieldType::WideString, 255 }, { "QcBGLNum", TndFieldType::WideString, 255 } };

// The contract and change values of a stage into a row of either table.
void WriteStage(TndRowWriter& row, const TstgStageData& stage);

// Appends to the bills detail table a row per sub tender's bill row under the
// gathered item billsID.
void AppendBillsDetails(TndMemoryTable& details, int billsID, const TstgSubTenderStages& stages);

// Appends a row (ID, Name) per sub tender, in gather order.
void AppendSubTenders(TndMemoryTable& subTenders, const std::vector<TstgGatherSubTender>& tenders);

// The name of the sub tender with that ID in the list; "" when none.
QString SubTenderNameIn(const TndDataSet& subTenders, int tenderID);

} // namespace stg
