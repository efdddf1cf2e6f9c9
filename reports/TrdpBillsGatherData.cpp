/*
 * Stores a gather result as rows of the five rdp_ tables. The column arrays below are the single
 * description of each table: CreateTables() builds the schema from them and insertSql() the
 * statements. Values are bound by position, so each chain of << must follow the column order of
 * its array, and a column added or moved in one place has to be changed in the other. The tables
 * have to exist before WriteGather() runs, which writes the items with their details first and the
 * leaf items last.
 */
#include "reports/TrdpBillsGatherData.h"

#include "measure/gathers/TGclGatherModel.h"
#include "platform/QmError.h"
#include "platform/SqlDatabase.h"
#include "project/schema/TQvFieldDef.h"
#include "project/storage/TQvUpdater.h"
#include "project/util/TPegFilter.h"

#include <QVariant>

namespace
{

constexpr TQvFieldDef key(const char* name)
{
    return { name, JetType::Integer, 0, 0, true, true };
}
constexpr TQvFieldDef text(const char* name, int size)
{
    return { name, JetType::Text, size };
}
constexpr TQvFieldDef real(const char* name)
{
    return { name, JetType::Double };
}

// Turns a member name into a column of that name. The trailing comma is why nothing separates
// QM_GCL_AMOUNTS from the column after it.
#define QM_RDP_REAL(name) real(#name),

const TQvFieldDef kLeafXmjs[] = { key("ID"), text("Code", 50), text("Name", 255), text("Units", 20),
    text("DrawingCode", 255), text("NameDanWei", 255), text("NameFenBu", 255), text("NameFenXiang", 255),
    text("NameUnit", 255), text("RelaPosition", 255), text("Peg", 255), real("PegLength") };

const TQvFieldDef kGclBills[] = { key("ID"), text("IndexCode", 50), text("B_Code", 50), text("Name", 255),
    text("Units", 20), real("Price"), QM_GCL_AMOUNTS(QM_RDP_REAL) real("DealQuantity"), real("DealTotalPrice"),
    real("BGLQuantity"), real("BGLTotalPrice") };

// BillsID refers to the gathered item in rdp_GclBills, RelaBillsID to the ledger bill itself.
const TQvFieldDef kDetailGclBills[] = { key("ID"), key("BillsID"), key("TreeSerialNo"), key("RelaBillsID"),
    key("LeafXmjID"), QM_GCL_AMOUNTS(QM_RDP_REAL) };

const TQvFieldDef kDetailDealBills[]
    = { key("ID"), key("BillsID"), key("DealID"), real("Quantity"), real("TotalPrice") };

const TQvFieldDef kDetailBGLBills[]
    = { key("ID"), key("BillsID"), key("BGBillsID"), key("BGLID"), text("BGLCode", 50), text("BGLName", 255),
          text("BGLApprovalCode", 50), text("BGLDrawingCode", 50), real("Quantity"), real("TotalPrice") };

#undef QM_RDP_REAL

struct TableDef {
    const char* name;
    TQvFieldDefs fields;
};

const TableDef kTables[] = {
    { "rdp_LeafXmjs", kLeafXmjs },
    { "rdp_GclBills", kGclBills },
    { "rdp_DetailGclBills", kDetailGclBills },
    { "rdp_DetailDealBills", kDetailDealBills },
    { "rdp_DetailBGLBills", kDetailBGLBills },
};

// "INSERT INTO t (a, b, …) VALUES (?, ?, …)" over the table's columns.
QString insertSql(const TableDef& table)
{
    QStringList columns;
    QStringList marks;
    for (const TQvFieldDef& field : table.fields) {
        columns.append(field.Name());
        marks.append(QStringLiteral("?"));
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(QString::fromLatin1(table.name), columns.join(u", "), marks.join(u", "));
}

const TableDef& tableNamed(const char* name)
{
    for (const TableDef& table : kTables) {
        if (qstrcmp(table.name, name) == 0)
            return table;
    }
    throw EQmError(QStringLiteral("报表准备表[%1]未定义").arg(QLatin1String(name)));
}

// Binds values one after another, from the first parameter.
class Binder
{
public:
    explicit Binder(SqlStatement& statement)
        : m_statement(statement)
    {
        // The statement is reused for every row, so it is reset before new values are bound. A new
        // Binder per row also starts the index at 0 again, and the first value goes to parameter
        // 1.
        m_statement.reset();
    }
    Binder& operator<<(int value)
    {
        m_statement.bind(++m_index, value);
        return *this;
    }
    Binder& operator<<(double value)
    {
        m_statement.bindReal(++m_index, value);
        return *this;
    }
    Binder& operator<<(const QString& value)
    {
        m_statement.bind(++m_index, value);
        return *this;
    }
    // The overload that can carry a null, as pegLengthOf() returns for a text without a range.
    Binder& operator<<(const QVariant& value)
    {
        m_statement.bind(++m_index, value);
        return *this;
    }
    // Takes one parameter per entry of Members(), whose order must be that of QM_GCL_AMOUNTS,
    // because the columns come from the macro and the values from here.
    Binder& amounts(const TGclAmounts& values)
    {
        for (const TGclAmounts::Member& member : TGclAmounts::Members())
            m_statement.bindReal(++m_index, values.*member.member);
        return *this;
    }
    void execute() { m_statement.execute(); }

private:
    SqlStatement& m_statement;
    int m_index = 0;
};

// The length of a chainage range in metres; null when the text is no range.
QVariant pegLengthOf(const QString& peg)
{
    TPegFilter filter;
    if (peg.trimmed().isEmpty() || !filter.ParsePegRange(peg))
        return QVariant();
    // Begin 1000 and end 1250 give 250. The values are read only after a successful parse.
    return filter.EndValue() - filter.BeginValue();
}

} // namespace

const QStringList& TrdpBillsGatherData::TableNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const TableDef& table : kTables)
            list.append(QString::fromLatin1(table.name));
        return list;
    }();
    return names;
}

