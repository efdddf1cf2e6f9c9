/*
 * Lays down the columns of the project gather database as constant arrays and exposes each through
 * a TQvFieldDefs of the GatherTables namespace. Each entry gives a column's name, Jet type and
 * text size, and its last flag puts the column in the table's key. The tree table holds one row
 * per gather node, while the amounts tables hold the figures by node ID and tender, so a node's
 * texts are stored once. Array order is column order, and the kCalcFirst constants in the header
 * count on it for the amounts.
 */
#include "gather/project/GatherTables.h"

namespace
{

// The key is ID with ProjType, so one tender ID may occur once under each kind. ProjectID is an
// ordinary column outside the key, and so are the two phase indexes, which hold the range of
// periods that was read. The names of the folder and the topmost folder are stored as text, not as
// links to other rows.
constexpr TQvFieldDef kGatherProjFields[] = {
    { "ID", JetType::Integer, 0, 0, true, true },
    { "ProjType", JetType::Integer, 0, 0, true, true },
    { "ProjectID", JetType::Integer, 0, 0, false, false },
    { "ProjectName", JetType::Text, 255, 0, false, false },
    { "PhaseCount", JetType::Integer, 0, 0, false, false },
    { "BeginPhaseIndex", JetType::Integer, 0, 0, false, false },
    { "EndPhaseIndex", JetType::Integer, 0, 0, false, false },
    { "AuditStatus", JetType::Integer, 0, 0, false, false },
    { "ParentName", JetType::Text, 255, 0, false, false },
    { "TopParentName", JetType::Text, 255, 0, false, false },
};

// One row per node of the gather tree, keyed by ID alone. The tree's shape lies in ParentID and
// NextSiblingID: the first gives the level, the second the order among siblings, so both must be
// written consistently for the tree to be rebuilt. Price is the only figure here; quantities and
// amounts go to the tables laid out by kBillsCalcFields, which refer back by ID. The texts are
// limited to the sizes given, for example 50 characters for a code and 200 for a name.
constexpr TQvFieldDef kBillsFields[] = {
    { "ID", JetType::Integer, 0, 0, true, true },
    { "ParentID", JetType::Integer, 0, 0, true, false },
    { "NextSiblingID", JetType::Integer, 0, 0, true, false },
    { "Code", JetType::Text, 50, 0, false, false },
    { "B_Code", JetType::Text, 50, 0, false, false },
    { "Name", JetType::Text, 200, 0, false, false },
    { "Units", JetType::Text, 20, 0, false, false },
    { "Price", JetType::Double, 0, 0, false, false },
    { "SerialNo", JetType::Integer, 0, 0, false, false },
    { "IsLeaf", JetType::Bit, 0, 0, false, false },
    { "XiangCode", JetType::Text, 10, 0, false, false },
    { "MuCode", JetType::Text, 10, 0, false, false },
    { "JieCode", JetType::Text, 10, 0, false, false },
    { "XiMuCode", JetType::Text, 30, 0, false, false },
    { "IndexCode", JetType::Text, 50, 0, false, false },
    { "ChapterParentID", JetType::Integer, 0, 0, false, false },
    { "B_CodeChapter", JetType::Integer, 0, 0, false, false },
};

// Column positions matter here. Three leading columns are followed by 4 ledger kinds of 3 columns
// (3 to 14), 8 design groups of two numbers and a text (15 to 38), and 5 periods of 3 kinds of 3
// columns (39 to 83). Periods and kinds follow the order of the enums in TProjCalc and
// TMeasureCalc, so an index can be computed: PreQcTotalPrice is period 2, kind 1, column 1, thus
// 39 + 2 * 9 + 1 * 3 + 1 = 61. A column inserted or moved shifts the ones after it, and the header
// constants must follow.
constexpr TQvFieldDef kBillsCalcFields[] = {
    { "ID", JetType::Integer, 0, 0, true, true },
    { "ProjID", JetType::Integer, 0, 0, true, true },
    { "ProjType", JetType::Integer, 0, 0, false, false },
    { "OrgQuantity", JetType::Double, 0, 0, false, false },
    { "OrgTotalPrice", JetType::Double, 0, 0, false, false },
    { "OrgTotalPrice_Rc", JetType::Double, 0, 0, false, false },
    { "MisQuantity", JetType::Double, 0, 0, false, false },
    { "MisTotalPrice", JetType::Double, 0, 0, false, false },
    { "MisTotalPrice_Rc", JetType::Double, 0, 0, false, false },
    { "OthQuantity", JetType::Double, 0, 0, false, false },
    { "OthTotalPrice", JetType::Double, 0, 0, false, false },
    { "OthTotalPrice_Rc", JetType::Double, 0, 0, false, false },
    { "Quantity", JetType::Double, 0, 0, false, false },
    { "TotalPrice", JetType::Double, 0, 0, false, false },
    { "TotalPrice_Rc", JetType::Double, 0, 0, false, false },
    { "DgnQuantity1", JetType::Double, 0, 0, false, false },
    { "DgnQuantity2", JetType::Double, 0, 0, false, false },
    { "DgnQuantity", JetType::Text, 50, 0, false, false },
    { "DgnPrice1", JetType::Double, 0, 0, false, false },
    { "DgnPrice2", JetType::Double, 0, 0, false, false },
    { "DgnPrice", JetType::Text, 50, 0, false, false },
    { "DgnPrice1_Rc", JetType::Double, 0, 0, false, false },
    { "DgnPrice2_Rc", JetType::Double, 0, 0, false, false },
    { "DgnPrice_Rc", JetType::Text, 50, 0, false, false },
    { "DealDgnQuantity1", JetType::Double, 0, 0, false, false },
    { "DealDgnQuantity2", JetType::Double, 0, 0, false, false },
    { "DealDgnQuantity", JetType::Text, 50, 0, false, false },
    { "CDgnQuantity1", JetType::Double, 0, 0, false, false },
    { "CDgnQuantity2", JetType::Double, 0, 0, false, false },
    { "CDgnQuantity", JetType::Text, 50, 0, false, false },
    { "FinalDgnQuantity1", JetType::Double, 0, 0, false, false },
    { "FinalDgnQuantity2", JetType::Double, 0, 0, false, false },
    { "FinalDgnQuantity", JetType::Text, 50, 0, false, false },
    { "FinalDgnPrice1", JetType::Double, 0, 0, false, false },
    { "FinalDgnPrice2", JetType::Double, 0, 0, false, false },
    { "FinalDgnPrice", JetType::Text, 50, 0, false, false },
    { "FinalDgnPrice1_Rc", JetType::Double, 0, 0, false, false },
    { "FinalDgnPrice2_Rc", JetType::Double, 0, 0, false, false },
    { "FinalDgnPrice_Rc", JetType::Text, 50, 0, false, false },
    { "AddDealQuantity", JetType::Double, 0, 0, false, false },
    { "AddDealTotalPrice", JetType::Double, 0, 0, false, false },
    { "AddDealTotalPrice_Rc", JetType::Double, 0, 0, false, false },
    { "AddQcQuantity", JetType::Double, 0, 0, false, false },
    { "AddQcTotalPrice", JetType::Double, 0, 0, false, false },
    { "AddQcTotalPrice_Rc", JetType::Double, 0, 0, false, false },
    { "AddGatherQuantity", JetType::Double, 0, 0, false, false },
    { "AddGatherTotalPrice", JetType::Double, 0, 0, false, false },
    { "AddGatherTotalPrice_Rc", JetType::Double, 0, 0, false, false },
    { "CurDealQuantity", JetType::Double, 0, 0, false, false },
    { "CurDealTotalPrice", JetType::Double, 0, 0, false, false },
    { "CurDealTotalPrice_Rc", JetType::Double, 0, 0, false, false },
    { "CurQcQuantity", JetType::Double, 0, 0, false, false },
    { "CurQcTotalPrice", JetType::Double, 0, 0, false, false },
    { "CurQcTotalPrice_Rc", JetType::Double, 0, 0, false, false },
    { "CurGatherQuantity", JetType::Double, 0, 0, false, false },
    { "CurGatherTotalPrice", JetType::Double, 0, 0, false, false },
    { "CurGatherTotalPrice_Rc", JetType::Double, 0, 0, false, false },
    { "PreDealQuantity", JetType::Double, 0, 0, false, false },
    { "PreDealTotalPrice", JetType::Double, 0, 0, false, false },
    { "PreDealTotalPrice_Rc", JetType::Double, 0, 0, false, false },
    { "PreQcQuantity", JetType::Double, 0, 0, false, false },
    { "PreQcTotalPrice", JetType::Double, 0, 0, false, false },
    { "PreQcTotalPrice_Rc", JetType::Double, 0, 0, false, false },
    { "PreGatherQuantity", JetType::Double, 0, 0, false, false },
    { "PreGatherTotalPrice", JetType::Double, 0, 0, false, false },
    { "PreGatherTotalPrice_Rc", JetType::Double, 0, 0, false, false },
    { "EndDealQuantity", JetType::Double, 0, 0, false, false },
    { "EndDealTotalPrice", JetType::Double, 0, 0, false, false },
    { "EndDealTotalPrice_Rc", JetType::Double, 0, 0, false, false },
    { "EndQcQuantity", JetType::Double, 0, 0, false, false },
    { "EndQcTotalPrice", JetType::Double, 0, 0, false, false },
    { "EndQcTotalPrice_Rc", JetType::Double, 0, 0, false, false },
    { "EndGatherQuantity", JetType::Double, 0, 0, false, false },
    { "EndGatherTotalPrice", JetType::Double, 0, 0, false, false },
    { "EndGatherTotalPrice_Rc", JetType::Double, 0, 0, false, false },
    { "ZoneDealQuantity", JetType::Double, 0, 0, false, false },
    { "ZoneDealTotalPrice", JetType::Double, 0, 0, false, false },
    { "ZoneDealTotalPrice_Rc", JetType::Double, 0, 0, false, false },
    { "ZoneQcQuantity", JetType::Double, 0, 0, false, false },
    { "ZoneQcTotalPrice", JetType::Double, 0, 0, false, false },
    { "ZoneQcTotalPrice_Rc", JetType::Double, 0, 0, false, false },
    { "ZoneGatherQuantity", JetType::Double, 0, 0, false, false },
    { "ZoneGatherTotalPrice", JetType::Double, 0, 0, false, false },
    { "ZoneGatherTotalPrice_Rc", JetType::Double, 0, 0, false, false },
};

// The key takes ProjType too: the rows of every special tender carry ProjID
// -3, and two special tenders may hold change orders of the same ID.
constexpr TQvFieldDef kBGLFields[] = {
    { "ID", JetType::Integer, 0, 0, true, true },
    { "ProjID", JetType::Integer, 0, 0, true, true },
    { "ProjType", JetType::Integer, 0, 0, true, true },
    { "Code", JetType::Text, 50, 0, false, false },
    { "Name", JetType::Text, 100, 0, false, false },
    { "TotalPrice", JetType::Double, 0, 0, false, false },
    { "Pos_Reason", JetType::Memo, 0, 0, false, false },
    { "Direction", JetType::Memo, 0, 0, false, false },
    { "DrawingCode", JetType::Text, 50, 0, false, false },
    { "ApprovalCode", JetType::Text, 50, 0, false, false },
    { "BGLType", JetType::Text, 10, 0, false, false },
};

// Keyed by ID and ProjID, with ProjType as plain data, so within one table a payment item can have
// one row per ProjID. The five amounts at the end follow the same periods as the bills:
// accumulated, current, previous, up to the end, and zone. They have no quantity or recalculated
// column, since a payment item carries an amount only.
constexpr TQvFieldDef kDealPayFields[] = {
    { "ID", JetType::Integer, 0, 0, true, true },
    { "ProjID", JetType::Integer, 0, 0, true, true },
    { "ProjType", JetType::Integer, 0, 0, false, false },
    { "Name", JetType::Text, 50, 0, false, false },
    { "CalcType", JetType::Integer, 0, 0, false, false },
    { "IsMinus", JetType::Bit, 0, 0, false, false },
    { "SerialNo", JetType::Integer, 0, 0, false, false },
    { "LinkSerialNo", JetType::Integer, 0, 0, false, false },
    { "AddTotalPrice", JetType::Double, 0, 0, false, false },
    { "CurTotalPrice", JetType::Double, 0, 0, false, false },
    { "PreTotalPrice", JetType::Double, 0, 0, false, false },
    { "EndTotalPrice", JetType::Double, 0, 0, false, false },
    { "ZoneTotalPrice", JetType::Double, 0, 0, false, false },
};

// Widened by ProjType like the change orders.
constexpr TQvFieldDef kPropertiesFields[] = {
    { "ID", JetType::Integer, 0, 0, true, true },
    { "ProjID", JetType::Integer, 0, 0, true, true },
    { "ProjType", JetType::Integer, 0, 0, true, true },
    { "Name", JetType::Text, 50, 0, false, false },
    { "PropValue", JetType::Text, 50, 0, false, false },
};

// Has the same columns as kPropertiesFields but leaves ProjType out of the key, so two rows that
// differ in ProjType alone would clash here. PropValue is text of at most 50 characters in both
// tables, which means a number has to be written as text.
constexpr TQvFieldDef kPropertiesGatherFields[] = {
    { "ID", JetType::Integer, 0, 0, true, true },
    { "ProjID", JetType::Integer, 0, 0, true, true },
    { "ProjType", JetType::Integer, 0, 0, false, false },
    { "Name", JetType::Text, 50, 0, false, false },
    { "PropValue", JetType::Text, 50, 0, false, false },
};

// 3 leading columns + 12 ledger + 24 design + 45 measured = 84. The build stops when a column is
// dropped or added without this number being changed; two columns swapped keep the count and go
// unnoticed, so the order has to be checked by hand.
static_assert(std::size(kBillsCalcFields) == 84);

} // namespace

namespace GatherTables
{
// A const at namespace scope is local to its source file by default. The extern declarations in
// the included header are what make these names visible to the rest of the program.
const TQvFieldDefs kGatherProj { kGatherProjFields };
const TQvFieldDefs kBills { kBillsFields };
const TQvFieldDefs kBillsCalc { kBillsCalcFields };
const TQvFieldDefs kBGL { kBGLFields };
const TQvFieldDefs kDealPay { kDealPayFields };
const TQvFieldDefs kProperties { kPropertiesFields };
const TQvFieldDefs kPropertiesGather { kPropertiesGatherFields };
} // namespace GatherTables
