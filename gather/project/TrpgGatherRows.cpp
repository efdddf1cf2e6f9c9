/*
 * Turns the results of a gather run into rows of the r_ tables. Each writer prepares an INSERT
 * from the field definitions in GatherTables and binds its values by position, so the order of the
 * values here and the order of those definitions must change together. The bills and amounts
 * writers walk the same tree, and the node ID ties an amounts row to its bill. The amounts and
 * payment writers hold one project ID and type for all their rows and ask a callback for the
 * figures of each node, so the same code can fill tables for different sources.
 */
#include "gather/project/TrpgGatherRows.h"

#include "gather/project/GatherTables.h"
#include "gather/project/IProjGatherTender.h"
#include "gather/project/TGatherProjInfo.h"
#include "gather/project/TProjGatherDealPay.h"
#include "gather/project/TProjGatherTree.h"
#include "platform/SqlDatabase.h"

#include <QStringList>
#include <array>

namespace
{

// INSERT INTO table (every column of fields) VALUES (?, ...).
SqlStatement prepareInsert(SqlDatabase& db, const QString& table, TQvFieldDefs fields)
{
    // Names and placeholders grow in the same pass, so the n-th "?" belongs to the n-th field. A
    // field added to the definitions needs a value at the same position in its writer.
    QStringList names;
    QStringList marks;
    for (const TQvFieldDef& field : fields) {
        names << SqlDatabase::quoteIdentifier(field.Name());
        marks << QStringLiteral("?");
    }
    // The three texts go in through one arg() call, which replaces the markers in a single pass; a
    // "%1" inside a name would therefore not be taken for a marker.
    return db.prepare(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(SqlDatabase::quoteIdentifier(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
}

// With a zero divisor the result is 0 instead of infinity or NaN, so a node without a design
// quantity gets a price of 0, which PairText can show as blank.
double ratio(double value, double divisor)
{
    return divisor == 0 ? 0.0 : value / divisor;
}

// Counts the steps up to the node that has no parent: that node has depth 0, its children 1. Null
// also gives 0.
int depthOf(const TCacheNode* node)
{
    int depth = 0;
    for (const TCacheNode* p = node; p && p->Parent(); p = p->Parent())
        ++depth;
    return depth;
}

// The ancestor at depth 2 of a node at depth 3 or deeper; -1 otherwise.
int chapterParentID(const TCacheNode* node)
{
    // A node at depth 5 climbs three times and answers its ancestor at depth 2; a node at depth 3
    // answers its direct parent. A node at depth 2 is itself such an ancestor and gets -1.
    int depth = depthOf(node);
    if (depth < 3)
        return -1;
    const TCacheNode* p = node;
    for (; depth > 2; --depth)
        p = p->Parent();
    return p->ID();
}

} // namespace

// ---- r_GatherProj -------------------------------------------------------------------

TrpgGatherProjData::TrpgGatherProjData(SqlDatabase& db)
    : m_db(db)
{
}

// The first value is the row's ID: 0, 1, 2 and so on for ordinary tenders, but the same -3 for
// each special one, so it does not tell special tenders apart. The tender's own ID is bound
// separately as the third value.
void TrpgGatherProjData::Write(const QList<TGatherProjInfo>& ordinary, const QList<TGatherProjInfo>& special)
{
    SqlStatement insert = prepareInsert(m_db, QStringLiteral("r_GatherProj"), GatherTables::kGatherProj);
    const auto write = [&](const TGatherProjInfo& entry, int id) {
        // A phase index of 0 or less means no phase and is stored as an empty value, not as a
        // number.
        const auto period = [](int index) { return index > 0 ? QVariant(index) : QVariant(); };
        insert.bindAll({ id, entry.ProjType, entry.ID, entry.Name, entry.PhaseCount, period(entry.BeginPhaseIndex),
            period(entry.EndPhaseIndex), entry.AuditStatus, entry.ParentName, entry.TopParentName });
        insert.execute();
    };
    for (int i = 0; i < ordinary.size(); ++i)
        write(ordinary[i], i);
    for (const TGatherProjInfo& entry : special)
        write(entry, -3);
}

// ---- r_Bills ---------------------------------------------------------------------------

TrpgBillsData::TrpgBillsData(SqlDatabase& db)
    : m_db(db)
{
}

void TrpgBillsData::Write(const TProjGatherTree& tree)
{
    SqlStatement insert = prepareInsert(m_db, QStringLiteral("r_Bills"), GatherTables::kBills);
    for (TCacheNode* item : tree.Nodes()) {
        const auto& node = *static_cast<const TProjGatherTreeNode*>(item);
        // A bill whose merged prices differ has no single price, so 0 is written. The value after
        // SerialNo is the leaf flag, true when the node has no child.
        insert.bindAll(
            { node.ID(), node.GetParentID(), node.GetNextSiblingID(), node.Code, node.B_Code, node.Name, node.Units,
                node.PricesDiffer ? 0.0 : node.Price, node.SerialNo, node.GetFirstChild() == nullptr, node.XiangCode,
                node.MuCode, node.JieCode, node.XimuCode, node.IndexCode, chapterParentID(&node), node.Chapter });
        insert.execute();
    }
}

// ---- amounts tables ------------------------------------------------------------------

TrpgBillsCalcData::TrpgBillsCalcData(SqlDatabase& db, int projID, int projType)
    : m_db(db)
    , m_projID(projID)
    , m_projType(projType)
{
}

QString TrpgBillsCalcData::NumberText(double x)
{
    // Format 'g' switches to an exponent for very large or small values, and toUpper() makes its
    // letter a capital: 1234.50 gives "1234.5", 1e20 gives "1E+20". Fifteen digits also hide
    // binary rounding, so 0.1 + 0.2 gives "0.3".
    return QString::number(x, 'g', 15).toUpper();
}

QString TrpgBillsCalcData::PairText(double x1, double x2)
{
    // The first number decides whether there is any text: (12.5, 3) gives "12.5/3", (12.5, 0)
    // gives "12.5", and (0, 3) gives an empty text.
    if (x1 == 0)
        return QString();
    if (x2 == 0)
        return NumberText(x1);
    return NumberText(x1) + QLatin1Char('/') + NumberText(x2);
}

void TrpgBillsCalcData::Write(const QString& table, const TProjGatherTree& tree, const CellOf& cellOf)
{
    SqlStatement insert = prepareInsert(m_db, table, GatherTables::kBillsCalc);
    // Stands in when cellOf answers nullptr, so a node without figures still gets its row.
    const TProjCalc zero;
    const auto writeRow = [&](int id, const TProjCalc* found) {
        const TProjCalc& calc = found ? *found : zero;
        // Positions start at 1 and advance with each bind: three keys, the Compile cells, eight
        // pairs of three columns, then the Measure cells. Moving a block or resizing one of the
        // arrays shifts all later columns against kBillsCalc.
        int column = 1;
        insert.bind(column++, id);
        insert.bind(column++, m_projID);
        insert.bind(column++, m_projType);
        for (const TReCalcData& cell : calc.Compile.Cells) {
            insert.bindReal(column++, cell.Quantity);
            insert.bindReal(column++, cell.TotalPrice);
            insert.bindReal(column++, cell.TotalPrice_Rc);
        }
        const auto& d = calc.DesignQuantities;
        const TReCalcData& total = calc.Compile.Cells[TCompileCalc::Total];
        const TReCalcData& addGather = calc.Measure[TProjCalc::Add].Cells[TMeasureCalc::Gather];
        // The final quantities are the sums the measured prices are divided by. With 100 and 20
        // the sum is 120, and a gathered total price of 6000 gives 50.
        const double final1 = d[TProjCalc::DealDgnQuantity1] + d[TProjCalc::CDgnQuantity1];
        const double final2 = d[TProjCalc::DealDgnQuantity2] + d[TProjCalc::CDgnQuantity2];
        // Prices in the second and third pair divide the Compile total by the design quantities;
        // those in the last two divide the gathered Measure amount by the final quantities.
        const std::array<std::array<double, 2>, 8> pairs { {
            { d[TProjCalc::DgnQuantity1], d[TProjCalc::DgnQuantity2] },
            { ratio(total.TotalPrice, d[TProjCalc::DgnQuantity1]),
                ratio(total.TotalPrice, d[TProjCalc::DgnQuantity2]) },
            { ratio(total.TotalPrice_Rc, d[TProjCalc::DgnQuantity1]),
                ratio(total.TotalPrice_Rc, d[TProjCalc::DgnQuantity2]) },
            { d[TProjCalc::DealDgnQuantity1], d[TProjCalc::DealDgnQuantity2] },
            { d[TProjCalc::CDgnQuantity1], d[TProjCalc::CDgnQuantity2] },
            { final1, final2 },
            { ratio(addGather.TotalPrice, final1), ratio(addGather.TotalPrice, final2) },
            { ratio(addGather.TotalPrice_Rc, final1), ratio(addGather.TotalPrice_Rc, final2) },
        } };
        // Each pair fills three columns: both numbers and their joined text.
        for (const auto& pair : pairs) {
            insert.bindReal(column++, pair[0]);
            insert.bindReal(column++, pair[1]);
            insert.bind(column++, PairText(pair[0], pair[1]));
        }
        for (const TMeasureCalc& period : calc.Measure)
            for (const TReCalcData& cell : period.Cells) {
                insert.bindReal(column++, cell.Quantity);
                insert.bindReal(column++, cell.TotalPrice);
                insert.bindReal(column++, cell.TotalPrice_Rc);
            }
        insert.execute();
    };
    for (TCacheNode* item : tree.Nodes()) {
        const auto& node = *static_cast<const TProjGatherTreeNode*>(item);
        writeRow(node.ID(), cellOf(node));
    }
    // The total node is written by its own call after the loop, through the same callback, so
    // cellOf must be able to answer for it too.
    writeRow(tree.TotalNode().ID(), cellOf(tree.TotalNode()));
}

// ---- payment tables --------------------------------------------------------------------

TrgpDealPayData::TrgpDealPayData(SqlDatabase& db, int projID, int projType)
    : m_db(db)
    , m_projID(projID)
    , m_projType(projType)
{
}

void TrgpDealPayData::Write(const QString& table, const TProjGatherDealPayList& list, const CellOf& cellOf)
{
    SqlStatement insert = prepareInsert(m_db, table, GatherTables::kDealPay);
    for (int i = 0; i < list.GetCount(); ++i) {
        const TProjGatherDealPayNode& node = list.GetItem(i);
        // The callback returns a reference, so unlike the amounts callback it has no way to say
        // "none" and must have a cell for each item in the list.
        const TDealPayCalcData& cell = cellOf(node);
        insert.bindAll({ node.ID, m_projID, m_projType, node.Name, node.CalcType, node.IsMinus, node.SerialNo,
            node.LinkSerialNo, cell.Add, cell.Cur, cell.Pre, cell.End, cell.Zone });
        insert.execute();
    }
}

// ---- a tender's change orders and properties ---------------------------------------

void WriteTenderExtras(SqlDatabase& db, const TGatherTenderExtras& extras, int projID, int projType)
{
    // Rows are only added and nothing is cleared first. Each carries projID and projType beside
    // its own ID, which ties it to its tender.
    SqlStatement orders = prepareInsert(db, QStringLiteral("r_BGL_TransProj"), GatherTables::kBGL);
    for (const TGatherChangeOrderRow& row : extras.ChangeOrders) {
        orders.bindAll({ row.ID, projID, projType, row.Code, row.Name, row.TotalPrice, row.Pos_Reason, row.Direction,
            row.DrawingCode, row.ApprovalCode, row.BGLType });
        orders.execute();
    }
    SqlStatement properties
        = prepareInsert(db, QStringLiteral("r_ProjProperties_TransProj"), GatherTables::kProperties);
    for (const TGatherPropertyRow& row : extras.Properties) {
        properties.bindAll({ row.ID, projID, projType, row.Name, row.PropValue });
        properties.execute();
    }
}