void TrdpBillsGatherData::CreateTables(SqlDatabase& db)
{
    TQvUpdater updater;
    updater.SetAlterAllColumns(true);
    updater.Prepare(db);
    for (const TableDef& table : kTables)
        updater.AddTable(QString::fromLatin1(table.name), table.fields);
    if (!updater.Execute())
        throw EQmError(QStringLiteral("无法建立报表准备表。"));
}

TrdpBillsGatherData::TrdpBillsGatherData(SqlDatabase& db)
    : m_db(db)
{
}

// Only inserts: rows of an earlier run are not removed here, and a failure part way leaves the
// undoing to the caller's transaction.
void TrdpBillsGatherData::WriteGather(const std::vector<TGclNode*>& groups, const std::vector<TLeafXmjNode*>& leafItems)
{
    writeGroups(groups);
    writeLeafItems(leafItems);
}

void TrdpBillsGatherData::writeGroups(const std::vector<TGclNode*>& groups)
{
    // Called for all four tables up front, since their rows are written interleaved, group by
    // group. An exception from the hook here leaves all four without a new row.
    for (const char* table : { "rdp_GclBills", "rdp_DetailGclBills", "rdp_DetailDealBills", "rdp_DetailBGLBills" }) {
        if (BeforeTable)
            BeforeTable(QLatin1String(table));
    }
    SqlStatement gcl = m_db.prepare(insertSql(tableNamed("rdp_GclBills")));
    SqlStatement detailGcl = m_db.prepare(insertSql(tableNamed("rdp_DetailGclBills")));
    SqlStatement detailDeal = m_db.prepare(insertSql(tableNamed("rdp_DetailDealBills")));
    SqlStatement detailBGL = m_db.prepare(insertSql(tableNamed("rdp_DetailBGLBills")));
    for (const TGclNode* group : groups) {
        Binder row(gcl);
        row << group->ID << group->IndexCode << group->B_Code << group->Name << group->Units << group->Price;
        row.amounts(*group) << group->DealQuantity << group->DealTotalPrice << group->BGLQuantity
                            << group->BGLTotalPrice;
        row.execute();
        for (const TDetailGclNode* detail : group->DetailGcl) {
            Binder detailRow(detailGcl);
            // BillsID takes the group's ID, which links the detail to its item; the detail's own
            // BillsID goes into RelaBillsID.
            detailRow << detail->ID << group->ID << detail->TreeSerialNo << detail->BillsID
                      << (detail->LeafXmj != nullptr ? detail->LeafXmj->ID : -1);
            // The five keys hold parameters 1 to 5, so the amounts start at 6 and the loop sets
            // the first six of them, 6 to 11, back to null. It has to run after amounts() and
            // before execute(), and its bounds shift with any column added in front.
            detailRow.amounts(*detail);
            // The ledger's quantity columns belong to the item, not to its bills.
            for (int column = 6; column <= 11; ++column)
                detailGcl.bind(column, QVariant());
            detailRow.execute();
        }
        for (const TDetailDealNode* deal : group->DetailDeal)
            (Binder(detailDeal) << deal->ID << group->ID << deal->DealID << deal->Quantity << deal->TotalPrice)
                .execute();
        // The change's BGID goes into the column BGLID.
        for (const TDetailBGLNode* change : group->DetailBGL) {
            (Binder(detailBGL) << change->ID << group->ID << change->BGBillsID << change->BGID << change->Code
                               << change->Name << change->ApprovalCode << change->DrawingCode << change->Quantity
                               << change->TotalPrice)
                .execute();
        }
    }
}

void TrdpBillsGatherData::writeLeafItems(const std::vector<TLeafXmjNode*>& leafItems)
{
    // By now the rows of writeGroups() are inserted, so an exception here relies on the caller's
    // rollback.
    if (BeforeTable)
        BeforeTable(QStringLiteral("rdp_LeafXmjs"));
    SqlStatement insert = m_db.prepare(insertSql(tableNamed("rdp_LeafXmjs")));
    // Position fills RelaPosition; PegLength is worked out from Peg and not read from the item.
    for (const TLeafXmjNode* item : leafItems) {
        (Binder(insert) << item->ID << item->Code << item->Name << item->Units << item->DrawingCode << item->NameDanWei
                        << item->NameFenBu << item->NameFenXiang << item->NameUnit << item->Position << item->Peg
                        << pegLengthOf(item->Peg))
            .execute();
    }
}
